// Small kernels over plain point buffers: appending or prepending a point while merging straight
// runs, dropping repeated points, bounds, and scaling or offsetting a block of points. The merge
// rule knows only runs that are exactly horizontal, vertical or diagonal; there is no tolerance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/arithmetic.h"
#include "geometry/point_rect.h"

namespace crv {

// Whether `last` lies on the straight run from `before` to `p`, in that direction, on a
// horizontal, vertical or diagonal line: then it can be dropped. Differences wrap in 32 bits.
inline bool ExtendsRun(LongPoint p, LongPoint last, LongPoint before) {
  const auto difference = [](int32_t a, int32_t b) { return Wrap<int32_t>(int64_t{a} - b); };
  const auto sameSign = [](int32_t a, int32_t b) { return (a >= 0) == (b >= 0); };
  const auto magnitude = [](int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; };
  const int32_t ax = difference(p.x, last.x), ay = difference(p.y, last.y);
  const int32_t bx = difference(last.x, before.x), by = difference(last.y, before.y);
  if (p.x == last.x) return before.x == last.x && sameSign(ay, by);
  if (p.y == last.y) return before.y == last.y && sameSign(ax, bx);
  return magnitude(ax) == magnitude(ay) && magnitude(bx) == magnitude(by) && sameSign(ax, bx) &&
         sameSign(ay, by);
}

// Appends `p` to the first `count` points of `buffer`, which must have room for one more, and
// returns the new count: a repeat of the last point is dropped, and a point that extends the run
// of the last two replaces the last.
size_t AppendPointMerged(std::span<LongPoint> buffer, size_t count, LongPoint p);
// The same at the front of a list that fills the last `count` slots of `buffer` (the back slot is
// the last one and the list grows toward the start); `buffer` must have room below the front.
size_t PrependPointMerged(std::span<LongPoint> buffer, size_t count, LongPoint p);

// Drops consecutive repeats in place; only neighbours are compared.
size_t RemoveDuplicatePoints(std::span<LongPoint> points);

// Widens `r` to hold every point; no points leave it as it was.
void ExtendRectByPoints(LongRect& r, std::span<const LongPoint> points);
// The bounds of the points, starting from the empty rectangle.
LongRect PointsBounds(std::span<const LongPoint> points);

// destination[i] = source[i] scaled or offset, in wrapping 32-bit arithmetic. The two may be the
// same array; `destination` must be at least as long as `source`.
void ScalePoints(std::span<LongPoint> destination, std::span<const LongPoint> source, int32_t sx,
                 int32_t sy);
void OffsetPoints(std::span<LongPoint> destination, std::span<const LongPoint> source, int32_t dx,
                  int32_t dy);

}  // namespace crv
