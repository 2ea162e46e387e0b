/*
 * Edits point lists inside buffers the caller owns, so nothing here allocates. Appending and
 * prepending take the current count and return the new one, which must go into the next call, and
 * both decide from the two nearest points alone. Scaling and offsetting wrap on overflow and read
 * each source point before storing it.
 */
#include "geometry/point_kernels.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "base/arithmetic.h"

namespace crv {
size_t AppendPointMerged(std::span<LongPoint> buffer, size_t count, LongPoint p) {
  if (count > 0 && buffer[count - 1] == p) return count;
  // After (0,0) and (5,0), the point (9,0) overwrites (5,0), while (3,0) turns back and is
  // appended.
  if (count >= 2 && ExtendsRun(p, buffer[count - 1], buffer[count - 2])) {
    buffer[count - 1] = p;
    return count;
  }
  assert(count < buffer.size());
  buffer[count] = p;
  return count + 1;
}

size_t PrependPointMerged(std::span<LongPoint> buffer, size_t count, LongPoint p) {
  const size_t back = buffer.size() - 1;
  if (count == 0) {
    buffer[back] = p;
    return 1;
  }
  // With 8 slots and 3 points, back is 7 and front is 5, so a new point goes into slot 4.
  const size_t front = back - (count - 1);
  if (buffer[front] == p) return count;
  if (count >= 2 && ExtendsRun(p, buffer[front], buffer[front + 1])) {
    buffer[front] = p;
    return count;
  }
  assert(front > 0);
  buffer[front - 1] = p;
  return count + 1;
}

size_t RemoveDuplicatePoints(std::span<LongPoint> points) {
  if (points.size() <= 1) return points.size();
  size_t kept = 1;
  for (size_t i = 1; i < points.size(); ++i) {
    // Writing in place works because kept never passes i; A, A, B, A becomes A, B, A.
    if (points[i] != points[kept - 1]) points[kept++] = points[i];
  }
  return kept;
}

void ExtendRectByPoints(LongRect& r, std::span<const LongPoint> points) {
  for (const LongPoint& p : points) {
    r.left = std::min(r.left, p.x);
    r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y);
    r.bottom = std::max(r.bottom, p.y);
  }
}

LongRect PointsBounds(std::span<const LongPoint> points) {
  LongRect r = kEmptyLongRect;
  ExtendRectByPoints(r, points);
  return r;
}

void ScalePoints(std::span<LongPoint> destination, std::span<const LongPoint> source, int32_t sx,
                 int32_t sy) {
  assert(destination.size() >= source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    destination[i] = {WrapMul(source[i].x, sx), WrapMul(source[i].y, sy)};
  }
}

void OffsetPoints(std::span<LongPoint> destination, std::span<const LongPoint> source, int32_t dx,
                  int32_t dy) {
  assert(destination.size() >= source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    destination[i] = {WrapAdd(source[i].x, dx), WrapAdd(source[i].y, dy)};
  }
}

}  // namespace crv
