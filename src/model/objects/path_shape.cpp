/*
 * Wraps one shared path primitive in the transform, attributes and stored frame of a drawing
 * object. Drawing, bounds and sizes are passed on to the primitive, and a shape without one draws
 * nothing and has empty bounds. Reading and writing share one frame layout, with a hook through
 * which the clipped shape stores its rectangle. Clones share the primitive, so edits must go
 * through UniquePrimitive, while SetPrimitive replaces it and drops the bounds.
 */
#include "model/objects/path_shape.h"

#include "model/attribute_item.h"
#include "model/bounds_measure.h"
#include "model/object_factory.h"
#include "model/object_frame.h"
#include "model/object_geometry.h"
#include "model/objects/body_items.h"
#include "model/objects/clip_scope.h"
#include "model/riff/riff_stream.h"

namespace crv {

CPathShape::CPathShape(ItemTag body, RefPtr<CPathPrimitive> primitive)
    : CDrawingObject(ObjectKind::PathShape), body_(body), primitive_(std::move(primitive)) {}

void CPathShape::SetPrimitive(RefPtr<CPathPrimitive> primitive) {
  if (primitive_ == primitive) return;
  primitive_ = std::move(primitive);
  InvalidateBounds();
}

// Copies on write, so that other shapes holding the same primitive do not see the caller's edits.
// A shape without a primitive gives null.
CPathPrimitive* CPathShape::UniquePrimitive() {
  if (primitive_ && primitive_->referenceCount() > 1) {
    if (auto copy = primitive_->Copy()) primitive_ = std::move(copy);
  }
  return primitive_.get();
}

// Only a compound adds what it holds: one that counts 3 makes the shape count 4, while any other
// outline counts 1.
uint32_t CPathShape::CountObjects() const {
  if (GetPrimitiveType(primitive_.get()) == PRIM_COMPOUND) return 1 + primitive_->CountObjects();
  return 1;
}

void CPathShape::SetLineEnds(const AttributeRecord* ends, uint16_t flags) {
  if (!primitive_ || !primitive_->IsClosed()) return CDrawingObject::SetLineEnds(ends, flags);
  // On a closed outline the present ends are set again, so only the flags change. The pointer
  // handed down is into this copy, which stays valid while the base setter replaces the shape's
  // own attributes.
  const AttributeSet kept = attributes();
  CDrawingObject::SetLineEnds(kept.lineEnds ? &*kept.lineEnds : nullptr, flags);
}

void CPathShape::SetFill(const AttributeRecord* fill, uint16_t flags) {
  if (!primitive_ || primitive_->IsClosed()) return CDrawingObject::SetFill(fill, flags);
  const AttributeSet kept = attributes();
  CDrawingObject::SetFill(kept.fill ? &*kept.fill : nullptr, flags);
}

// The primitive lies one level below the shape: a primitive of height 2 makes the shape at least 3
// high.
size_t CPathShape::MeasureNesting() const {
  const size_t own = primitive_ ? primitive_->nestingHeight() + 1 : 0;
  return std::max(CDrawingObject::MeasureNesting(), own);
}

uint64_t CPathShape::MeasureExpanse() const {
  return AddExpanses(CDrawingObject::MeasureExpanse(), primitive_ ? primitive_->expanse() : 0);
}

void CPathShape::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                               uint32_t state) {
  if (!primitive_) {
    bounds = kEmptyLongRect;
  } else if (mode == BoundsMode::Path || !context) {
    bounds = primitive_->GetBounds(GetTransform().matrix);
  } else {
    // Drawn with the installed attributes, so that line widths, line ends and effects count.
    bounds = MeasureDrawing(*context, GetTransform(),
                            [&] { (void)primitive_->AddToPath(*context, state); });
  }
}

bool CPathShape::DrawContent(CRenderContext& context, uint32_t state) {
  return !primitive_ || primitive_->AddToPath(context, state);
}

bool CClippedShape::DrawContent(CRenderContext& context, uint32_t state) {
  // An empty rectangle means no clipping, not that everything is clipped away.
  if (!primitive() || IsEmptyLongRect(clip_)) return CPathShape::DrawContent(context, state);
  // The scope must live until the drawing returns, though nothing reads it.
  const std::optional<ClipScope> clip = ClipScope::Open(context, clip_);
  return CPathShape::DrawContent(context, state);
}

bool CPathShape::ReadOwnItem(CRiffStream& stream, ItemTag tag) {
  stream.SkipItem(tag);
  return true;
}

bool CPathShape::Read(CRiffStream& stream) {
  return ReadFrame(stream, *this, {kTagObjectFrame, body_}, [&](ItemTag tag) {
    if (tag == kTagPrimitiveFrame) {
      RefPtr<CPathPrimitive> primitive;
      if (!ReadPathPrimitive(stream, primitive)) return false;
      // As files have always been read: a primitive read drops the bounds stored before it.
      SetPrimitive(std::move(primitive));
      return true;
    }
    // The common items are tried first; only a tag they leave unhandled reaches the virtual
    // ReadOwnItem.
    bool handled = false;
    const bool read = ReadCommonBodyItem(stream, tag, *this, handled);
    return handled ? read : ReadOwnItem(stream, tag);
  });
}

bool CPathShape::Write(CRiffStream& stream) {
  return WriteFrame(stream, *this, {kTagObjectFrame, body_}, [&] {
    return WriteCommonBodyItems(stream, *this) && (!primitive_ || primitive_->Write(stream)) &&
           WriteOwnItems(stream);
  });
}

CClippedShape::CClippedShape(RefPtr<CPathPrimitive> primitive, const LongRect* clip)
    : CPathShape(kTagClippedBody, std::move(primitive)), clip_(clip ? *clip : kEmptyLongRect) {}

void CClippedShape::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                                  uint32_t state) {
  CPathShape::ComputeBounds(context, bounds, mode, state);
  if (!primitive() || IsEmptyLongRect(clip_) || IsEmptyLongRect(bounds)) return;
  // The bounds are already transformed but clip_ is in the shape's own units, so it is mapped
  // first. Bounds from 0 to 100 across and a mapped clip from 60 to 200 leave 60 to 100.
  const LongRect clip = MapRectCorners(clip_, GetTransform().matrix);
  if (!IntersectLongRect(bounds, clip, bounds)) bounds = kEmptyLongRect;
}

bool CClippedShape::ReadOwnItem(CRiffStream& stream, ItemTag tag) {
  if (tag == kItemSixteen) return ReadAttributeItem(stream, kItemSixteen, clip_);
  return CPathShape::ReadOwnItem(stream, tag);
}

bool CClippedShape::WriteOwnItems(CRiffStream& stream) const {
  return IsEmptyLongRect(clip_) || WriteAttributeItem(stream, kItemSixteen, clip_);
}

const CPathPrimitive* GetShapePrimitive(const CDrawingObject* object) {
  // Clipped shapes pass both tests, as they are built with the same kind and derive from
  // CPathShape.
  if (!object || object->kind() != ObjectKind::PathShape) return nullptr;
  const auto* shape = dynamic_cast<const CPathShape*>(object);
  return shape ? shape->primitive() : nullptr;
}

}  // namespace crv
