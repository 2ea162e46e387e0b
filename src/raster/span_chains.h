// Grows closed outlines from spans that touch from one row to the next, and hands each outline
// over as one polygon: what a clip region becomes for a device that takes polygons. Each outline
// is kept as its left and its right side, top to bottom. Transposed input (columns in place of
// rows) comes back transposed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "geometry/point_rect.h"

namespace crv {

class CSpanChainList {
 public:
  // Outlines kept open at once, and the points one may gather before it leaves early.
  static constexpr size_t kMaxPairs = 64;
  static constexpr size_t kMaxPairPoints = 4096;
  // The points a span adds to its outline.
  static constexpr size_t kSpanPoints = 4;

  explicit CSpanChainList(bool transposed) : transposed_(transposed) {}
  virtual ~CSpanChainList() = default;

  // `span` has inclusive bounds; spans arrive in increasing top, those of a row in increasing x.
  // A pair whose last span ends above `yLimit` can no longer grow: callers pass the span's row.
  // False when an outline could not grow or an `EmitPolygon` failed.
  [[nodiscard]] bool AddSpan(const LongRect& span, int32_t yLimit);
  // Emits every open outline; the results of the emissions are not looked at.
  void Flush();

 protected:
  virtual bool EmitPolygon(std::span<const LongPoint> points) = 0;

 private:
  // The outlines made from spans keep below the point limit of 16-bit memory, as they always
  // have: where a drawing's filled shapes break into polygons does not move with the size of
  // today's point arrays.
  static constexpr size_t kChainCapacityLimit = 8190;

  // One side of an outline. Its capacity is granted as a point array's would be (see
  // `ReservePoints`), below `kChainCapacityLimit`: that decides when an outline can no longer
  // grow, and so which are lost.
  // The storage behind it is room for at least that many points, kept from outline to outline.
  struct Chain {
    std::vector<LongPoint> room;
    size_t size = 0;
    size_t capacity = 0;

    std::span<LongPoint> points() { return {room.data(), size}; }
    // True when the capacity is at least `needed` afterwards; false, with nothing changed, when
    // it would reach the limit or memory runs out. Asked for every span.
    [[nodiscard, gnu::always_inline]] bool Reserve(size_t needed) {
      return capacity >= needed || Grant(needed);
    }
    [[nodiscard]] bool Grant(size_t needed);
  };
  struct SpanChainPair {
    size_t pointCount = 0;  // 0: free
    // The last span added, with exclusive right and bottom; only left, right and bottom are kept.
    LongRect lastSpan = kEmptyLongRect;
    Chain leftChain;
    Chain rightChain;
  };

  bool AddSpanToPair(SpanChainPair& pair, const LongRect& span);
  bool MergePairs(SpanChainPair& kept, SpanChainPair& other);
  bool FlushPair(SpanChainPair& pair);
  bool EmitChain(Chain& chain);
  bool EmitSingleSpan(const LongRect& span);
  static void InitPair(SpanChainPair& pair);
  static void FreeChain(Chain& chain);

  bool transposed_;
  size_t pairCount_ = 0;
  std::array<SpanChainPair, kMaxPairs> pairs_;
  // The simplification's walk, kept from outline to outline.
  std::vector<LongPoint> simplifyScratch_;
};

// Hands each polygon to a function.
class CallbackSpanChainList final : public CSpanChainList {
 public:
  using Callback = std::function<bool(std::span<const LongPoint>)>;
  CallbackSpanChainList(bool transposed, Callback callback)
      : CSpanChainList(transposed), callback_(std::move(callback)) {}

 protected:
  bool EmitPolygon(std::span<const LongPoint> points) override { return callback_(points); }

 private:
  Callback callback_;
};

}  // namespace crv
