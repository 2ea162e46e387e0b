#include "model/objects/bitmap_object.h"

#include <array>

#include "base/byte_order.h"

#include "model/attribute_block.h"
#include "model/attribute_item.h"
#include "model/bounds_measure.h"
#include "model/object_frame.h"
#include "model/riff/riff_stream.h"
#include "paint/default_attributes.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr ItemTag kTagBitmapBody = 0x80000058;
constexpr ItemTag kTagPayloadFrame = 0xC0000060;
constexpr ItemTag kTagPayloadFrameEnd = 0xC0000061;
constexpr ItemTag kItemPlacement = 0x00000053;
// The raster op, then the source and destination rectangles.
constexpr uint32_t kPlacementSize = 36;
// Bit of the drawing flags' low half: the bitmap is drawn as its outlined destination.
constexpr uint32_t kDrawBitmapFrame = 0x1000;

LongPoint TopLeft(const LongRect& r) { return {r.left, r.top}; }

double FitFactor(int32_t target, int32_t old) {
  return old > 0 ? static_cast<double>(target) / old : static_cast<double>(target);
}

}  // namespace

bool CBitmapPayload::Read(CRiffStream& stream) {
  const auto index = stream.ReadInt32();
  if (!index) return false;
  if (*index > 0) stream.AddObject(*index, RefPtr<CRefObject>(this));
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagPayloadFrameEnd) break;
    if (*tag == kItemImageRef) {
      if (!ReadAttributeItem(stream, kItemImageRef, image_)) return false;
    } else {
      stream.SkipItem(*tag);
    }
  }
  if (*index > 0) stream.FinishObject(*index);
  return true;
}

bool CBitmapPayload::Write(CRiffStream& stream) {
  const int32_t index = referenceCount() <= 1 ? 0 : stream.FindOrAddObject(*this);
  return stream.WriteFields(kTagPayloadFrame, index) &&
         (index < 0 || WriteAttributeItem(stream, kItemImageRef, image_)) &&
         stream.WriteFields(kTagPayloadFrameEnd);
}

CBitmapObject::CBitmapObject(RefPtr<CBitmapPayload> payload, const LongRect& source,
                             const LongRect& destination, uint32_t rop)
    : CDrawingObject(ObjectKind::Bitmap),
      payload_(std::move(payload)),
      source_(source),
      destination_(destination),
      rop_(rop) {}

void CBitmapObject::SetPayload(RefPtr<CBitmapPayload> payload) {
  payload_ = std::move(payload);
  InvalidateBounds();
}

void CBitmapObject::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode, uint32_t) {
  bounds = kEmptyLongRect;
  if (!payload_ || !context) return;
  bounds = MeasureDrawing(*context, GetTransform(), [&] {
    (void)context->DrawImage(destination_, rop_, payload_->image(), &source_);
  });
}

bool CBitmapObject::DrawFrame(CRenderContext& context) const {
  // The stock objects: the pen a null line style selects, and no line ends, fill or effect.
  const DefaultAttributes& stock = Defaults();
  const ScopedAttributes frame(context, {.lineStyle = stock.blackPen,
                                         .lineEnds = stock.noLineEnd,
                                         .fill = stock.noFill,
                                         .effect = stock.noEffect});
  const LongRect& d = destination_;
  const std::array<LongPoint, 2> falling{{{d.left, d.top}, {d.right, d.bottom}}};
  const std::array<LongPoint, 2> rising{{{d.right, d.top}, {d.left, d.bottom}}};
  // Each stroke answers for itself; the frame always counts as drawn.
  (void)context.DrawRectangle(d);
  (void)context.DrawPolyline(falling, false);
  (void)context.DrawPolyline(rising, false);
  return true;
}

bool CBitmapObject::DrawContent(CRenderContext& context, uint32_t state) {
  if (state & kDrawBitmapFrame) return DrawFrame(context);
  if (!payload_) return true;
  return context.DrawImage(destination_, rop_, payload_->image(), &source_);
}

void CBitmapObject::FitDrawnBounds(const CMatrix& toTarget) {
  const LongRect old = GetDrawnBounds();
  LongRect target = old;
  TransformRect(target, toTarget);
  const double sx = FitFactor(target.right - target.left, old.right - old.left);
  const double sy = FitFactor(target.bottom - target.top, old.bottom - old.top);
  Offset(LongPoint{target.left - old.left, target.top - old.top});
  CDrawingObject::ScaleAbout(PointToDoublePoint(TopLeft(target)), sx, sy);
}

void CBitmapObject::ScaleAbout(DoublePoint centre, double sx, double sy) {
  if (sx >= 0 && sy >= 0) return CDrawingObject::ScaleAbout(centre, sx, sy);
  CMatrix scale = kIdentityMatrix;
  crv::ScaleAbout(centre, sx, sy, scale);
  FitDrawnBounds(scale);
}

void CBitmapObject::SetTransform(const CObjectTransform& transform) {
  if (ClassifyMatrix(transform.matrix) == MatrixClass::General ||
      !transform.envelopes.items.empty())
    return;
  if (transform.matrix.a >= 0 && transform.matrix.d >= 0)
    return CDrawingObject::SetTransform(transform);
  CDrawingObject::ResetTransform();
  FitDrawnBounds(transform.matrix);
}

bool CBitmapObject::ReadPlacement(CRiffStream& stream) {
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  if (*length < kPlacementSize) return stream.SkipBytes(*length);
  uint32_t rop = 0;
  LongRect source{}, destination{};
  if (!stream.ReadFields(rop, source.left, source.top, source.right, source.bottom,
                         destination.left, destination.top, destination.right, destination.bottom))
    return false;
  rop_ = rop;
  source_ = source;
  destination_ = destination;
  return stream.SkipBytes(*length - kPlacementSize);
}

bool CBitmapObject::ReadPayloadFrame(CRiffStream& stream) {
  const auto ahead = stream.Peek(4);
  if (!ahead) return false;
  const int32_t index = LoadLittle<int32_t>(ahead->data());
  if (index < 0) {
    // Only a finished payload is taken; anything else adds nothing.
    if (auto named = stream.GetObjectOf<CBitmapPayload>(index)) SetPayload(std::move(named));
    stream.SkipItem(kTagPayloadFrame);
    return stream.GetStatusClass() < kStatusClassFatal;
  }
  auto payload = MakeRef<CBitmapPayload>();
  if (!payload) {
    stream.SetError(kStatusNoMemory);
    return false;
  }
  if (!payload->Read(stream)) return false;
  SetPayload(std::move(payload));
  return true;
}

bool CBitmapObject::Read(CRiffStream& stream) {
  return ReadFrame(stream, *this, {kTagObjectFrame, kTagBitmapBody}, [&](ItemTag tag) {
    switch (tag) {
      case kTagBaseFields: return ReadBaseFields(stream);
      case kTagAttributeBlock: {
        AttributeSet read = attributes();
        const bool ok = ReadAttributeBlock(stream, kAcceptFill, read);
        SetAttributes(std::move(read));
        return ok;
      }
      case kItemPlacement: return ReadPlacement(stream);
      case kTagPayloadFrame: return ReadPayloadFrame(stream);
      default: stream.SkipItem(tag); return true;
    }
  });
}

bool CBitmapObject::Write(CRiffStream& stream) {
  return WriteFrame(stream, *this, {kTagObjectFrame, kTagBitmapBody}, [&] {
    return WriteBaseFields(stream) &&
           stream.WriteFields(kItemPlacement, kPlacementSize, rop_, source_.left, source_.top,
                              source_.right, source_.bottom, destination_.left, destination_.top,
                              destination_.right, destination_.bottom) &&
           (!attributes().fill || WriteAttributeBlock(stream, attributes())) &&
           (!payload_ || payload_->Write(stream));
  });
}

CBitmapPayload* GetPayload(const CDrawingObject* object) {
  if (!object || object->kind() != ObjectKind::Bitmap) return nullptr;
  const auto* bitmap = dynamic_cast<const CBitmapObject*>(object);
  return bitmap ? bitmap->payload() : nullptr;
}

}  // namespace crv
