#include "text/objects/measuring_guard.h"

#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "text/objects/text_block.h"

namespace crv {

CWindowRenderContext::CWindowRenderContext(HWND window)
    : window_(window), dc_(GetDC(window)), context_(std::make_unique<CRenderContext>(dc_)) {}

CWindowRenderContext::~CWindowRenderContext() {
  context_.reset();
  if (dc_) ReleaseDC(window_, dc_);
}

namespace {

// Texts measure on one desktop context when the task has none, so that the font metrics cache,
// which keys on the context, keeps what it measured.
std::unique_ptr<CWindowRenderContext>& SharedDesktopContext() {
  static std::unique_ptr<CWindowRenderContext> shared;
  return shared;
}

}  // namespace

ScopedMeasuringContext::ScopedMeasuringContext() : context_(GetTaskRenderContext()) {
  if (context_) return;
  auto& shared = SharedDesktopContext();
  if (!shared) shared = std::make_unique<CWindowRenderContext>(GetDesktopWindow());
  context_ = &shared->context();
}

void FreeSharedMeasuringContext() { SharedDesktopContext().reset(); }

ScopedMeasuringContext::~ScopedMeasuringContext() = default;

void BeginMeasuring(CTextBlock* holder, MeasuringGuard& guard) {
  guard.holder = holder;
  if (!holder || holder->measureContext) return;
  guard.set = true;
  CRenderContext* context = GetTaskRenderContext();
  if (!context) {
    guard.created = std::make_unique<CWindowRenderContext>(GetDesktopWindow());
    context = &guard.created->context();
  }
  holder->measureContext = context;
}

void EndMeasuring(MeasuringGuard& guard) {
  if (!guard.set) return;
  guard.holder->measureContext = nullptr;
  guard.created.reset();
  guard.set = false;
}

}  // namespace crv
