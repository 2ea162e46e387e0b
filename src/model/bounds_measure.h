// Measuring what an object covers by drawing it in the context's bounds mode. Bounds are kept in
// the units of the object's parent: whatever the context has pushed does not count while an
// object measures itself, its own transform does.
#pragma once

#include <vector>

#include "base/function_ref.h"
#include "geometry/point_rect.h"
#include "geometry/transforms/object_transform.h"

namespace crv {

class CRenderContext;

// The transforms of a context's stack, taken off for a scope and put back after it.
class [[nodiscard]] UntransformedScope {
 public:
  explicit UntransformedScope(CRenderContext& context);
  UntransformedScope(const UntransformedScope&) = delete;
  UntransformedScope& operator=(const UntransformedScope&) = delete;
  ~UntransformedScope();

 private:
  CRenderContext& context_;
  std::vector<CObjectTransform> saved_;
};

// The bounds that `draw` accumulates with `own` alone on the stack, in bounds mode and without
// output; the context's flags and bounds are as they were afterwards. Empty when the transform
// cannot be pushed.
LongRect MeasureDrawing(CRenderContext& context, const CObjectTransform& own,
                        FunctionRef<void()> draw);

}  // namespace crv
