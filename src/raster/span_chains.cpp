#include "raster/span_chains.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "base/arithmetic.h"
#include "geometry/point_array.h"
#include "geometry/simplify.h"

namespace crv {
namespace {

void Transpose(std::span<LongPoint> points) {
  for (LongPoint& p : points) std::swap(p.x, p.y);
}

}  // namespace

bool CSpanChainList::Chain::Grant(size_t needed) {
  const size_t granted = needed + kPointGrowthSlack;
  if (granted >= kChainCapacityLimit) return false;
  if (granted > room.size()) {
    try {
      room.resize(std::min(kChainCapacityLimit - 1, std::max(granted, 2 * room.size())));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  capacity = granted;
  return true;
}

void CSpanChainList::FreeChain(Chain& chain) {
  chain.size = 0;
  chain.capacity = 0;
}

void CSpanChainList::InitPair(SpanChainPair& pair) {
  pair.pointCount = 0;
  pair.lastSpan = kEmptyLongRect;
  FreeChain(pair.leftChain);
  FreeChain(pair.rightChain);
}

bool CSpanChainList::AddSpan(const LongRect& given, int32_t yLimit) {
  LongRect span = given;
  if (transposed_) {
    std::swap(span.left, span.top);
    std::swap(span.right, span.bottom);
  }
  // Exclusive ends; the very last coordinate stays as it is.
  span.right = SaturateAdd(span.right, 1);
  span.bottom = SaturateAdd(span.bottom, 1);

  SpanChainPair* match = nullptr;
  SpanChainPair* free = nullptr;
  for (size_t i = 0; i < pairCount_; ++i) {
    SpanChainPair& pair = pairs_[i];
    if (pair.pointCount == 0) {
      free = &pair;
      continue;
    }
    const LongRect& last = pair.lastSpan;
    if (last.bottom != span.top || last.right < span.left || last.left > span.right) continue;
    if (!match) {
      match = &pair;
    } else if (match->pointCount + pair.pointCount + kSpanPoints + kPointGrowthSlack >=
               kChainCapacityLimit) {
      // Joined, the two outlines and the span would be more points than a closed outline can
      // hold: the other one leaves as it is, complete up to its last span, and is free.
      if (!FlushPair(pair)) return false;
      free = &pair;
    } else {
      if (!MergePairs(*match, pair)) return false;
      free = &pair;
    }
  }
  if (match) return AddSpanToPair(*match, span);
  if (free) return AddSpanToPair(*free, span);
  if (pairCount_ < kMaxPairs) return AddSpanToPair(pairs_[pairCount_++], span);
  for (SpanChainPair& pair : pairs_) {
    if (pair.lastSpan.bottom < yLimit) {
      // Finished: it skipped a row. Its slot takes the span.
      const bool emitted = FlushPair(pair);
      return AddSpanToPair(pair, span) && emitted;
    }
  }
  return EmitSingleSpan(span);
}

bool CSpanChainList::AddSpanToPair(SpanChainPair& pair, const LongRect& span) {
  // The left side takes its points even when the right one then cannot grow.
  Chain& left = pair.leftChain;
  if (!left.Reserve(left.size + 2)) return false;
  LongPoint* out = left.room.data() + left.size;
  out[0] = {span.left, span.top};
  out[1] = {span.left, span.bottom};
  left.size += 2;
  Chain& right = pair.rightChain;
  if (!right.Reserve(right.size + 2)) return false;
  out = right.room.data() + right.size;
  out[0] = {span.right, span.top};
  out[1] = {span.right, span.bottom};
  right.size += 2;
  pair.pointCount = left.size + right.size;
  pair.lastSpan.left = span.left;
  pair.lastSpan.right = span.right;
  pair.lastSpan.bottom = span.bottom;
  // A long outline leaves at once; the next span starts a new one.
  if (pair.pointCount > kMaxPairPoints) return FlushPair(pair);
  return true;
}

bool CSpanChainList::MergePairs(SpanChainPair& kept, SpanChainPair& other) {
  // The outline runs down one arm, up the inside of the other and down its far side.
  const bool otherOnRight = kept.lastSpan.left <= other.lastSpan.left;
  Chain& side = otherOnRight ? kept.rightChain : kept.leftChain;
  const std::span<LongPoint> up = (otherOnRight ? other.leftChain : other.rightChain).points();
  const std::span<LongPoint> down = (otherOnRight ? other.rightChain : other.leftChain).points();
  const size_t added = up.size() + down.size();
  if (!side.Reserve(side.size + added)) return false;
  LongPoint* const out = std::reverse_copy(up.begin(), up.end(), side.room.data() + side.size);
  std::copy(down.begin(), down.end(), out);
  side.size += added;
  kept.pointCount += added;
  kept.lastSpan.left = kept.leftChain.room[kept.leftChain.size - 1].x;
  kept.lastSpan.right = kept.rightChain.room[kept.rightChain.size - 1].x;
  InitPair(other);
  return true;
}

bool CSpanChainList::FlushPair(SpanChainPair& pair) {
  // The right side, bottom to top, closes the outline.
  Chain& left = pair.leftChain;
  const std::span<LongPoint> right = pair.rightChain.points();
  bool emitted = left.Reserve(left.size + right.size());
  if (emitted) {
    std::reverse_copy(right.begin(), right.end(), left.room.data() + left.size);
    left.size += right.size();
    emitted = EmitChain(left);
  }
  InitPair(pair);
  return emitted;
}

bool CSpanChainList::EmitChain(Chain& chain) {
  const std::span<LongPoint> points = chain.points();
  if (transposed_) Transpose(points);
  size_t count = SimplifyPoints(points, SimplifyMode::Steps, 1, simplifyScratch_);
  count = SimplifyPoints(points.first(count), SimplifyMode::Points, 1, simplifyScratch_);
  return EmitPolygon(points.first(count));
}

bool CSpanChainList::EmitSingleSpan(const LongRect& span) {
  LongPoint corners[] = {{span.left, span.top},
                         {span.left, span.bottom},
                         {span.right, span.bottom},
                         {span.right, span.top}};
  if (transposed_) Transpose(corners);
  return EmitPolygon(corners);
}

void CSpanChainList::Flush() {
  for (size_t i = 0; i < pairCount_; ++i) {
    if (pairs_[i].pointCount > 0) (void)FlushPair(pairs_[i]);
  }
}

}  // namespace crv
