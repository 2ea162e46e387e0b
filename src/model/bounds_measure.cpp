/*
 * Measures a drawing by running it with output off and bounds gathering on, under one transform,
 * and then puts the context back as it was.
 */
#include "model/bounds_measure.h"

#include "base/scope_guard.h"
#include "render/context/render_context.h"

namespace crv {

UntransformedScope::UntransformedScope(CRenderContext& context)
    : context_(context), saved_(context.transforms.stack.entries) {
  // A failed pop ends the loop, which could otherwise run forever.
  while (context_.transforms.stack.size() > 0 && context_.PopTransform()) {
  }
}

UntransformedScope::~UntransformedScope() {
  for (const CObjectTransform& t : saved_) (void)context_.PushTransform(t);
}

LongRect MeasureDrawing(CRenderContext& context, const CObjectTransform& own,
                        FunctionRef<void()> draw) {
  // Declared before `restore`, so it is destroyed after it: `own` is popped before the saved
  // transforms return.
  const UntransformedScope untransformed(context);
  if (!context.PushTransform(own)) return kEmptyLongRect;
  const uint16_t flags = context.GetRenderFlags();
  const LongRect savedBounds = context.bounds;
  const bool pathWasOpen = context.path != nullptr;
  const ScopeExit restore([&] {
    // A drawing cut short by a failure thrown from inside it leaves its path open in a context
    // that outlives the measure.
    if (!pathWasOpen && context.path) (void)context.FinishPath(true);
    context.SetRenderFlags(flags);
    context.bounds = savedBounds;
    (void)context.PopTransform();
  });
  context.SetRenderFlags(static_cast<uint16_t>((flags & ~RF_DRAW) | RF_BOUNDS));
  context.bounds = kEmptyLongRect;
  draw();
  // The result is copied before `restore` puts the old bounds back.
  return context.bounds;
}

}  // namespace crv
