#include "raster/span_rects.h"

#include <algorithm>

namespace crv {

bool CSpanRectList::EmitAndRemove(size_t index) {
  const LongRect rect = pending_[index];
  std::copy(pending_.begin() + index + 1, pending_.begin() + pendingCount_,
            pending_.begin() + index);
  --pendingCount_;
  return EmitRect(rect);
}

bool CSpanRectList::AddSpan(int32_t left, int32_t right, int32_t y) {
  // Rectangles wholly to the left: those that took a span of this row stay, the others are done.
  size_t i = 0;
  while (i < pendingCount_ && pending_[i].right < left) {
    if (pending_[i].bottom == y) {
      ++i;
    } else if (!EmitAndRemove(i)) {
      return false;
    }
  }
  if (i < pendingCount_ && pending_[i].left == left && pending_[i].right == right &&
      pending_[i].bottom == int64_t{y} - 1) {
    pending_[i].bottom = y;
    return true;
  }
  // Rectangles that the span overlaps or touches can grow no further.
  while (i < pendingCount_ && pending_[i].left <= right) {
    if (!EmitAndRemove(i)) return false;
  }
  if (pendingCount_ == kMaxPending && !EmitAndRemove(pendingCount_ - 1)) return false;
  // Removing the last rectangle may have moved the insertion point past the end.
  i = std::min(i, pendingCount_);
  std::copy_backward(pending_.begin() + i, pending_.begin() + pendingCount_,
                     pending_.begin() + pendingCount_ + 1);
  pending_[i] = {left, y, right, y};
  ++pendingCount_;
  return true;
}

bool CSpanRectList::Flush() {
  while (pendingCount_ > 0) {
    if (!EmitAndRemove(0)) {
      pendingCount_ = 0;
      return false;
    }
  }
  return true;
}

}  // namespace crv
