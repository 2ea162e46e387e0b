/*
 * Counts how many grid samples of our picture differ from another renderer's, leaving out samples
 * whose surroundings are not of one colour.
 */
#include "support/picture_difference.h"

#include <cstdlib>

namespace crv {
namespace {

constexpr int kChannelTolerance = 12;

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > kChannelTolerance)
      return false;
  return true;
}

}  // namespace

PictureDifference ComparePictures(const Picture& theirs, std::span<const uint32_t> ours, int width,
                                  int height, const PictureSampling& sampling) {
  const auto at = [&](int x, int y) { return ours[size_t(y) * size_t(width) + size_t(x)]; };
  const auto flat = [&](int x, int y) {
    for (int dy = -sampling.radius; dy <= sampling.radius; ++dy)
      for (int dx = -sampling.radius; dx <= sampling.radius; ++dx)
        if (at(x + dx, y + dy) != at(x, y)) return false;
    return true;
  };
  PictureDifference difference;
  // The margin of `radius` keeps the reads in `flat` inside `ours`: with radius 3, step 5 and
  // height 20, rows 3, 8 and 13 are sampled.
  for (int y = sampling.radius; y < height - sampling.radius; y += sampling.step) {
    for (int x = sampling.radius; x < width - sampling.radius; x += sampling.step) {
      if (!flat(x, y)) continue;
      const int tx = sampling.offsetX + x, ty = sampling.offsetY + y;
      ++difference.compared;
      // A sample past the right or bottom of `theirs` counts as differing. The bounds come first,
      // since `At` would wrap into the next row or throw.
      if (tx >= theirs.width || ty >= theirs.height || !Near(theirs.At(tx, ty), at(x, y)))
        ++difference.differing;
    }
  }
  return difference;
}

}  // namespace crv
