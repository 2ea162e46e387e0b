/*
 * Clamps, joins, intersects, subtracts and scales rectangles whose right and bottom edges belong
 * to them. Because the bounds are inclusive, stepping past an edge means adding or subtracting 1,
 * and scaling has to go through the exclusive edge. Subtraction builds on the intersection and
 * changes its argument in place.
 */
#include "base/short_rect.h"

#include <algorithm>

#include "base/arithmetic.h"

namespace crv {

// Each edge is clamped on its own, so a rectangle wholly outside collapses onto the border instead
// of becoming empty: columns 10..20 clamped to 0..5 become 5..5.
void ClampShortRect(ShortRect& r, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  r.left = ClampShort(r.left, x0, x1);
  r.right = ClampShort(r.right, x0, x1);
  r.top = ClampShort(r.top, y0, y1);
  r.bottom = ClampShort(r.bottom, y0, y1);
}

ShortRect UnionShortRect(const ShortRect& a, const ShortRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

std::optional<ShortRect> IntersectShortRect(const ShortRect& a, const ShortRect& b) {
  const ShortRect overlap{std::max(a.left, b.left), std::max(a.top, b.top),
                          std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // An empty input always ends here, since the overlap can only be narrower than either rectangle.
  if (IsEmpty(overlap)) return std::nullopt;
  return overlap;
}

void SubtractShortRect(ShortRect& r, const ShortRect& s) {
  if (IsEmpty(r)) return;
  const auto overlap = IntersectShortRect(r, s);
  if (!overlap) return;
  const bool fullWidth = overlap->left == r.left && overlap->right == r.right;
  const bool fullHeight = overlap->top == r.top && overlap->bottom == r.bottom;
  if (fullWidth && fullHeight) {
    r = kEmptyShortRect;
  } else if (fullWidth) {
    if (overlap->top == r.top) {
      // Rows 0..9 less 0..3 leave 4..9. The other edge of the overlap lies inside r, so the step
      // of 1 cannot overflow.
      r.top = Wrap<int16_t>(overlap->bottom + 1);
    } else if (overlap->bottom == r.bottom) {
      r.bottom = Wrap<int16_t>(overlap->top - 1);
    }
  } else if (fullHeight) {
    if (overlap->left == r.left) {
      r.left = Wrap<int16_t>(overlap->right + 1);
    } else if (overlap->right == r.right) {
      r.right = Wrap<int16_t>(overlap->left - 1);
    }
  }
}

void ScaleShortRect(ShortRect& r, Fixed scale) {
  const auto near = [scale](int16_t v) { return Wrap<int16_t>(FixedMul(v, scale)); };
  // Going through v + 1 keeps neighbours adjacent: at scale 2, columns 0..4 become 0..9 and 5..9
  // become 10..19.
  const auto far = [scale](int16_t v) { return Wrap<int16_t>(WrapSub(FixedMul(v + 1, scale), 1)); };
  r = {near(r.left), near(r.top), far(r.right), far(r.bottom)};
}

}  // namespace crv
