// Clipping segments into GDI's safe range and padding Bezier tails.

#include "device/short_points.h"

#include <algorithm>
#include <limits>

#include "base/arithmetic.h"

namespace crv {
namespace {

enum Outcode : uint8_t {
  kLeft = 0x01,    // x < min
  kRight = 0x02,   // x > max
  kTop = 0x04,     // y < min
  kBottom = 0x08,  // y > max
};

struct WidePoint {
  int64_t x;
  int64_t y;
};

uint8_t OutcodeOf(const WidePoint& p) {
  uint8_t code = 0;
  if (p.x < kShortClipMin) code |= kLeft;
  if (p.x > kShortClipMax) code |= kRight;
  if (p.y < kShortClipMin) code |= kTop;
  if (p.y > kShortClipMax) code |= kBottom;
  return code;
}

// Moves the point onto the limits its outcode names.
void Clamp(WidePoint& p) {
  const uint8_t code = OutcodeOf(p);
  if (code & kLeft) p.x = kShortClipMin;
  if (code & kRight) p.x = kShortClipMax;
  if (code & kTop) p.y = kShortClipMin;
  if (code & kBottom) p.y = kShortClipMax;
}

// a * b / c rounded half away from zero, exact for any 33-bit operands; c is not 0.
int64_t MulDivRoundWide(int64_t a, int64_t b, int64_t c) {
  const Int128 product = Int128{a} * b;
  const bool negative = (product < 0) != (c < 0);
  const Int128 magnitude = product < 0 ? -product : product;
  const Int128 divisor = c < 0 ? -Int128{c} : Int128{c};
  const Int128 quotient = (magnitude + divisor / 2) / divisor;
  return static_cast<int64_t>(negative ? -quotient : quotient);
}

// Moves `p` along the segment from `from` to `p` onto the first limit it violates, in the order
// top, bottom, left, right.
void MoveOntoLimit(WidePoint& p, const WidePoint& from) {
  const uint8_t code = OutcodeOf(p);
  const int64_t dx = p.x - from.x, dy = p.y - from.y;
  if (code & (kTop | kBottom)) {
    const int64_t limit = (code & kTop) ? kShortClipMin : kShortClipMax;
    p.x = from.x + MulDivRoundWide(dx, limit - from.y, dy);
    p.y = limit;
  } else {
    const int64_t limit = (code & kLeft) ? kShortClipMin : kShortClipMax;
    p.y = from.y + MulDivRoundWide(dy, limit - from.x, dx);
    p.x = limit;
  }
}

// Clips the segment into the limits: a segment wholly beyond one border is pressed onto it.
void ClipSegment(WidePoint& a, WidePoint& b) {
  // Each move puts a point on a limit and clears at least one bit for good, so four rounds each
  // suffice.
  for (int round = 0; round < 8; ++round) {
    const uint8_t codeA = OutcodeOf(a), codeB = OutcodeOf(b);
    if (codeA & codeB) {
      Clamp(a);
      Clamp(b);
      return;
    }
    if (codeA) {
      MoveOntoLimit(a, b);
    } else if (codeB) {
      MoveOntoLimit(b, a);
    } else {
      return;
    }
  }
  Clamp(a);
  Clamp(b);
}

bool FitsClipLimits(std::span<const LongPoint> points) {
  return std::all_of(points.begin(), points.end(), [](const LongPoint& p) {
    return p.x >= kShortClipMin && p.x <= kShortClipMax && p.y >= kShortClipMin &&
           p.y <= kShortClipMax;
  });
}

POINT ToShort(const WidePoint& p) { return {static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)}; }

}  // namespace

std::vector<POINT>& ShortPoints() {
  // Never destroyed: the library's exit, which frees its storage, may run after static
  // destructors.
  static auto& buffer = *new std::vector<POINT>;
  return buffer;
}

void FreeShortPoints() { std::vector<POINT>().swap(ShortPoints()); }

size_t ClipToShortPoints(std::span<const LongPoint> points, bool closed, bool reset) {
  std::vector<POINT>& buffer = ShortPoints();
  if (reset) buffer.clear();
  if (points.size() < 2) return 0;
  const size_t start = buffer.size();
  if (FitsClipLimits(points)) {
    // Nothing to clip: the points go in as they are, repeats dropped.
    buffer.resize(start + points.size() + 1);
    POINT* out = buffer.data() + start;
    size_t n = 0;
    const auto add = [&](const LongPoint& p) {
      const POINT s{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
      if (n == 0 || out[n - 1].x != s.x || out[n - 1].y != s.y) out[n++] = s;
    };
    for (const LongPoint& p : points) add(p);
    if (closed) add(points.front());
    buffer.resize(start + n);
    return n;
  }
  const auto wide = [](const LongPoint& p) { return WidePoint{p.x, p.y}; };
  const auto append = [&](const WidePoint& p) {
    const POINT s = ToShort(p);
    if (buffer.size() > start && buffer.back().x == s.x && buffer.back().y == s.y) return;
    buffer.push_back(s);
  };
  const auto segment = [&](const LongPoint& from, const LongPoint& to) {
    WidePoint a = wide(from), b = wide(to);
    ClipSegment(a, b);
    append(a);
    append(b);
  };
  for (size_t i = 0; i + 1 < points.size(); ++i) segment(points[i], points[i + 1]);
  if (closed && points.front() != points.back()) segment(points.back(), points.front());
  if (closed && buffer.size() > start) {
    const POINT first = buffer[start];
    append({first.x, first.y});
  }
  return buffer.size() - start;
}

size_t StoreShortBezierPoints(std::span<const LongPoint> points, bool closed) {
  std::vector<POINT>& buffer = ShortPoints();
  buffer.clear();
  if (points.empty() || (closed && points.size() < 3)) return 0;
  const auto saturate = [](const LongPoint& p) {
    return POINT{static_cast<int16_t>(std::clamp(p.x, -kShortBezierLimit, kShortBezierLimit)),
                 static_cast<int16_t>(std::clamp(p.y, -kShortBezierLimit, kShortBezierLimit))};
  };
  const size_t whole = (points.size() - 1) / 3 * 3 + 1;
  for (size_t i = 0; i < whole; ++i) buffer.push_back(saturate(points[i]));
  const POINT s = buffer.back();
  const size_t surplus = points.size() - whole;
  if (surplus == 1) {
    const POINT e = saturate(points[whole]);
    buffer.insert(buffer.end(), {s, e, e});
  } else if (surplus == 2) {
    const POINT a = saturate(points[whole]), b = saturate(points[whole + 1]);
    const auto third = [](const POINT& from, const POINT& to) {
      return POINT{static_cast<int16_t>(from.x + (to.x - from.x) / 3),
                   static_cast<int16_t>(from.y + (to.y - from.y) / 3)};
    };
    buffer.insert(buffer.end(), {third(a, s), third(a, b), b});
  }
  return buffer.size();
}

bool FitsShortRange(std::span<const LongPoint> points) {
  for (const LongPoint& p : points)
    if (p.x < -kShortBezierLimit || p.x > kShortBezierLimit || p.y < -kShortBezierLimit ||
        p.y > kShortBezierLimit)
      return false;
  return true;
}

bool FitsShortRange(const LongRect& rect) {
  const LongPoint corners[] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  return FitsShortRange(corners);
}

}  // namespace crv
