#include "raster/span_chains.h"

#include <algorithm>
#include <utility>

#include "base/arithmetic.h"
#include "geometry/simplify.h"

namespace crv {
namespace {

void Transpose(std::span<LongPoint> points) {
  for (LongPoint& p : points) std::swap(p.x, p.y);
}

// Appends `source` in reverse order; false, with `chain` as it was, when it cannot grow.
[[nodiscard]] bool AppendReversed(PointArray& chain, std::span<const LongPoint> source) {
  if (!ReservePoints(chain, chain.size() + source.size())) return false;
  for (auto p = source.rbegin(); p != source.rend(); ++p) chain.PushReserved(*p);
  return true;
}

}  // namespace

void CSpanChainList::FreeChain(PointArray& chain) { chain.Free(); }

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
  const LongPoint left[] = {{span.left, span.top}, {span.left, span.bottom}};
  const LongPoint right[] = {{span.right, span.top}, {span.right, span.bottom}};
  if (!AppendPoints(pair.leftChain, left) || !AppendPoints(pair.rightChain, right)) return false;
  pair.pointCount = pair.leftChain.size() + pair.rightChain.size();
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
  PointArray& side = otherOnRight ? kept.rightChain : kept.leftChain;
  const PointArray& up = otherOnRight ? other.leftChain : other.rightChain;
  const PointArray& down = otherOnRight ? other.rightChain : other.leftChain;
  const size_t added = up.size() + down.size();
  if (!ReservePoints(side, side.size() + added)) return false;
  if (!AppendReversed(side, up) || !AppendPoints(side, down)) return false;
  kept.pointCount += added;
  kept.lastSpan.left = kept.leftChain.back().x;
  kept.lastSpan.right = kept.rightChain.back().x;
  InitPair(other);
  return true;
}

bool CSpanChainList::FlushPair(SpanChainPair& pair) {
  bool emitted = AppendReversed(pair.leftChain, pair.rightChain);
  if (emitted) emitted = EmitChain(pair.leftChain);
  InitPair(pair);
  return emitted;
}

bool CSpanChainList::EmitChain(PointArray& chain) {
  if (transposed_) Transpose(chain);
  chain.Truncate(SimplifyPoints(chain, SimplifyMode::Steps, 1, simplifyScratch_));
  chain.Truncate(SimplifyPoints(chain, SimplifyMode::Points, 1, simplifyScratch_));
  return EmitPolygon(chain);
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
