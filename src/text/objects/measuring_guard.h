// The render context that text measures with. Every operation that needs font metrics brackets
// itself with a measuring guard: the holder then has a context, the task's own or a temporary one
// on the desktop window, until the guard ends. A guard on a holder that already has a context
// does nothing.
#pragma once

#include <memory>

#include "crvrendr/window.h"

namespace crv {

class CRenderContext;
class CTextBlock;

// A render context on a window's display context, given back when it goes.
class CWindowRenderContext {
 public:
  explicit CWindowRenderContext(HWND window);
  CWindowRenderContext(const CWindowRenderContext&) = delete;
  CWindowRenderContext& operator=(const CWindowRenderContext&) = delete;
  ~CWindowRenderContext();

  CRenderContext& context() { return *context_; }

 private:
  HWND window_;
  HDC dc_;
  std::unique_ptr<CRenderContext> context_;
};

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
