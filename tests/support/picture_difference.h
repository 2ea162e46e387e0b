// How far a picture from an independent renderer strays from one of ours: samples taken away from
// every edge of ours, where a pixel's neighbourhood is of one colour, so that anti-aliasing and
// rounding at edges do not count.
#pragma once

#include <cstdint>
#include <span>

#include "support/png_file.h"

namespace crv {

struct PictureDifference {
  int compared = 0;
  int differing = 0;  // by more than 12 in a channel
};

struct PictureSampling {
  int step = 5;    // between samples, both ways
  int radius = 3;  // of the neighbourhood that must be flat
  // Where `ours` (0, 0) lies in the other picture.
  int offsetX = 0;
  int offsetY = 0;
};

// `ours` is `width` by `height` pixels of 0x00RRGGBB, top row first.
PictureDifference ComparePictures(const Picture& theirs, std::span<const uint32_t> ours, int width,
                                  int height, const PictureSampling& sampling);

}  // namespace crv
