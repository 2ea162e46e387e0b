#include "model/objects/data_blob.h"

#include <new>

#include "model/riff/riff_stream.h"

namespace crv {

void CDataBlob::ComputeBounds(CRenderContext*, LongRect& bounds, BoundsMode, uint32_t) {
  bounds = kEmptyLongRect;
}

bool CDataBlob::DrawContent(CRenderContext&, uint32_t) { return true; }

bool CDataBlob::Read(CRiffStream& stream) {
  data_.clear();
  if (!dataSize_ || !stream.SeekPlain(dataPosition_)) {
    dataSize_ = 0;
    return true;
  }
  try {
    data_.resize(dataSize_);
  } catch (const std::bad_alloc&) {
    stream.SetError(kStatusNoMemory);
    return false;
  }
  if (stream.ReadPlain(data_.data(), static_cast<int32_t>(dataSize_)) !=
      static_cast<int32_t>(dataSize_)) {
    data_.clear();
    return false;
  }
  return true;
}

bool CDataBlob::Write(CRiffStream& stream) {
  if (data_.empty()) return true;
  return stream.WritePlain(data_.data(), static_cast<int32_t>(data_.size()));
}

bool CTokenDataBlob::Read(CRiffStream& stream) {
  const auto index = stream.ReadInt32();
  if (!index) return false;
  if (*index > 0 && !stream.AddObject(*index, RefPtr<CRefObject>(this))) return false;
  const auto frame = stream.ReadTag();
  if (!frame) return false;
  SetFrameTag(*frame);
  return ReadTokenForm(stream, *this, *this);
}

bool CTokenDataBlob::Write(CRiffStream& stream) {
  const int32_t index = referenceCount() > 1 ? stream.FindOrAddObject(*this) : 0;
  return stream.WriteFields(service(), index) && WriteRawTokens(stream, *this, *this);
}

}  // namespace crv
