// Integer arithmetic whose overflow is defined: it either wraps, where stored drawings depend on
// that, or saturates.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace crv {

__extension__ using Int128 = __int128;

// The low bits of `value`.
template <std::integral To, std::integral From>
constexpr To Wrap(From value) {
  return static_cast<To>(value);
}

constexpr int32_t WrapAdd(int32_t a, int32_t b) { return Wrap<int32_t>(int64_t{a} + b); }
constexpr int32_t WrapSub(int32_t a, int32_t b) { return Wrap<int32_t>(int64_t{a} - b); }
constexpr int32_t WrapMul(int32_t a, int32_t b) { return Wrap<int32_t>(int64_t{a} * b); }
constexpr int32_t WrapNeg(int32_t a) { return WrapSub(0, a); }

// The value of `To` nearest to `value`.
template <std::integral To, std::integral From>
constexpr To Saturate(From value) {
  using Limits = std::numeric_limits<To>;
  if (std::cmp_less(value, Limits::min())) return Limits::min();
  if (std::cmp_greater(value, Limits::max())) return Limits::max();
  return static_cast<To>(value);
}

template <std::integral To>
constexpr To Saturate(std::same_as<Int128> auto value) {
  using Limits = std::numeric_limits<To>;
  if (value < Limits::min()) return Limits::min();
  return value > Limits::max() ? Limits::max() : static_cast<To>(value);
}

// Truncates toward zero. NaN gives 0.
template <std::integral To, std::floating_point From>
constexpr To Saturate(From value) {
  using Limits = std::numeric_limits<To>;
  if (value >= static_cast<From>(Limits::max())) return Limits::max();
  if (value > static_cast<From>(Limits::min())) return static_cast<To>(value);
  return value <= static_cast<From>(Limits::min()) ? Limits::min() : To{0};
}

// Rounds halves away from zero. NaN gives 0.
template <std::integral To>
constexpr To SaturateRound(double value) {
  return Saturate<To>(value >= 0 ? value + 0.5 : value - 0.5);
}

constexpr int32_t SaturateAdd(int32_t a, int32_t b) { return Saturate<int32_t>(int64_t{a} + b); }
constexpr int32_t SaturateSub(int32_t a, int32_t b) { return Saturate<int32_t>(int64_t{a} - b); }
constexpr int32_t SaturateMul(int32_t a, int32_t b) { return Saturate<int32_t>(int64_t{a} * b); }
// (a + b) / 2, rounded toward zero, for any two values: the half of a sum always fits.
constexpr int32_t Midway(int32_t a, int32_t b) {
  return static_cast<int32_t>((int64_t{a} + b) / 2);
}

// Divisions by a positive `divisor` that round toward minus and plus infinity, and the remainder
// of the first, which is never negative.
constexpr int64_t FloorDiv(int64_t value, int64_t divisor) {
  return value / divisor - (value % divisor < 0);
}
constexpr int64_t CeilDiv(int64_t value, int64_t divisor) {
  return value / divisor + (value % divisor > 0);
}
constexpr int64_t FloorMod(int64_t value, int64_t divisor) {
  const int64_t remainder = value % divisor;
  return remainder < 0 ? remainder + divisor : remainder;
}

}  // namespace crv
