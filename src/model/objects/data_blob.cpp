#include "model/objects/data_blob.h"

#include <algorithm>
#include <new>

#include "model/riff/riff_stream.h"

namespace crv {

void CDataBlob::ComputeBounds(CRenderContext*, LongRect& bounds, BoundsMode, uint32_t) {
  bounds = kEmptyLongRect;
}

bool CDataBlob::DrawContent(CRenderContext&, uint32_t) { return true; }

namespace {

// The stored bytes are read this many at a time, so that what they take grows with what is
// really there, whatever size their chunk claims.
constexpr size_t kBlobReadPiece = 64 * 1024;

}  // namespace

bool CDataBlob::Read(CRiffStream& stream) {
  data_.clear();
  if (!dataSize_ || !stream.SeekPlain(dataPosition_)) {
    dataSize_ = 0;
    return true;
  }
  for (size_t remaining = dataSize_; remaining > 0;) {
    const size_t piece = std::min(remaining, kBlobReadPiece);
    const size_t at = data_.size();
    try {
      data_.resize(at + piece);
    } catch (const std::bad_alloc&) {
      data_.clear();
      stream.SetError(kStatusNoMemory);
      return false;
    }
    if (stream.ReadPlain(data_.data() + at, static_cast<int32_t>(piece)) !=
        static_cast<int32_t>(piece)) {
      data_.clear();
      return false;
    }
    remaining -= piece;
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
