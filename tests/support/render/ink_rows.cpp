/*
 * One scan finds the ink's bounding box, a second counts the ink of each row within it.
 */
#include "support/render/ink_rows.h"

#include <algorithm>

namespace crv {

InkRows FindInkRows(int width, int height, const std::function<bool(int x, int y)>& inked) {
  InkRows ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (inked(x, y)) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  // Without ink, top stays greater than bottom and no row is visited.
  for (int y = ink.top; y <= ink.bottom; ++y) {
    int count = 0;
    for (int x = ink.left; x <= ink.right; ++x) count += inked(x, y) ? 1 : 0;
    // The 95% in integers: of 100 columns, 95 pass (1900 against 1900) and 94 fail.
    if (count * 20 >= (ink.right - ink.left + 1) * 19) ink.barRows.push_back(y);
  }
  return ink;
}

}  // namespace crv
