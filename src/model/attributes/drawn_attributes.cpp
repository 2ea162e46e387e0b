/*
 * Makes and compares the drawing objects that attributes draw with, and gives two scopes that
 * change shared drawing state and put it back when they end, also on an early return.
 */
#include "model/attributes/drawn_attributes.h"

#include <algorithm>
#include <utility>

#include "model/objects/group.h"
#include "render/context/render_context.h"

namespace crv {

RefPtr<CDrawingObject> CloneCentredOnOrigin(CDrawingObject* object) {
  if (!object) return nullptr;
  RefPtr<CDrawingObject> clone = object->CloneObject();
  if (!clone) return nullptr;
  const LongRect& box = clone->GetDrawnBounds();
  // The sums are made in doubles, since left + right can pass 32 bits; a box from 10 to 31 moves
  // by -20.5.
  clone->Offset(
      DoublePoint{-(double(box.left) + box.right) / 2, -(double(box.top) + box.bottom) / 2});
  return clone;
}

RefPtr<CDrawingObject> CloneOrNull(const RefPtr<CDrawingObject>& object) {
  return object ? object->CloneObject() : nullptr;
}

bool SameGroupChildren(const RefPtr<CDrawingObject>& a, const RefPtr<CDrawingObject>& b) {
  if (!a || !b) return !a && !b;
  auto* groupA = dynamic_cast<CGroupObject*>(a.get());
  auto* groupB = dynamic_cast<CGroupObject*>(b.get());
  if (!groupA || !groupB) return a.get() == b.get();
  return std::ranges::equal(groupA->children(), groupB->children(),
                            [](const auto& x, const auto& y) { return x.get() == y.get(); });
}

NoProgressScope::NoProgressScope() : registry_(CServiceRegistry::ForCurrentTask()) {
  if (registry_) saved_ = CServiceRegistry::GetEntry(*registry_, SVC_DRAW_PROGRESS);
  // The entry is cleared only when there was one, so saved_ also tells the destructor whether to
  // write it back.
  if (saved_) CServiceRegistry::SetEntry(*registry_, SVC_DRAW_PROGRESS, nullptr);
}

NoProgressScope::~NoProgressScope() {
  if (saved_) CServiceRegistry::SetEntry(*registry_, SVC_DRAW_PROGRESS, saved_);
}

WorldUnitsScope::WorldUnitsScope(CRenderContext& context) : context_(context) {
  std::swap(saved_, context_.transforms.stack);
  // Set on entry and again on exit, or matrices derived from the other stack would stay in use.
  context_.transforms.staleFlags |= kStaleTransformBits;
}

WorldUnitsScope::~WorldUnitsScope() {
  std::swap(saved_, context_.transforms.stack);
  context_.transforms.staleFlags |= kStaleTransformBits;
}

}  // namespace crv
