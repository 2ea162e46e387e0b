#include "render/clip/scan_edges.h"

#include <algorithm>
#include <cstdlib>

#include "base/arithmetic.h"

namespace crv {

EdgeShares SharesOf(LongPoint p, LongPoint q, ScanAxis axis) {
  const int64_t du = AlongOf(q, axis) - AlongOf(p, axis);
  const int64_t dv = LineOf(q, axis) - LineOf(p, axis);
  EdgeShares shares{.big = std::max(std::llabs(du), std::llabs(dv)),
                    .small = std::min(std::llabs(du), std::llabs(dv)),
                    .runPerLine = std::llabs(du) > std::llabs(dv)};
  shares.narrow = shares.big < INT32_MAX && std::llabs(LineOf(p, axis)) < INT32_MAX / 2 &&
                  std::llabs(LineOf(q, axis)) < INT32_MAX / 2;
  const bool pAnchors =
      shares.runPerLine ? LineOf(p, axis) <= LineOf(q, axis) : AlongOf(p, axis) <= AlongOf(q, axis);
  const LongPoint anchor = pAnchors ? p : q, other = pAnchors ? q : p;
  shares.anchorLine = LineOf(anchor, axis);
  shares.anchorAlong = AlongOf(anchor, axis);
  shares.sign = shares.runPerLine ? Sign(AlongOf(other, axis) - AlongOf(anchor, axis))
                                  : Sign(LineOf(other, axis) - LineOf(anchor, axis));
  return shares;
}

PixelRun PixelsOnLine(const ScanEdge& edge, int64_t line, ScanAxis axis, bool full) {
  const EdgeShares& s = edge.shares;
  if (full || !s.narrow || std::llabs(line) >= INT32_MAX / 2)
    return EdgePixelsOnLine(edge.p, edge.q, line, axis);
  if (s.runPerLine) {
    const int64_t k = line - s.anchorLine;
    const int64_t a = s.anchorAlong + s.sign * (k * (s.big + 1) / (s.small + 1));
    const int64_t b = s.anchorAlong + s.sign * ((k + 1) * (s.big + 1) / (s.small + 1) - 1);
    return {std::min(a, b), std::max(a, b)};
  }
  const int64_t offset = (line - s.anchorLine) * s.sign;
  const int64_t u = s.anchorAlong + ((offset + 1) * (s.small + 1) + s.big) / (s.big + 1) - 1;
  return {u, u};
}

// Brings in the edges that reach `line` and drops those it has passed; the number active.
// `line` moves toward the scan's end from call to call.
size_t AdvanceLine(ObjectScan& object, int64_t line, int lineStep) {
  const bool forward = lineStep > 0;
  const auto reaches = [&](const ScanEdge& e) { return e.low <= line && line <= e.high; };
  bool changed = false;
  object.startsHere = false;
  if (forward ? line > object.activeUntil : line < object.activeUntil) {
    std::erase_if(object.active, [&](size_t i) { return !reaches(object.edges[i]); });
    changed = true;
  }
  for (; object.cursor < object.edges.size(); ++object.cursor) {
    const ScanEdge& edge = object.edges[object.cursor];
    if (forward ? edge.low > line : edge.high < line) break;
    if (reaches(edge)) {
      object.active.push_back(object.cursor);
      object.startsHere = object.startsHere || (forward ? edge.low : edge.high) == line;
    }
    changed = true;
  }
  if (changed) {
    object.activeUntil = forward ? INT64_MAX : INT64_MIN;
    for (const size_t i : object.active) {
      const ScanEdge& edge = object.edges[i];
      object.activeUntil = forward ? std::min(object.activeUntil, edge.high)
                                   : std::max(object.activeUntil, edge.low);
    }
  }
  return object.active.size();
}

PixelRun EdgePixelsOnLine(LongPoint p, LongPoint q, int64_t line, ScanAxis axis) {
  const int64_t du = AlongOf(q, axis) - AlongOf(p, axis);
  const int64_t dv = LineOf(q, axis) - LineOf(p, axis);
  const int64_t big = std::max(std::llabs(du), std::llabs(dv));
  const int64_t small = std::min(std::llabs(du), std::llabs(dv));
  // Within 32-bit coordinates, the products below are of two factors of at most 2^31 and fit in
  // 64 bits; only lines far outside them need 128.
  const bool narrow = big < INT32_MAX && std::llabs(line) < INT32_MAX / 2 &&
                      std::llabs(LineOf(p, axis)) < INT32_MAX / 2 &&
                      std::llabs(LineOf(q, axis)) < INT32_MAX / 2;
  // The major axis's big + 1 pixels are shared out among the minor axis's small + 1 positions,
  // counted from the end with the smaller minor coordinate.
  const auto shareStart = [&](int64_t k) {
    if (narrow) return k * (big + 1) / (small + 1);
    return static_cast<int64_t>(Int128{k} * (big + 1) / (small + 1));
  };
  if (std::llabs(du) > std::llabs(dv)) {
    const LongPoint anchor = LineOf(p, axis) <= LineOf(q, axis) ? p : q;
    const LongPoint other = anchor == p ? q : p;
    const int64_t k = line - LineOf(anchor, axis);
    const int64_t s = Sign(AlongOf(other, axis) - AlongOf(anchor, axis));
    const int64_t a = AlongOf(anchor, axis) + s * shareStart(k);
    const int64_t b = AlongOf(anchor, axis) + s * (shareStart(k + 1) - 1);
    return {std::min(a, b), std::max(a, b)};
  }
  const LongPoint anchor = AlongOf(p, axis) <= AlongOf(q, axis) ? p : q;
  const LongPoint other = anchor == p ? q : p;
  const int64_t offset =
      (line - LineOf(anchor, axis)) * Sign(LineOf(other, axis) - LineOf(anchor, axis));
  // The minor position whose share holds this offset.
  const int64_t k =
      (narrow ? ((offset + 1) * (small + 1) + big) / (big + 1)
              : static_cast<int64_t>((Int128{offset + 1} * (small + 1) + big) / (big + 1))) -
      1;
  const int64_t u = AlongOf(anchor, axis) + k;
  return {u, u};
}

int64_t LastLineOfSameRun(LongPoint p, LongPoint q, int64_t line, ScanAxis axis) {
  const int64_t du = AlongOf(q, axis) - AlongOf(p, axis);
  const int64_t dv = LineOf(q, axis) - LineOf(p, axis);
  if (std::llabs(du) > std::llabs(dv)) return line;
  // As in EdgePixelsOnLine: the pixel is position k of the minor axis, and the offsets of k run
  // from floor(k D / S) to floor((k + 1) D / S) - 1, D and S the major and minor counts.
  const int64_t major = std::llabs(dv) + 1, minor = std::llabs(du) + 1;
  const LongPoint anchor = AlongOf(p, axis) <= AlongOf(q, axis) ? p : q;
  const LongPoint other = anchor == p ? q : p;
  const int64_t sign = Sign(LineOf(other, axis) - LineOf(anchor, axis));
  const int64_t offset = (line - LineOf(anchor, axis)) * sign;
  // As there, within 32-bit coordinates the products fit in 64 bits.
  const bool narrow = major <= INT32_MAX && std::llabs(line) < INT32_MAX / 2 &&
                      std::llabs(LineOf(p, axis)) < INT32_MAX / 2 &&
                      std::llabs(LineOf(q, axis)) < INT32_MAX / 2;
  const int64_t k =
      (narrow ? ((offset + 1) * minor + major - 1) / major
              : static_cast<int64_t>((Int128{offset + 1} * minor + major - 1) / major)) -
      1;
  const auto firstOffset = [&](int64_t position) {
    if (narrow) return position * major / minor;
    return static_cast<int64_t>(Int128{position} * major / minor);
  };
  // Lines and offsets run the same way, or against each other.
  if (sign > 0) return LineOf(anchor, axis) + firstOffset(k + 1) - 1;
  return LineOf(anchor, axis) - firstOffset(k);
}

}  // namespace crv
