#include "geometry/trig.h"

#include <array>
#include <cstdlib>

#include "base/arithmetic.h"

namespace crv {
namespace {

// sin(d degrees) * 16384 for d = 0..90, rounded, except entry 47: 11983 where 11982.499 would
// round down. Stored geometry was made with this table.
constexpr std::array<uint16_t, 91> kSineTable{
    0,     286,   572,   857,   1143,  1428,  1713,  1997,  2280,  2563,  2845,  3126,  3406,
    3686,  3964,  4240,  4516,  4790,  5063,  5334,  5604,  5872,  6138,  6402,  6664,  6924,
    7182,  7438,  7692,  7943,  8192,  8438,  8682,  8923,  9162,  9397,  9630,  9860,  10087,
    10311, 10531, 10749, 10963, 11174, 11381, 11585, 11786, 11983, 12176, 12365, 12551, 12733,
    12911, 13085, 13255, 13421, 13583, 13741, 13894, 14044, 14189, 14330, 14466, 14598, 14726,
    14849, 14968, 15082, 15191, 15296, 15396, 15491, 15582, 15668, 15749, 15826, 15897, 15964,
    16026, 16083, 16135, 16182, 16225, 16262, 16294, 16322, 16344, 16362, 16374, 16382, 16384};

// The angles of the vector-angle search in tenths of a degree times 65536: the starting 90
// degrees, then atan(2^-k) for k = 0..12. Entries 2, 3 and 10 lie a few units below the rounded
// exact angles; results depend on the values as they are.
constexpr std::array<uint32_t, 14> kAngleTable{58982400, 29491200, 17409668, 9198792, 4669451,
                                               2343786,  1173036,  586661,   293348,  146676,
                                               73338,    36669,    18335,    9167};

struct FoldedAngle {
  int angle;     // 0..900
  int quadrant;  // 1..4
};

FoldedAngle Fold(int a) {
  while (a < 0) a += 3600;
  while (a > 3600) a -= 3600;
  int quadrant = 1;
  if (a >= 1800) {
    quadrant = 3;
    a -= 1800;
  }
  if (a > 900) {
    a = 1800 - a;
    quadrant += 1;
  }
  return {a, quadrant};
}

// Between whole degrees the table is interpolated, rounding halves up.
Frac14 SineOfFolded(int f) {
  const int d = f / 10;
  const int r = f % 10;
  if (r == 0) return kSineTable[d];
  return kSineTable[d] + ((kSineTable[d + 1] - kSineTable[d]) * r + 5) / 10;
}

// p / 16384, rounded half away from zero.
int32_t RoundFrac14(int64_t p) { return Saturate<int32_t>((p >= 0 ? p + 8192 : p - 8192) / 16384); }

// Magnitudes divided with rounding; the sign is that of n * m.
int64_t DivRound(Int128 n, Int128 m) {
  const bool negative = (n < 0) != (m < 0);
  const Int128 an = n < 0 ? -n : n;
  const Int128 am = m < 0 ? -m : m;
  const Int128 q = (an + am / 2) / am;
  if (q >= (Int128{1} << 31)) return negative ? INT32_MIN : INT32_MAX;
  return static_cast<int64_t>(negative ? -q : q);
}

// 2 s / 16384 rounded half away from zero.
Int128 RoundTwice(Int128 s) {
  const Int128 magnitude = ((s < 0 ? -s : s) * 2 + 8192) / 16384;
  return s < 0 ? -magnitude : magnitude;
}

// The offset of one coordinate; a zero ratio leaves the low 32 bits of the magnitude.
int32_t RotatedOffset(Int128 s, int32_t k) {
  const Int128 r = RoundTwice(s);
  if (k == 0) return Wrap<int32_t>(static_cast<uint64_t>(r < 0 ? -r : r));
  return static_cast<int32_t>(DivRound(r, Int128{k} * 2));
}

}  // namespace

Frac14 FixCos(AngleTenths angle) {
  const auto [f, q] = Fold(angle);
  const Frac14 value = SineOfFolded(900 - f);
  return q == 2 || q == 3 ? -value : value;
}

Frac14 FixNegSin(AngleTenths angle) {
  const auto [f, q] = Fold(angle);
  const Frac14 value = SineOfFolded(f);
  return q == 1 || q == 2 ? -value : value;
}

int32_t MulCos(AngleTenths angle, int32_t value) {
  return RoundFrac14(int64_t{value} * FixCos(angle));
}

int32_t MulNegSin(AngleTenths angle, int32_t value) {
  return RoundFrac14(int64_t{value} * FixNegSin(angle));
}

AngleTenths AddAngles(AngleTenths a, AngleTenths b) {
  const int s = Wrap<int16_t>(a + b);
  const int r = s % 3600;
  return static_cast<AngleTenths>(r < 0 ? r + 3600 : r);
}

AngleTenths NormalizeAngle(AngleTenths angle) {
  int a = angle;
  if (a < 0) a += 3600 * ((3599 - a) / 3600);
  if (a > 3600) a -= 3600 * ((a - 1) / 3600);
  return static_cast<AngleTenths>(a);
}

double AngleToRadians(AngleTenths angle) {
  int n = NormalizeAngle(angle);
  if (n > 1800) n -= 3600;
  return n * 0.0017453292520882224;
}

AngleTenths AngleOfVector(int32_t dx, int32_t dy, int32_t rx, int32_t ry) {
  if (dx == 0 && dy == 0) return 0;
  // Reduce to the half plane in which v is never negative.
  const bool lower = (dx > 0 && dy <= 0) || (dx < 0 && dy < 0) || (dx == 0 && dy < 0);
  const int64_t u = lower ? dx : -int64_t{dx};
  const int64_t v = lower ? -int64_t{dy} : dy;
  const int h = lower ? 0 : 1800;
  if (rx == 0 || ry == 0) return static_cast<AngleTenths>(h);

  // 32 fraction bits; X is doubled each round instead of halving the step, so that no bits of Y
  // are shifted out.
  Int128 x = Int128{-u * ry} << 32;
  Int128 y = static_cast<Int128>(static_cast<uint64_t>(v) * static_cast<uint32_t>(rx)) << 32;
  uint32_t z = kAngleTable[0];
  for (int i = 0; i < 13; ++i) {
    const Int128 shifted = x >> (2 * i);
    if (x >= 0) {
      z += kAngleTable[i + 1];
      x = 2 * (x - y);
      y += shifted;
    } else {
      z -= kAngleTable[i + 1];
      x = 2 * (x + y);
      y -= shifted;
    }
  }
  return static_cast<AngleTenths>(((z + 32768) >> 16) + h);
}

LongPoint RotatePointAbout(LongPoint point, LongPoint centre, AngleTenths angle, int32_t ky,
                           int32_t kx) {
  const int64_t dx = int64_t{point.x} - centre.x;
  const int64_t dy = int64_t{point.y} - centre.y;
  const Int128 cs = FixCos(angle);
  const Int128 ns = FixNegSin(angle);
  const Int128 sy = Int128{ky} * dx * ns + Int128{kx} * dy * cs;
  const Int128 sx = Int128{ky} * dx * cs - Int128{kx} * dy * ns;
  return {WrapAdd(centre.x, RotatedOffset(sx, ky)), WrapAdd(centre.y, RotatedOffset(sy, kx))};
}

void RotatePointsAbout(std::span<LongPoint> points, LongPoint centre, AngleTenths angle, int32_t ky,
                       int32_t kx) {
  for (LongPoint& p : points) p = RotatePointAbout(p, centre, angle, ky, kx);
}

}  // namespace crv
