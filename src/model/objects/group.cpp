#include "model/objects/group.h"

#include "model/attribute_item.h"
#include "model/bounds_measure.h"
#include "model/object_frame.h"
#include "model/object_geometry.h"
#include "model/objects/body_items.h"
#include "model/objects/clip_scope.h"
#include "model/riff/riff_stream.h"

namespace crv {

CGroupObject::CGroupObject(const CObjectList& children) : CGroupObject() {
  for (const auto& child : children) children_.AddTail(child);
}

CGroupObject::CGroupObject(const CGroupObject& other)
    : CDrawingObject(other), body_(other.body_), children_(other.children_) {
  // Text is tied to its frame chain: a copy of the group gets copies of its text.
  for (size_t i = 0; i < children_.size(); ++i) {
    const auto& child = children_[i];
    if (!child) continue;
    const auto* group = dynamic_cast<const CGroupObject*>(child.get());
    if (child->kind() == ObjectKind::Text || (group && GroupContainsTextObject(*group)))
      children_.SetAt(i, child->CloneObject());
  }
}

void CGroupObject::AddChild(RefPtr<CDrawingObject> child) {
  children_.AddTail(std::move(child));
  InvalidateBounds();
}

size_t CGroupObject::MeasureNesting() const {
  return std::max(CDrawingObject::MeasureNesting(), ChildrenNestingHeight(children_));
}

uint64_t CGroupObject::MeasureExpanse() const {
  return AddExpanses(CDrawingObject::MeasureExpanse(), ChildrenExpanse(children_));
}

void CGroupObject::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                                 uint32_t state) {
  if (context && mode == BoundsMode::Drawn && !GetTransform().envelopes.items.empty()) {
    // The corners of the children's box do not bound them once an envelope warps them: they are
    // drawn in bounds mode under the whole transform instead, hidden ones too, as below.
    const auto simplify = static_cast<uint16_t>(state >> 16);
    const auto drawFlags = static_cast<uint16_t>(state | kDrawHidden);
    bounds = MeasureDrawing(*context, GetTransform(), [&] {
      for (const auto& child : children_)
        if (child) (void)child->Draw(*context, simplify, drawFlags);
    });
    return;
  }
  LongRect own = kEmptyLongRect;
  ComputeChildrenBounds(own, context, mode, state, children_);
  bounds = IsEmptyLongRect(own) ? own : MapRectCorners(own, GetTransform().matrix);
}

bool CGroupObject::DrawContent(CRenderContext& context, uint32_t state) {
  return DrawChildren(context, static_cast<uint16_t>(state >> 16), static_cast<uint16_t>(state),
                      children_);
}

bool CGroupObjectVariant::DrawContent(CRenderContext& context, uint32_t state) {
  if (IsEmptyLongRect(clip_)) return CGroupObject::DrawContent(context, state);
  const std::optional<ClipScope> clip = ClipScope::Open(context, clip_);
  return CGroupObject::DrawContent(context, state);
}

bool CGroupObject::ReadOwnItem(CRiffStream& stream, ItemTag tag) {
  stream.SkipItem(tag);
  return true;
}

bool CGroupObject::Read(CRiffStream& stream) {
  return ReadFrame(stream, *this, {kTagObjectFrame, body_}, [&](ItemTag tag) {
    if (tag == kTagObjectList) return ReadObjectList(stream, children_);
    bool handled = false;
    const bool read = ReadCommonBodyItem(stream, tag, *this, handled);
    return handled ? read : ReadOwnItem(stream, tag);
  });
}

bool CGroupObject::Write(CRiffStream& stream) {
  return WriteFrame(stream, *this, {kTagObjectFrame, body_}, [&] {
    return WriteCommonBodyItems(stream, *this) && WriteObjectList(stream, children_) &&
           WriteOwnItems(stream);
  });
}

CGroupObjectVariant::CGroupObjectVariant(const LongRect* clip)
    : CGroupObject(kTagVariantBody), clip_(clip ? *clip : kEmptyLongRect) {}

void CGroupObjectVariant::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                                        uint32_t state) {
  CGroupObject::ComputeBounds(context, bounds, mode, state);
  if (IsEmptyLongRect(clip_) || IsEmptyLongRect(bounds)) return;
  const LongRect clip = MapRectCorners(clip_, GetTransform().matrix);
  if (!IntersectLongRect(bounds, clip, bounds)) bounds = kEmptyLongRect;
}

bool CGroupObjectVariant::ReadOwnItem(CRiffStream& stream, ItemTag tag) {
  if (tag == kItemSixteen) return ReadAttributeItem(stream, kItemSixteen, clip_);
  return CGroupObject::ReadOwnItem(stream, tag);
}

bool CGroupObjectVariant::WriteOwnItems(CRiffStream& stream) const {
  return IsEmptyLongRect(clip_) || WriteAttributeItem(stream, kItemSixteen, clip_);
}

bool ContainsTextObject(const CObjectList& list) {
  for (const auto& object : list) {
    if (!object) continue;
    if (object->kind() == ObjectKind::Text) return true;
    const auto* group = dynamic_cast<const CGroupObject*>(object.get());
    if (group && GroupContainsTextObject(*group)) return true;
  }
  return false;
}

bool GroupContainsTextObject(const CGroupObject& group) {
  return ContainsTextObject(group.children());
}

}  // namespace crv
