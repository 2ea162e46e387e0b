/*
 * Checks the legacy record helpers directly, without reading a file: pool block sizes, rectangle
 * arithmetic, record ownership, chain order and the normalising of insets. Records are filled
 * through typed setters at field offsets. Those that go into chains come from a CLegacyRecordPool,
 * declared ahead of them so that it outlives them.
 */
#include <gtest/gtest.h>

#include "import/kqv/kqv_input.h"
#include "import/kqv/kqv_object_reader.h"
#include "import/kqv/legacy_record.h"

namespace crv {
namespace {

// The expected values match expected / 48 + 1 blocks with the slots shared out and rounded up: 48
// gives two blocks of 24, 100 three of 34, and 1000 twenty-one of 48. Zero and negative counts
// give 24.
TEST(LegacyRecordPool, BlocksHoldAtMost48SlotsAndFillEvenly) {
  const struct {
    int32_t expected;
    size_t slots;
  } cases[] = {{0, 24}, {-5, 24}, {1, 1}, {47, 47}, {48, 24}, {100, 34}, {1000, 48}};
  for (const auto& [expected, slots] : cases)
    EXPECT_EQ(CLegacyRecordPool::SlotsPerBlock(expected), slots) << expected;
}

// Taking 6 from each side of a width of 10 would cross at 6 and 4, so both edges stop at 5. A
// width of 9 has no whole middle, and its edges stop at 4 and 5.
TEST(LegacyRecord, ShrinkingPastTheMiddleMeetsNearIt) {
  const struct {
    Rect16 rect;
    int16_t amount;
    Rect16 shrunk;
  } cases[] = {
      {{0, 0, 100, 50}, 10, {10, 10, 90, 40}},
      {{0, 0, 10, 10}, 6, {5, 5, 5, 5}},
      {{0, 0, 9, 9}, 6, {4, 4, 5, 5}},
  };
  for (const auto& [rect, amount, shrunk] : cases) {
    Rect16 r = rect;
    ShrinkRect16(r, amount);
    EXPECT_EQ(r, shrunk) << rect.right << " by " << amount;
  }
}

TEST(LegacyRecord, GroupGeometryIsTheChildRectangleMovedByTheOrigin) {
  LegacyRecord group;
  group.setType(LR_GROUP);
  group.SetPoint(LO_ORIGIN, {100, 200});
  group.SetRect(LO_BOUNDS, {90, 190, 160, 260});
  group.SetRect(LO_CHILD_RECT, {-5, -5, 50, 50});
  LegacyRecord rect;
  rect.setType(LR_RECT);
  rect.SetRect(LO_BOUNDS, {0, 0, 20, 20});
  rect.SetRect(LO_INSETS, {2, 2, 2, 2});
  Rect16 outer = kEmptyRect16;
  Rect16 inner = kEmptyRect16;
  AccumulateRecordBounds(group, outer, inner);
  AccumulateRecordBounds(rect, outer, inner);
  // The group gives its bounds to outer and its child rectangle plus origin, {95, 195, 150, 250},
  // to inner. The rectangle gives {0, 0, 20, 20} and, less its insets, {2, 2, 18, 18}. Each result
  // is the union of the two.
  EXPECT_EQ(outer, (Rect16{0, 0, 160, 260}));
  EXPECT_EQ(inner, (Rect16{2, 2, 150, 250}));
  // The empty accumulator alone stays empty.
  Rect16 empty;
  EXPECT_FALSE(UnionRect16(empty, kEmptyRect16, kEmptyRect16));
}

TEST(LegacyRecord, FreeingARecordFreesItsWholeTree) {
  CLegacyRecordPool pool;
  auto group = pool.AllocRecord();
  group->setType(LR_GROUP);
  auto compound = pool.AllocRecord();
  compound->setType(LR_PATTERN_COMPOUND);
  compound->tile = pool.AllocRecord();
  AppendRecord(compound->children, pool.AllocRecord());
  AppendRecord(group->children, std::move(compound));
  // Taken before the unlinking, this pointer only tells UnlinkRecord which record to remove.
  const LegacyRecord* first = group->children.front().get();
  EXPECT_TRUE(UnlinkRecord(first, group->children));
  EXPECT_TRUE(group->children.empty());
  EXPECT_TRUE(pool.FreeRecord(group));
  EXPECT_FALSE(pool.FreeRecord(group));
}

TEST(LegacyRecord, ChainsAreRings) {
  CLegacyRecordPool pool;
  LegacyRecordChain chain;
  for (uint8_t type : {LR_RECT, LR_LINE, LR_ELLIPSE}) {
    auto record = pool.AllocRecord();
    record->setType(type);
    AppendRecord(chain, std::move(record));
  }
  // The neighbours wrap round at both ends and a lone record is its own neighbour, so a loop over
  // NextRecord has to stop at its starting record; no null marks the end.
  EXPECT_EQ(NextRecord(chain, chain[2].get()), chain[0].get());
  EXPECT_EQ(PreviousRecord(chain, chain[0].get()), chain[2].get());
  // The walk stops at the first record for which the callback returns false, and returns that
  // record.
  EXPECT_EQ(WalkChain([](LegacyRecord& r) { return r.type() != LR_LINE; }, chain), chain[1].get());
  EXPECT_EQ(RecordType(nullptr), LR_FREE);
  LegacyRecordChain one;
  AppendRecord(one, pool.AllocRecord());
  EXPECT_EQ(NextRecord(one, one[0].get()), one[0].get());
  EXPECT_EQ(PreviousRecord(one, one[0].get()), one[0].get());
}

// Records of the later modes inset their bounds by half the pen, and open outlines that carry
// arrowheads, or a line that carries a label, by the arrowheads' allowance too.
TEST(LegacyRecord, LaterModesInsetByHalfThePenAndTheArrowheadAllowance) {
  const struct {
    uint8_t type;
    uint8_t arrowheads;
    uint8_t label;
    int16_t inset;
  } cases[] = {
      {LR_LINE, 0x11, 0, 17},     {LR_LINE, 0, 1, 17},       {LR_LINE, 0, 0, 10},
      {LR_POLYLINE, 0x01, 0, 17}, {LR_POLYGON, 0x01, 0, 10}, {LR_GROUP, 0x11, 0, 0},
  };
  for (const uint16_t mode : {ORM_INSETS, ORM_INSETS_SHORT}) {
    for (const auto& [type, arrowheads, label, inset] : cases) {
      LegacyRecord record;
      record.setType(type);
      // Half of 21 is 10 in whole units, and the allowance of 7 makes 17. The allowance is set in
      // every case, so an inset of 10 shows that it was left out.
      record.SetInt16(LO_PEN_WIDTH, 21);
      record.SetByte(LO_ARROWHEADS, arrowheads);
      record.SetByte(LO_ARROW_ALLOWANCE, 7);
      if (type == LR_LINE) record.SetByte(42, label);
      // Starts nonzero so that the zero checked below can only come from normalising.
      record.SetByte(LO_CAP_JOIN, 0x22);
      NormaliseRecord(record, mode);
      EXPECT_EQ(record.insets(), (Rect16{inset, inset, inset, inset}))
          << int(type) << " " << int(arrowheads) << " " << int(label) << " mode " << mode;
      EXPECT_EQ(record.Byte(LO_CAP_JOIN), 0);
    }
  }
}

}  // namespace
}  // namespace crv
