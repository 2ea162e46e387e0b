/*
 * Implements union and intersection as templates shared by the integer and double records; the
 * exported intersections differ only in the empty rectangle they store. Anchors choose each axis
 * separately through a common helper.
 */
#include "geometry/point_rect.h"

#include <algorithm>

#include "base/arithmetic.h"

namespace crv {
namespace {

template <class Rect>
bool Union(const Rect& a, const Rect& b, Rect& out) {
  // Built in a local before the store, since writing through an aliased out would change the
  // inputs halfway.
  const Rect u{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
  out = u;
  return u.right >= u.left && u.top <= u.bottom;
}

template <class Rect>
bool Intersect(const Rect& a, const Rect& b, Rect& out, const Rect& empty) {
  // Negating the overlap test makes a NaN side count as no overlap. Spans 0 to 5 and 5 to 9 pass
  // and meet in 5 to 5.
  if (!(b.right >= a.left && a.right >= b.left && a.top <= b.bottom && b.top <= a.bottom)) {
    out = empty;
    return false;
  }
  out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return true;
}

int32_t AnchorCoordinate(unsigned selector, int32_t low, int32_t high) {
  if (selector == 0) return low;
  if (selector == 2) return high;
  return Midway(low, high);
}

}  // namespace

bool UnionLongRect(const LongRect& a, const LongRect& b, LongRect& out) { return Union(a, b, out); }
bool IntersectLongRect(const LongRect& a, const LongRect& b, LongRect& out) {
  return Intersect(a, b, out, kEmptyLongRect);
}
bool UnionDoubleRect(const DoubleRect& a, const DoubleRect& b, DoubleRect& out) {
  return Union(a, b, out);
}
bool IntersectDoubleRect(const DoubleRect& a, const DoubleRect& b, DoubleRect& out) {
  return Intersect(a, b, out, kEmptyDoubleRect);
}

LongPoint GetRectAnchor(const LongRect& r, uint16_t alignment) {
  // 0x12 gives selector 1 for x and 2 for y: the middle of the bottom edge.
  const unsigned code = alignment & 0xFFu;
  return {AnchorCoordinate(code >> 4, r.left, r.right),
          AnchorCoordinate(code & 0xFu, r.top, r.bottom)};
}

LongPoint DoublePointToPoint(DoublePoint p) {
  return {Saturate<int32_t>(p.x), Saturate<int32_t>(p.y)};
}

}  // namespace crv
