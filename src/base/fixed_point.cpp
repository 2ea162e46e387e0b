#include "base/fixed_point.h"

#include <array>
#include <cmath>

#include "base/arithmetic.h"

namespace crv {
namespace {

struct Magnitudes {
  uint32_t a = 0;
  uint32_t b = 0;
  bool negative = false;
};

// The sign of the result is negative when exactly one operand is.
Magnitudes SplitSigns(int32_t a, int32_t b) {
  const auto magnitude = [](int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  };
  return {magnitude(a), magnitude(b), (a < 0) != (b < 0)};
}

Fixed Signed(uint32_t magnitude, bool negative) {
  return Wrap<int32_t>(negative ? 0u - magnitude : magnitude);
}

Fixed Multiply(Fixed a, Fixed b, uint64_t rounding) {
  const Magnitudes m = SplitSigns(a, b);
  // The low bits of (|a|·|b| + rounding) >> 16 are those of the sum of the four 16-bit products.
  return Signed(Wrap<uint32_t>((uint64_t{m.a} * m.b + rounding) >> 16), m.negative);
}

// Entry d is sin(d°)·65536 rounded, with 1.0 at 90° held as 0xFFFF, which stands for it.
const std::array<uint16_t, 180>& SineTable() {
  static const auto table = [] {
    constexpr double kDegree = 3.14159265358979323846 / 180;
    std::array<uint16_t, 180> entries{};
    for (int d = 0; d < 180; ++d)
      entries[d] =
          static_cast<uint16_t>(std::min(std::lround(std::sin(d * kDegree) * 65536), 0xFFFFL));
    return entries;
  }();
  return table;
}

// The sine of an angle in 0..360.
Fixed TableSine(int n) {
  if (n == 360) return 0;
  const bool lower = n < 180;
  const uint16_t entry = SineTable()[lower ? n : n - 180];
  const Fixed value = entry == 0xFFFF ? kFixedOne : entry;
  return lower ? value : -value;
}

}  // namespace

Fixed FixedMul(Fixed a, Fixed b) { return Multiply(a, b, 0x8000); }

Fixed FixedMulTrunc(Fixed a, Fixed b) { return Multiply(a, b, 0); }

Fixed FixedDiv(int32_t a, int32_t b) {
  Magnitudes m = SplitSigns(a, b);
  while (m.a >= 0x10000) {
    m.a = (m.a + 1) >> 1;
    m.b = (m.b + 1) >> 1;
  }
  if (m.b == 0) return 0;
  return Signed((m.a << 16) / m.b, m.negative);
}

Fixed FixedDivPrecise(int32_t a, int32_t b) {
  const Magnitudes m = SplitSigns(a, b);
  if (m.b == 0) return 0;
  uint32_t dividend = m.a;
  int shifts = 0;
  for (; shifts < 16 && (dividend & 0x80000000u) == 0; ++shifts) dividend <<= 1;
  return Signed((dividend / m.b) << (16 - shifts), m.negative);
}

Fixed FitToAspect(int16_t& width, int16_t& height, int16_t aspectWidth, int16_t aspectHeight) {
  const Fixed scale = std::min(FixedDiv(width, aspectWidth), FixedDiv(height, aspectHeight));
  height = Wrap<int16_t>(FixedMul(aspectHeight, scale));
  width = Wrap<int16_t>(FixedMul(aspectWidth, scale));
  return scale;
}

void FillRamp(std::span<uint8_t> bytes, int16_t firstIndex, int16_t firstValue, int16_t lastIndex,
              int16_t lastValue) {
  const Fixed step = FixedDiv(lastValue - firstValue, lastIndex - firstIndex);
  int32_t value = firstValue * kFixedOne + 0x8000;
  for (int i = firstIndex; i <= lastIndex; ++i) {
    bytes[i] = Wrap<uint8_t>(value >> 16);
    value = WrapAdd(value, step);
  }
}

FixedSinCos SinCosDegrees(int16_t degrees) {
  // Into 0..360 as repeated steps of 360 bring it: 360 itself stays.
  int n = degrees;
  if (n > 360) n = (n - 1) % 360 + 1;
  if (n < 0) n = static_cast<int>(FloorMod(n, 360));
  const int quarterOn = n + 90 > 360 ? n + 90 - 360 : n + 90;
  return {TableSine(n), TableSine(quarterOn)};
}

uint16_t SqrtTable(uint32_t v) {
  static const auto squares = [] {
    std::array<uint16_t, 257> entries{};
    for (int i = 0; i < 256; ++i) entries[i] = static_cast<uint16_t>(i * i);
    entries[256] = 0xFFFF;
    return entries;
  }();
  int reductions = 0;
  for (; v > 0xFEFF; v >>= 2) ++reductions;
  // The largest i with i² - i < v.
  uint32_t low = 0;
  uint32_t high = 256;
  for (uint32_t mid = high >> 1; mid != low; mid = (low + high) >> 1) {
    if (v + mid > squares[mid]) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return static_cast<uint16_t>(low << reductions);
}

}  // namespace crv
