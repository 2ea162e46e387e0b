/*
 * Supplies the render context for measuring text: the task's own, or a window context on the
 * desktop that the guard or scope owns.
 */
#include "text/objects/measuring_guard.h"

#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "text/objects/text_block.h"

namespace crv {

ScopedMeasuringContext::ScopedMeasuringContext() : context_(GetTaskRenderContext()) {
  if (context_) return;
  temporary_ = std::make_unique<CWindowRenderContext>(GetDesktopWindow());
  context_ = temporary_.get();
}

ScopedMeasuringContext::~ScopedMeasuringContext() = default;

void BeginMeasuring(CTextBlock* holder, MeasuringGuard& guard) {
  guard.holder = holder;
  if (!holder || holder->measureContext) return;
  // Set only by the guard that gave the context, so an inner guard's end leaves the outer one's
  // context in place.
  guard.set = true;
  CRenderContext* context = GetTaskRenderContext();
  if (!context) {
    guard.created = std::make_unique<CWindowRenderContext>(GetDesktopWindow());
    context = guard.created.get();
  }
  holder->measureContext = context;
}

void EndMeasuring(MeasuringGuard& guard) {
  if (!guard.set) return;
  // Cleared before the context is destroyed.
  guard.holder->measureContext = nullptr;
  guard.created.reset();
  guard.set = false;
}

}  // namespace crv
