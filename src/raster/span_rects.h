// Collects spans that arrive row by row into rectangles: spans of identical extent on consecutive
// rows become one rectangle, which leaves through `EmitRect` once it can grow no further.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "geometry/point_rect.h"

namespace crv {

class CSpanRectList {
 public:
  // Rectangles kept open at once.
  static constexpr size_t kMaxPending = 10;

  virtual ~CSpanRectList() = default;

  // Spans arrive in increasing y, and within a row in increasing x without overlap. False when an
  // `EmitRect` failed.
  [[nodiscard]] bool AddSpan(int32_t left, int32_t right, int32_t y);
  // Emits every open rectangle in x order; stops at the first failure.
  [[nodiscard]] bool Flush();

 protected:
  // Inclusive bounds. False is a failure.
  virtual bool EmitRect(const LongRect& rect) = 0;

 private:
  bool EmitAndRemove(size_t index);

  std::array<LongRect, kMaxPending> pending_{};
  size_t pendingCount_ = 0;
};

}  // namespace crv
