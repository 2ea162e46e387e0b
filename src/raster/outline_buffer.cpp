/*
 * Gathers the two sides of an outline in one fixed array, the front side growing from the start
 * and the back side from the end, so that together they read as one ring. When the array is full,
 * Flush emits a polygon and starts the next piece from the last point of each side. Finish can
 * close the ring, emits the rest and leaves the buffer empty.
 */
#include "raster/outline_buffer.h"

#include <algorithm>
#include <new>

#include "geometry/point_kernels.h"

namespace crv {

COutlineBuffer::COutlineBuffer(size_t capacity)
    : capacity_(capacity), points_(capacity ? new (std::nothrow) LongPoint[capacity] : nullptr) {}

bool COutlineBuffer::PushPoint(OutlineSide side, LongPoint point) {
  return PushPoints(side, {&point, 1}) == 1;
}

size_t COutlineBuffer::PushPoints(OutlineSide side, std::span<const LongPoint> points) {
  // Without an array, whether from zero capacity or failed allocation, no point is taken.
  if (!points_) return 0;
  const std::span<LongPoint> all(points_.get(), capacity_);
  for (size_t i = 0; i < points.size(); ++i) {
    if (frontCount_ + backCount_ >= capacity_ && !Flush()) return i;
    if (side == OutlineSide::Front) {
      // Each side is given only the room the other leaves: with capacity 8 and 3 back points, the
      // front has the first 5 slots.
      frontCount_ = AppendPointMerged(all.first(capacity_ - backCount_), frontCount_, points[i]);
    } else {
      backCount_ = PrependPointMerged(all.last(capacity_ - frontCount_), backCount_, points[i]);
    }
  }
  return points.size();
}

bool COutlineBuffer::Flush() {
  const size_t n = frontCount_ + backCount_;
  if (n == 0) return true;
  LongPoint* buffer = points_.get();
  const std::optional<LongPoint> firstFront = frontCount_ ? std::optional(buffer[0]) : std::nullopt;
  const std::optional<LongPoint> firstBack =
      backCount_ ? std::optional(buffer[capacity_ - 1]) : std::nullopt;
  // Later pieces begin with carried points, so the ring's true first points are kept for Finish.
  if (!wrapped_) {
    firstFront_ = firstFront;
    firstBack_ = firstBack;
    wrapped_ = true;
  }
  const std::optional<LongPoint> lastFront =
      frontCount_ ? std::optional(buffer[frontCount_ - 1]) : std::nullopt;
  const std::optional<LongPoint> lastBack =
      backCount_ ? std::optional(buffer[capacity_ - backCount_]) : std::nullopt;
  // Closes the gap between the sides: with capacity 8, 3 front and 2 back points, slots 6 and 7
  // move to 3 and 4.
  if (n < capacity_ && backCount_ > 0) {
    std::copy(buffer + capacity_ - backCount_, buffer + capacity_, buffer + frontCount_);
  }
  if (!EmitPolygon({buffer, n})) return false;
  // The next piece starts where this one ended.
  frontCount_ = backCount_ = 0;
  if (lastFront) buffer[frontCount_++] = *lastFront;
  if (lastBack) buffer[capacity_ - ++backCount_] = *lastBack;
  return true;
}

bool COutlineBuffer::Finish(bool closeRing) {
  if (!points_) return false;
  bool ok = true;
  if (closeRing) {
    if (frontCount_ + backCount_ + 2 >= capacity_) ok = Flush();
    if (ok) {
      const LongPoint* buffer = points_.get();
      // A side without points (a round dot) has no first point to close with.
      const std::optional<LongPoint> firstFront =
          wrapped_ ? firstFront_ : (frontCount_ ? std::optional(buffer[0]) : std::nullopt);
      const std::optional<LongPoint> firstBack =
          wrapped_ ? firstBack_
                   : (backCount_ ? std::optional(buffer[capacity_ - 1]) : std::nullopt);
      // Both go after the front points, because the back side lies newest first and ends at its
      // own first point.
      if (firstFront) points_[frontCount_++] = *firstFront;
      if (firstBack) points_[frontCount_++] = *firstBack;
    }
  }
  if (ok) ok = Flush();
  // Runs after a failure too, so no points leak into the next outline.
  Discard();
  return ok;
}

void COutlineBuffer::Discard() {
  wrapped_ = false;
  firstFront_ = firstBack_ = std::nullopt;
  frontCount_ = backCount_ = 0;
}

}  // namespace crv
