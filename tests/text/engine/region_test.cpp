/*
 * Checks span regions, which describe a shape as horizontal spans in rows of a fixed step. The set
 * operations are compared with a simple model, a set of covered cells worked out separately for
 * random regions. The other tests use small shapes whose spans can be listed by hand: rectangles,
 * outlines, insets and the search for a place where a line fits. Spans are half-open, so x1 itself
 * is not covered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "text/engine/region/span_region.h"

namespace crv {
namespace {

constexpr int32_t kStep = 4;
// A multiple of the step, so the random regions have 16 whole rows.
constexpr int32_t kSize = 64;

using Cells = std::set<std::pair<int32_t, int32_t>>;  // (row top, x) of covered unit cells

// Lists the cells with the region's offset added, so regions compare by the area they cover and
// not by how it is split: spans 0 to 10 and 10 to 20 give the same cells as one span 0 to 20. A
// row counts once, by its top.
Cells CellsOf(const SpanRegion& region) {
  Cells cells;
  for (const Span& span : region.spans)
    for (int32_t x = span.x0; x < span.x1; ++x)
      cells.insert({span.y + region.offsetY, x + region.offsetX});
  return cells;
}

std::unique_ptr<SpanRegion> RandomRegion(std::mt19937& random) {
  auto region = CreateSpanRegion(kStep);
  for (int32_t row = 0; row < kSize; row += kStep) {
    // Rows go down and x goes right, so spans are added in sorted order.
    int32_t x = static_cast<int32_t>(random() % 6);
    while (x < kSize) {
      const int32_t width = 1 + static_cast<int32_t>(random() % 9);
      if (random() % 3) {
        // x is below kSize here, so the clipped span still has a width of at least 1. About one
        // span in three is left out, which makes wider gaps.
        EXPECT_EQ(AddSpan(*region, x, std::min(kSize, x + width), row), TE_OK);
      }
      // The extra 1 keeps neighbours apart: spans of one random region do not touch, so touching
      // spans in a result come from the operation.
      x += width + 1 + static_cast<int32_t>(random() % 5);
    }
  }
  return region;
}

// With merged set, spans of a row need a gap between them; without it they may touch, as 0 to 10
// and 10 to 20 do, but not overlap.
bool SpansAreSortedAndApart(const SpanRegion& region, bool merged) {
  for (size_t i = 1; i < region.spans.size(); ++i) {
    const Span &a = region.spans[i - 1], &b = region.spans[i];
    if (a.y > b.y || (a.y == b.y && (merged ? a.x1 >= b.x0 : a.x1 > b.x0))) return false;
  }
  return true;
}

TEST(SpanRegion, SetOperationsMatchACellModel) {
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    auto a = RandomRegion(random), b = RandomRegion(random);
    const Cells ca = CellsOf(*a), cb = CellsOf(*b);
    Cells both, either, difference, exclusive;
    // Sorts each cell of a by whether b has it too, which gives the intersection and the
    // difference in one pass.
    for (const auto& cell : ca) (cb.count(cell) ? both : difference).insert(cell);
    either = ca;
    either.insert(cb.begin(), cb.end());
    for (const auto& cell : either)
      if (ca.count(cell) != cb.count(cell)) exclusive.insert(cell);
    auto result = CreateSpanRegion(kStep);
    ASSERT_EQ(IntersectSpanRegions(a.get(), b.get(), result.get()), TE_OK);
    EXPECT_EQ(CellsOf(*result), both);
    ASSERT_EQ(UnionSpanRegions(a.get(), b.get(), result.get()), TE_OK);
    EXPECT_EQ(CellsOf(*result), either);
    EXPECT_TRUE(SpansAreSortedAndApart(*result, true));
    ASSERT_EQ(SubtractSpanRegions(a.get(), b.get(), result.get()), TE_OK);
    EXPECT_EQ(CellsOf(*result), difference);
    ASSERT_EQ(CombineSpanRegions(a.get(), b.get(), result.get()), TE_OK);
    EXPECT_EQ(CellsOf(*result), exclusive);
    EXPECT_TRUE(SpansAreSortedAndApart(*result, false));
    // The destination may be an operand.
    ASSERT_EQ(UnionSpanRegions(a.get(), b.get(), a.get()), TE_OK);
    EXPECT_EQ(CellsOf(*a), either);
  }
}

TEST(SpanRegion, TouchingSpansMergeOnlyInAUnion) {
  auto a = CreateSpanRegion(kStep), b = CreateSpanRegion(kStep), out = CreateSpanRegion(kStep);
  ASSERT_EQ(AddSpan(*a, 0, 10, 0), TE_OK);
  ASSERT_EQ(AddSpan(*b, 10, 20, 0), TE_OK);
  ASSERT_EQ(UnionSpanRegions(a.get(), b.get(), out.get()), TE_OK);
  EXPECT_EQ(out->spans, (std::vector<Span>{{0, 20, 0}}));
  // The spans share no cell, so the exclusive combination keeps both, and the joint at 10 remains.
  ASSERT_EQ(CombineSpanRegions(a.get(), b.get(), out.get()), TE_OK);
  EXPECT_EQ(out->spans, (std::vector<Span>{{0, 10, 0}, {10, 20, 0}}));
  ASSERT_EQ(IntersectSpanRegions(a.get(), b.get(), out.get()), TE_OK);
  EXPECT_TRUE(out->spans.empty());
  // The destination still held the previous result. An empty intersection must clear its spans and
  // its box as well.
  EXPECT_EQ(out->spanBox, Box{});
}

TEST(SpanRegion, RegionsOfDifferentStepsDoNotCombine) {
  auto a = CreateSpanRegion(4), b = CreateSpanRegion(5);
  ASSERT_EQ(AddSpan(*a, 0, 10, 0), TE_OK);
  EXPECT_EQ(UnionSpanRegions(a.get(), b.get(), a.get()), TE_ERR_BAD_ARG);
  // The destination is also an operand here, and the refusal must leave its one span alone.
  EXPECT_EQ(a->spans.size(), 1u);
}

TEST(SpanRegion, RectanglesCoverWholeRows) {
  auto region = CreateSpanRegion(4);
  ASSERT_EQ(MakeRectSpanRegion(region.get(), {0, 5, 10, 10}), TE_OK);
  // The rectangle reaches from 5 to 15. Row 4 covers 4 to 8 and row 12 covers 12 to 16, so the
  // result grows outward to whole rows. A height of 0 is refused.
  EXPECT_EQ(region->spans, (std::vector<Span>{{0, 10, 4}, {0, 10, 8}, {0, 10, 12}}));
  EXPECT_EQ(MakeRectSpanRegion(region.get(), {0, 5, 10, 0}), TE_ERR_MEMORY);
}

TEST(SpanRegion, TheSpanCountHasALimit) {
  auto region = CreateSpanRegion(1);
  // Exactly kMaxSpans spans fit and the next one is refused. The rectangle needs one row more than
  // that and fails too.
  for (int32_t i = 0; i < kMaxSpans; ++i) ASSERT_EQ(AddSpan(*region, 0, 1, i), TE_OK);
  EXPECT_EQ(AddSpan(*region, 0, 1, kMaxSpans), TE_ERR_MEMORY);
  EXPECT_EQ(MakeRectSpanRegion(region.get(), {0, 0, 1, kMaxSpans + 1}), TE_ERR_MEMORY);
}

TEST(SpanRegion, ACircleOutlineHasTheCircleArea) {
  const double radius = 50 * 100;
  std::vector<OutlinePoint> outline;
  for (int i = 0; i <= 720; ++i) {
    const double angle = 2 * std::numbers::pi * i / 720;
    outline.push_back({static_cast<int32_t>(std::lround(radius * std::cos(angle))),
                       static_cast<int32_t>(std::lround(radius * std::sin(angle))),
                       static_cast<int16_t>(i == 0     ? OUTLINE_FIRST
                                            : i == 720 ? OUTLINE_LAST
                                                       : OUTLINE_LINE)});
  }
  auto region = CreateSpanRegion(100);
  ASSERT_EQ(BuildSpanRegion(region.get(), outline), TE_OK);
  double area = 0;
  // A span stands for a strip as high as the step, so the areas add up to that of a staircase
  // shape. With 100 rows over the diameter it may differ from the circle by 3 percent.
  for (const Span& span : region->spans) area += double(span.x1 - span.x0) * region->step;
  EXPECT_NEAR(area / (std::numbers::pi * radius * radius), 1.0, 0.03);
  EXPECT_TRUE(SpansAreSortedAndApart(*region, true));
}

TEST(SpanRegion, ATriangleApexOnARowGivesNoExtraSpan) {
  const std::vector<OutlinePoint> triangle{
      {0, 0, OUTLINE_FIRST}, {40, 40, OUTLINE_LINE}, {-40, 40, OUTLINE_LINE}, {0, 0, OUTLINE_LAST}};
  auto region = CreateSpanRegion(10);
  ASSERT_EQ(BuildSpanRegion(region.get(), triangle), TE_OK);
  std::set<int32_t> rows;
  // insert reports false for a row already seen, so a second span in any row fails. The apex at y
  // 0 lies exactly on a row, where two edges meet.
  for (const Span& span : region->spans) EXPECT_TRUE(rows.insert(span.y).second) << span.y;
}

TEST(SpanRegion, InsetsShrinkAndGrow) {
  auto region = CreateSpanRegion(4);
  ASSERT_EQ(MakeRectSpanRegion(region.get(), {0, 0, 40, 40}), TE_OK);
  const auto before = region->spans;
  ASSERT_EQ(InsetSpanRegion(region.get(), 0, 0, false), TE_OK);
  EXPECT_EQ(region->spans, before);
  // The insets build on one another. 5 from each side leaves 5 to 35, and 8 from top and bottom
  // leaves rows 8 to 28, the last of which ends at 32. The negative inset then widens the spans
  // back to 0 to 40.
  ASSERT_EQ(InsetSpanRegion(region.get(), 5, 0, false), TE_OK);
  for (const Span& span : region->spans) EXPECT_EQ(span, (Span{5, 35, span.y}));
  ASSERT_EQ(InsetSpanRegion(region.get(), 0, 8, false), TE_OK);
  EXPECT_EQ(region->spans.front().y, 8);
  EXPECT_EQ(region->spans.back().y, 28);
  ASSERT_EQ(InsetSpanRegion(region.get(), -5, 0, false), TE_OK);
  for (const Span& span : region->spans) EXPECT_EQ(span, (Span{0, 40, span.y}));
}

TEST(SpanRegion, LineSlotsNeedEveryRowTheyCover) {
  auto region = CreateSpanRegion(10);
  ASSERT_EQ(MakeRectSpanRegion(region.get(), {0, 0, 100, 10}), TE_OK);
  // A single row never holds a line: the row below is always needed.
  Box slot = FindLineSlot({0, 0, 10, 5}, region.get(), 0, kBeforeAll, 10);
  EXPECT_EQ(slot.width, 0);
  ASSERT_EQ(MakeRectSpanRegion(region.get(), {0, 0, 100, 40}), TE_OK);
  auto notch = CreateSpanRegion(10);
  ASSERT_EQ(MakeRectSpanRegion(notch.get(), {0, 10, 60, 10}), TE_OK);
  ASSERT_EQ(SubtractSpanRegions(region.get(), notch.get(), region.get()), TE_OK);
  // The line is 15 high and covers rows 0 and 10. Row 10 lost 0 to 60 to the notch, so both rows
  // are free only from 60 to 100.
  slot = FindLineSlot({0, 0, 10, 15}, region.get(), 0, kBeforeAll, 10);
  EXPECT_EQ(slot.x, 60);
  EXPECT_EQ(slot.width, 40);
  // A negative advance would never end: no slot.
  slot = FindLineSlot({0, 0, 10, 15}, region.get(), -100, kBeforeAll, -10);
  EXPECT_EQ(slot.width, 0);
}

TEST(SpanRegion, OverlappingSpansOfADamagedRegionEndTheSearch) {
  // A damaged stream can hold overlapping spans. In the second row the first span is too short
  // for the line at 800 and the next one, starting at 500, holds it: the line stands at 800.
  auto region = CreateSpanRegion(100);
  for (const Span& span : {Span{800, 5000, 0}, Span{0, 1000, 100}, Span{500, 5000, 100}})
    ASSERT_EQ(AddSpan(*region, span.x0, span.x1, span.y), TE_OK);
  const Box slot = FindLineSlot({0, 0, 1500, 150}, region.get(), 0, 0, 100);
  // At 800 the span 0 to 1000 leaves just 200 of the 1500 needed, while 500 to 5000 leaves 4200.
  // The slot is what both rows share, 800 to 5000.
  EXPECT_EQ(slot, (Box{800, 0, 4200, 150}));
}

}  // namespace
}  // namespace crv
