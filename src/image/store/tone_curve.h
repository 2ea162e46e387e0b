// A tone curve of up to twelve points with contrast, shift, posterising and a threshold, built
// into a 256-entry lookup table; the display's gamma table is one.
#pragma once

#include <array>
#include <cstdint>

#include "base/fixed_point.h"
#include "image/store/color_models.h"

namespace crv {

inline constexpr int16_t kMaxTonePoints = 12;
inline constexpr int16_t kMinTonePoints = 2;  // fewer would divide by zero

struct TonePoint {
  int16_t input = 0;
  int16_t output = 0;
};

struct ToneCurve {
  int16_t negative = 0;      // nonzero: built for a negative
  int16_t levels = 256;      // posterising output levels; 256 is off
  int16_t invertOutput = 0;  // every value v becomes 255 - v
  uint16_t threshold = 0;    // percent; 0 is off, else the table has two levels
  int16_t pointCount = 0;
  int16_t contrast = 0;     // -100..100
  int16_t shift = 0;        // -100..100, subtracted from every output level
  int16_t autoStretch = 0;  // 1: with 11 points, stretch their inputs over 0..255
  int16_t changed = 0;      // 1 after a build, 0 right after a reset
  std::array<TonePoint, kMaxTonePoints> points{};
  LookupTable table{};
};

// Evenly spaced identity points, 2..12 of them; `negative` is kept when -1.
void ResetToneCurve(ToneCurve& curve, int16_t pointCount, int16_t negative);
void BuildToneTable(ToneCurve& curve);
void ReverseToneCurve(ToneCurve& curve);
// `gamma` 0 means 1.0.
void BuildGammaCurve(ToneCurve& curve, Fixed gamma);
void BuildGammaTable(Fixed gamma, LookupTable& table);

}  // namespace crv
