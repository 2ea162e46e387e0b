// The flow region of a shaped frame: its area cut into rows of one height, each row a sorted list
// of horizontal spans. Regions are combined, inset, built from outlines and searched for the
// place where the next line fits.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "text/engine/engine_types.h"

namespace crv {

// x0 <= x < x1 over the row from y to y + step, relative to the region's offset.
struct Span {
  int32_t x0 = 0;
  int32_t x1 = 0;
  int32_t y = 0;

  friend bool operator==(const Span&, const Span&) = default;
};

// The span count is stored in 16 bits.
inline constexpr int32_t kMaxSpans = 32767;
inline constexpr int16_t kSpanBlock = 64;

struct SpanRegion {
  int32_t mark = 0x7FFFFFFF;
  Box box;
  Box spanBox;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t step = 1;
  int16_t capacity = kSpanBlock;
  std::vector<Span> spans;

  int16_t Count() const { return static_cast<int16_t>(spans.size()); }
};

// A point of an outline given to BuildSpanRegion, relative to the frame.
struct OutlinePoint {
  int32_t x = 0;
  int32_t y = 0;
  int16_t flag = 0;
};

enum OutlineFlag : int16_t {
  OUTLINE_LAST = -1,
  OUTLINE_FIRST = 1,
  OUTLINE_CLOSE = 2,
  OUTLINE_LINE = 3,
  OUTLINE_CONTROL = 5,
};

// Null for a step below 1.
std::unique_ptr<SpanRegion> CreateSpanRegion(int32_t step);
int16_t DestroySpanRegion(std::unique_ptr<SpanRegion> region);
[[nodiscard]] int16_t CopySpanRegion(SpanRegion* destination, const SpanRegion* source);
[[nodiscard]] int16_t ClearSpanRegion(SpanRegion* region);
[[nodiscard]] int16_t MakeRectSpanRegion(SpanRegion* region, const Box& rect);
[[nodiscard]] int16_t OffsetSpanRegion(SpanRegion* region, int32_t dx, int32_t dy);
[[nodiscard]] int16_t AddSpan(SpanRegion& region, int32_t x0, int32_t x1, int32_t y);
[[nodiscard]] int16_t IntersectSpanRegions(const SpanRegion* a, const SpanRegion* b,
                                           SpanRegion* destination);
[[nodiscard]] int16_t UnionSpanRegions(const SpanRegion* a, const SpanRegion* b,
                                       SpanRegion* destination);
[[nodiscard]] int16_t SubtractSpanRegions(const SpanRegion* a, const SpanRegion* b,
                                          SpanRegion* destination);
[[nodiscard]] int16_t CombineSpanRegions(const SpanRegion* a, const SpanRegion* b,
                                         SpanRegion* destination);
[[nodiscard]] int16_t InsetSpanRegion(SpanRegion* region, int32_t dx, int32_t dy, bool stepped);
[[nodiscard]] int16_t BuildSpanRegion(SpanRegion* region, std::span<const OutlinePoint> outline);
// `slot` holds the least width and the line's height; on failure its width and height are 0.
Box FindLineSlot(Box slot, const SpanRegion* region, int32_t y, int32_t x, int32_t advance);

int32_t RoundToStep(int32_t value, int32_t step, int direction);
int32_t RoundToNearestStep(int32_t value, int32_t step);

}  // namespace crv
