// The render context that text measures with. Every operation that needs font metrics brackets
// itself with a measuring guard: the holder then has a context, the task's own or a temporary one
// on the desktop window, until the guard ends. A guard on a holder that already has a context
// does nothing.
#pragma once

#include <memory>

#include "render/context/window_contexts.h"

namespace crv {

class CTextBlock;

// The task's render context, or a temporary one on the desktop window while this lives.
class [[nodiscard]] ScopedMeasuringContext {
 public:
  ScopedMeasuringContext();
  ScopedMeasuringContext(const ScopedMeasuringContext&) = delete;
  ScopedMeasuringContext& operator=(const ScopedMeasuringContext&) = delete;
  ~ScopedMeasuringContext();

  CRenderContext& context() { return *context_; }

 private:
  std::unique_ptr<CWindowRenderContext> temporary_;
  CRenderContext* context_;
};

struct MeasuringGuard {
  bool set = false;
  CTextBlock* holder = nullptr;
  std::unique_ptr<CWindowRenderContext> created;
};

// Gives a holder without a context one, and records it in `guard`.
void BeginMeasuring(CTextBlock* holder, MeasuringGuard& guard);
// Takes away only what the guard gave.
void EndMeasuring(MeasuringGuard& guard);

class [[nodiscard]] ScopedMeasuring {
 public:
  explicit ScopedMeasuring(CTextBlock* holder) { BeginMeasuring(holder, guard_); }
  ScopedMeasuring(const ScopedMeasuring&) = delete;
  ScopedMeasuring& operator=(const ScopedMeasuring&) = delete;
  ~ScopedMeasuring() { EndMeasuring(guard_); }

 private:
  MeasuringGuard guard_;
};

}  // namespace crv
