/*
 * Turns a curve given by a few points into a 256-entry lookup table. BuildToneTable draws straight
 * segments between the points, applying stretch, contrast, shift and inversion on the way, then
 * reduces the result to fewer levels and finally to two values if a threshold is set. The reset
 * and gamma functions set the points and then build the table through it, so after changing a
 * curve's fields a caller must build again.
 */
#include "image/store/tone_curve.h"

#include <algorithm>
#include <cmath>

namespace crv {
namespace {

constexpr int kGammaPoints = 11;

// Integer division drops the fraction towards zero, so negatives are rounded as positives and
// negated: -5 / 2 gives -3. The denominator must be positive.
int RoundHalfAway(int numerator, int denominator) {
  const int half = denominator / 2;
  return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

// Inputs stretched over 0..255 when asked, with 11 points whose inputs do not span it already.
std::array<int, kMaxTonePoints> StretchedInputs(const ToneCurve& curve, int count) {
  std::array<int, kMaxTonePoints> inputs{};
  for (int i = 0; i < count; ++i) inputs[i] = curve.points[i].input;
  if (curve.autoStretch != 1 || count != kGammaPoints) return inputs;
  // Inputs from 20 to 220 move 120 to (100 * 255 + 100) / 200 = 128. Only the returned copy
  // changes, not the curve's points.
  const auto [lo, hi] = std::minmax_element(inputs.begin(), inputs.begin() + count);
  const int low = *lo, high = *hi;
  // All inputs equal leave nothing to stretch.
  if ((low > 0 || high < 255) && high > low)
    for (int i = 0; i < count; ++i)
      inputs[i] = ((inputs[i] - low) * 255 + (high - low) / 2) / (high - low);
  return inputs;
}

void DrawSegments(ToneCurve& curve, int count, int shift) {
  const auto inputs = StretchedInputs(curve, count);
  const bool hasOutputFactor = curve.contrast < 0;
  const bool hasInputFactor = curve.contrast > 0;
  // Negative contrast pulls outputs towards 128, flattening the curve; positive contrast pulls
  // inputs there, steepening it. At -50 an output of 0 becomes 64, and at 50 an input of 0 does.
  const Fixed m = (100 + curve.contrast) * kFixedOne / 100;
  const Fixed n = (100 - curve.contrast) * kFixedOne / 100;
  auto input = [&](int x) {
    return hasInputFactor ? FixedMul((x - 128) * kFixedOne, n) / kFixedOne + 128 : x;
  };
  auto output = [&](int y) {
    return hasOutputFactor ? FixedMul((y - 128) * kFixedOne, m) / kFixedOne + 128 : y;
  };
  int u = 0;
  int t = output(curve.points[0].output);
  // The extra last step carries the final output flat to 255, as the first step carries the first
  // output from 0 to the first point.
  for (int e = 0; e <= count; ++e) {
    const bool closing = e == count;
    const int x = closing ? 255 : input(inputs[e]);
    const int y = output(curve.points[closing ? count - 1 : e].output);
    // Two points at one input would divide by zero; skipping them makes a vertical jump instead.
    if (x != u) {
      const int slope = (y - t) * 256 / (x - u);
      for (int i = std::max(u, 0); i <= std::min(x, 255); ++i) {
        // The slope is in 256ths. From (0, 0) to (100, 50) it is 128, so entry 33 is (4224 + 128)
        // / 256 = 17 before the shift is taken off.
        const int v = std::clamp(((i - u) * slope + 128) / 256 + t - shift, 0, 255);
        curve.table[i] = static_cast<uint8_t>(curve.invertOutput ? 255 - v : v);
      }
    }
    u = x;
    t = y;
  }
}

void Posterise(ToneCurve& curve) {
  // The table is overwritten while its old values are still needed, so they are read from a copy.
  const LookupTable source = curve.table;
  const int levels = curve.levels;
  // Also keeps levels - 1 below from being a zero divisor.
  if (levels <= 1) {
    curve.table.fill(source[128]);
    return;
  }
  uint8_t value = source[0];
  int band = 1;
  for (int i = 0; i < 256; ++i) {
    while (band < levels && i >= RoundHalfAway(band * 256, levels)) {
      // Bands are equally wide, but their values are sampled from end to end. Four levels start at
      // 0, 64, 128 and 192 and take the old entries 0, 85, 171 and 255, the last clamped from 256.
      value = source[std::min(RoundHalfAway(band * 256, levels - 1), 255)];
      ++band;
    }
    curve.table[i] = value;
  }
}

}  // namespace

void ResetToneCurve(ToneCurve& curve, int16_t pointCount, int16_t negative) {
  const int count = std::clamp<int>(pointCount, kMinTonePoints, kMaxTonePoints);
  // Held in 65536ths so that rounding is done per point: with 11 points the step is 25.5, the
  // second point is 26 and the last exactly 255.
  const int32_t step = (255 << 16) / (count - 1);
  curve.points = {};
  for (int i = 0; i < count; ++i) {
    const auto value = static_cast<int16_t>((i * step + 0x8000) >> 16);
    curve.points[i] = {value, value};
  }
  curve.pointCount = static_cast<int16_t>(count);
  // A value below 0 keeps the curve's present setting, as BuildGammaCurve needs.
  if (negative >= 0) curve.negative = negative;
  curve.contrast = curve.shift = curve.autoStretch = curve.invertOutput = 0;
  curve.threshold = 0;
  curve.levels = 256;
  BuildToneTable(curve);
  // Must follow the build, which sets the flag.
  curve.changed = 0;
}

// Mirrors both axes, so (64, 30) becomes (191, 225). A second call restores the points and the
// shift, which BuildToneTable relies on.
void ReverseToneCurve(ToneCurve& curve) {
  const int count = std::clamp<int>(curve.pointCount, 0, kMaxTonePoints);
  for (int i = 0; i < count; ++i)
    curve.points[i] = {static_cast<int16_t>(255 - curve.points[i].input),
                       static_cast<int16_t>(255 - curve.points[i].output)};
  // Mirroring makes rising inputs fall, and DrawSegments draws nothing for a segment that runs
  // backwards.
  std::reverse(curve.points.begin(), curve.points.begin() + count);
  curve.shift = static_cast<int16_t>(-curve.shift);
}

void BuildToneTable(ToneCurve& curve) {
  curve.changed = 1;
  const int count = std::clamp<int>(curve.pointCount, 0, kMaxTonePoints);
  if (count == 0) return;
  if (curve.negative) ReverseToneCurve(curve);
  DrawSegments(curve, count, RoundHalfAway(curve.shift * 255, 100));
  if (curve.negative) ReverseToneCurve(curve);
  if (curve.levels < 256) Posterise(curve);
  if (curve.threshold != 0) {
    // The threshold is a percentage: 50 gives (12750 + 50) / 100 = 128. Zero means none.
    const int level = (curve.threshold * 255 + 50) / 100;
    for (uint8_t& v : curve.table) v = v >= level ? 255 : 0;
  }
}

void BuildGammaCurve(ToneCurve& curve, Fixed gamma) {
  // Gamma is in 65536ths, and 0 counts as 1.0, which avoids dividing by zero below. A gamma of 2.0
  // takes input 26 to output 81.
  const double g = gamma == 0 ? 1.0 : gamma / 65536.0;
  ResetToneCurve(curve, kGammaPoints, -1);
  for (int i = 0; i < kGammaPoints; ++i) {
    const double x = curve.points[i].input;
    curve.points[i].output = static_cast<int16_t>(std::trunc(255 * std::pow(x / 255, 1 / g) + 0.5));
  }
  // The reset built its table from the straight line, so the new outputs need a second build.
  BuildToneTable(curve);
}

void BuildGammaTable(Fixed gamma, LookupTable& table) {
  static ToneCurve curve;
  BuildGammaCurve(curve, gamma);
  table = curve.table;
}

}  // namespace crv
