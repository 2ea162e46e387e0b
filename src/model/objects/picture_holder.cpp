#include "model/objects/picture_holder.h"

#include <array>
#include <new>

#include "base/byte_order.h"
#include "geometry/point_kernels.h"
#include "model/bounds_measure.h"
#include "model/object_frame.h"
#include "model/object_geometry.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

// The service operations of embedded classes: a factory of an unread object, or a reader.
constexpr uint16_t kOperationFactory = 1;
constexpr uint16_t kOperationReader = 2;

bool IsEmbeddedMarker(ItemTag tag) {
  const uint32_t flags = tag >> 16;
  return (tag & 0xFFFF) == (kTagEmbeddedObject & 0xFFFF) &&
         (flags == kTagEmbeddedObject >> 16 || flags == kTagEmbeddedTokens >> 16);
}

// Leaves the current chunk and enters the next one, which must be a plain chunk `id`.
bool EnterNextChunk(CRiffStream& stream, FOURCC id) {
  (void)stream.AscendTo(-1, false);
  bool isList = false;
  uint32_t found = id;
  return stream.NextChunk(isList, found) == ChunkResult::Entered && !isList && found == id;
}

}  // namespace

void CPictureHolder::SetInner(RefPtr<CDataBlob> inner) {
  inner_ = std::move(inner);
  InvalidateBounds();
}

uint32_t CPictureHolder::GetFlags() const {
  return inner_ ? inner_->GetFlags() : kEmptyHolderFlags;
}

uint32_t CPictureHolder::CountObjects() const { return 1 + (inner_ ? inner_->CountObjects() : 0); }

void CPictureHolder::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                                   uint32_t state) {
  bounds = kEmptyLongRect;
  if (!inner_) return;
  if (context) {
    // The inner object measures itself through the context, the holder's transform alone on it.
    (void)MeasureDrawing(*context, GetTransform(),
                         [&] { inner_->ComputeBounds(context, bounds, mode, state); });
    return;
  }
  LongRect own = kEmptyLongRect;
  inner_->ComputeBounds(nullptr, own, mode, state);
  if (!IsEmptyLongRect(own)) bounds = MapRectCorners(own, GetTransform().matrix);
}

bool CPictureHolder::DrawFrame(CRenderContext& context) {
  // The bounds are kept in the parent's units: the holder's own transform, pushed by now, is
  // taken off them again.
  const LongRect& b = GetPathBounds();
  if (IsEmptyLongRect(b)) return true;
  std::array<LongPoint, 4> corners{
      {{b.left, b.top}, {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}}};
  InvTransformPoints(corners, GetTransform().matrix);
  return context.DrawRectangle(PointsBounds(corners));
}

bool CPictureHolder::DrawContent(CRenderContext& context, uint32_t state) {
  if (state & kDrawPictureFrame) return DrawFrame(context);
  return !inner_ || inner_->DrawContent(context, state);
}

RefPtr<CDataBlob> CPictureHolder::MakeEmbedded(CRiffStream& stream, ItemTag marker, bool& failed) {
  uint32_t position = 0, size = 0;
  (void)stream.GetChunkInfo(position, size);
  const auto service = stream.ReadUInt32();
  const auto ahead = stream.Peek(4);
  if (!service || !ahead) {
    failed = true;
    return nullptr;
  }
  const int32_t index = LoadLittle<int32_t>(ahead->data());
  if (index < 0) {
    auto named = stream.GetObjectOf<CDataBlob>(index);
    failed = !named;
    return named;
  }
  RefPtr<CDataBlob> made;
  const uint16_t operation = static_cast<uint16_t>(*service);
  if (ServiceFunction function = LookupService(*service)) {
    if (operation == kOperationFactory) {
      made = reinterpret_cast<EmbeddedObjectFactory*>(function)();  // NOLINT: registered so
      if (!made || !made->Read(stream)) made = nullptr;
      failed = !made;
    } else if (operation == kOperationReader) {
      made = reinterpret_cast<EmbeddedObjectReader*>(function)(stream);  // NOLINT: registered so
      failed = !made;
    }
  }
  if (made || failed) return made;
  // A class that nothing here makes keeps its chunk, as tokens or as the stored bytes.
  if (marker == kTagEmbeddedTokens) {
    made = MakeRef<CTokenDataBlob>(*service);
  } else {
    auto blob = MakeRef<CDataBlob>(static_cast<uint16_t>(*service >> 16), 0, *service);
    blob->SetStoredPlace(marker, position, size);
    made = std::move(blob);
  }
  if (!made->Read(stream)) {
    failed = true;
    return nullptr;
  }
  return made;
}

bool CPictureHolder::ReadEmbedded(CRiffStream& stream, ItemTag marker) {
  if (!EnterNextChunk(stream, kEmbeddedChunk)) return true;
  const auto ahead = stream.Peek(8);
  const int32_t index = ahead ? LoadLittle<int32_t>(ahead->data() + 4) : 0;
  bool failed = false;
  RefPtr<CDataBlob> embedded;
  try {
    embedded = MakeEmbedded(stream, marker, failed);
  } catch (const std::bad_alloc&) {
    stream.SetError(kStatusNoMemory);
    failed = true;
  }
  if (embedded) {
    // Only an object that registered itself under the index is finished by it: kept bytes have
    // no index, and their word there may be an enclosing object's.
    if (index > 0 && stream.FindObject(*embedded) == -index) stream.FinishObject(index);
    SetInner(std::move(embedded));
  }
  if (failed) stream.SetError(kStatusPictureHolder);
  // A missing continuation shows as the next tag read failing.
  (void)EnterNextChunk(stream, kResumedObjectsChunk);
  return true;
}

bool CPictureHolder::Read(CRiffStream& stream) {
  return ReadFrame(stream, *this, {kTagObjectFrame, kTagPictureHolder}, [&](ItemTag tag) {
    if (tag == kTagBaseFields) return ReadBaseFields(stream);
    if (IsEmbeddedMarker(tag)) return ReadEmbedded(stream, tag);
    stream.SkipItem(tag);
    return true;
  });
}

bool CPictureHolder::WriteEmbedded(CRiffStream& stream) {
  const ItemTag marker = inner_->NeedsTokenForm() ? kTagEmbeddedTokens : kTagEmbeddedObject;
  if (!stream.WriteFields(marker) || !stream.AscendTo(-1, false)) return false;
  bool isList = false;
  uint32_t id = kEmbeddedChunk;
  if (stream.NextChunk(isList, id) != ChunkResult::Entered || !inner_->Write(stream) ||
      !stream.AscendTo(-1, false))
    return false;
  id = kResumedObjectsChunk;
  return stream.NextChunk(isList, id) == ChunkResult::Entered;
}

bool CPictureHolder::Write(CRiffStream& stream) {
  return WriteFrame(stream, *this, {kTagObjectFrame, kTagPictureHolder},
                    [&] { return WriteBaseFields(stream) && (!inner_ || WriteEmbedded(stream)); });
}

}  // namespace crv
