/*
 * Keeps one DcState per device context, which caches the pens, brushes and fonts made for it and
 * the last values set, so that GDI is called only when something changes. Most tests work on a
 * context whose calls go to a CallLog and count the entries there. The selecting functions return
 * true when they had to select and false when the object was already current. Acquisitions are
 * counted, and every one needs its own release.
 */
#include "device/dc_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/device/call_log.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

LOGPEN Pen(COLORREF color) { return {PS_SOLID, {0, 0}, color}; }

LOGFONT Font(int32_t height) {
  // Zeroed so that fonts made here differ in height alone and the cache tells them apart by that
  // field.
  LOGFONT font{};
  font.lfHeight = height;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

// A state record on a context that logs its calls.
struct LoggedState {
  LoggedState() : dc(CreateLoggingDC(log)), state(AcquireDcState(dc)) {}
  ~LoggedState() {
    (void)ReleaseDcState(dc);
    // Deleted only after the release, because the record deletes its cached objects through this
    // context. The log is destroyed last and can still take those calls.
    DeleteDC(dc);
  }
  // The order of these members matters: they are initialised from top to bottom, and the context
  // needs the log just as the state needs the context.
  CallLog log;
  HDC dc;
  DcState* state;
};

TEST(DcState, SelectsAnObjectOnceAndDeletesTheLeastRecentOfAFullCache) {
  LoggedState s;
  ASSERT_NE(s.state, nullptr);
  const LOGBRUSH brush{BS_SOLID, RGB(1, 2, 3), 0};
  EXPECT_TRUE(SelectDcBrush(brush, *s.state));
  EXPECT_FALSE(SelectDcBrush(brush, *s.state));
  EXPECT_EQ(s.log.Count(META_SELECTOBJECT), 1u);

  s.log.Clear();
  // Five pens fill the cache without a deletion. The sixth then pushes out pen 1, the one used
  // longest ago.
  for (COLORREF c = 1; c <= 5; ++c) EXPECT_TRUE(SelectDcPen(Pen(c), *s.state));
  EXPECT_EQ(s.log.Count(kLoggedDelete), 0u);
  EXPECT_TRUE(SelectDcPen(Pen(6), *s.state));
  // Lists the selected handles in order, so selected[0] is pen 1 and selected[1] is pen 2.
  const std::vector<const void*> selected = s.log.Selected();
  ASSERT_EQ(selected.size(), 6u);
  EXPECT_EQ(s.log.Count(kLoggedDelete), 1u);
  EXPECT_EQ(s.log.Count(kLoggedDelete, selected[0]), 1u);
  // The first pen was dropped: asking for it again makes it anew and drops the second.
  EXPECT_TRUE(SelectDcPen(Pen(1), *s.state));
  EXPECT_EQ(s.log.Count(kLoggedDelete, selected[1]), 1u);
  EXPECT_EQ(s.state->pens.count, kPenCacheSize);
}

TEST(DcState, AHitMovesTheEntryToTheFrontWithoutMakingAnObject) {
  LoggedState s;
  for (int32_t h : {10, 20, 30}) EXPECT_TRUE(SelectDcFont(Font(h), *s.state));
  // The newest entry stands at index 0, so after 10, 20, 30 the font of height 10 is at index 2.
  // Selecting it again moves it to the front and shifts the others back: 10, 30, 20.
  const HFONT first = s.state->fonts.entries[2].handle;
  EXPECT_TRUE(SelectDcFont(Font(10), *s.state));
  EXPECT_EQ(s.state->fonts.entries[0].handle, first);
  EXPECT_EQ(s.state->fonts.entries[0].key.lfHeight, 10);
  EXPECT_EQ(s.state->fonts.entries[1].key.lfHeight, 30);
  EXPECT_EQ(s.state->fonts.entries[2].key.lfHeight, 20);
  // The same handle was selected first and last, so the hit reused the font instead of making a
  // new one.
  EXPECT_EQ(s.log.Selected().back(), s.log.Selected().front());
  EXPECT_EQ(s.log.Count(kLoggedDelete), 0u);
}

TEST(DcState, ReadingTheContextForgetsTheSelectedObjects) {
  LoggedState s;
  EXPECT_TRUE(SelectDcPen(Pen(7), *s.state));
  EXPECT_FALSE(SelectDcPen(Pen(7), *s.state));
  // After a fresh read the record no longer counts any object as current, so the same pen has to
  // be selected again.
  ReadDcState(*s.state);
  EXPECT_TRUE(SelectDcPen(Pen(7), *s.state));
}

TEST(DcState, MetafilesStartFromTheDefaultsAndTakeNoClip) {
  LoggedState s;
  EXPECT_EQ(s.state->caps.kind, DT_METAFILE);
  EXPECT_EQ(s.state->bkColor, 0x00FFFFFFu);
  EXPECT_EQ(s.state->bkMode, OPAQUE);
  EXPECT_EQ(s.state->rop2, R2_COPYPEN);
  HRGN region = CreateRectRgn(0, 0, 5, 5);
  // Neither setting a clip region nor clearing it may leave a call in the log of a metafile.
  SelectDcClipRgn(region, *s.state);
  SelectDcClipRgn(nullptr, *s.state);
  EXPECT_EQ(s.log.Count(META_SELECTCLIPREGION), 0u);
  DeleteObject(region);
}

TEST(DcState, StateCallsReachTheContextOnlyWhenTheValueChanges) {
  LoggedState s;
  // OPAQUE is already the recorded default, so this makes no call, and the count of one below
  // belongs to TRANSPARENT.
  EXPECT_EQ(SetDcBkMode(OPAQUE, *s.state), 0);
  SetDcBkMode(TRANSPARENT, *s.state);
  SetDcBkMode(TRANSPARENT, *s.state);
  SetDcROP2(R2_XORPEN, *s.state);
  SetDcROP2(R2_XORPEN, *s.state);
  SetDcTextColor(RGB(9, 9, 9), *s.state);
  SetDcTextColor(RGB(9, 9, 9), *s.state);
  EXPECT_EQ(s.log.Count(META_SETBKMODE), 1u);
  EXPECT_EQ(s.log.Count(META_SETROP2), 1u);
  EXPECT_EQ(s.log.Count(META_SETTEXTCOLOR), 1u);
}

TEST(DcState, ARecordLivesFromTheFirstAcquisitionToTheLastRelease) {
  Canvas canvas(4, 4);
  // Other records may be alive, so the counts are compared with this number and not with zero.
  const size_t before = DcStateCount();
  DcState* first = AcquireDcState(canvas.dc());
  EXPECT_EQ(AcquireDcState(canvas.dc()), first);
  EXPECT_EQ(DcStateCount(), before + 1);
  EXPECT_TRUE(ReleaseDcState(canvas.dc()));
  // Two acquisitions gave one record, so the first release leaves it findable and the second
  // removes it.
  EXPECT_EQ(FindDcState(canvas.dc()), first);
  EXPECT_TRUE(ReleaseDcState(canvas.dc()));
  EXPECT_EQ(FindDcState(canvas.dc()), nullptr);
  EXPECT_FALSE(ReleaseDcState(canvas.dc()));
  EXPECT_EQ(DcStateCount(), before);
}

// The brush cache keeps its own copy of a pattern: the image's bitmap survives the cache, and a
// pattern of the same content from another bitmap is the same brush.
TEST(DcState, PatternBrushesAreCopiedAndMatchedByContent) {
  LoggedState s;
  // Bitmap rows are padded to 16 bits, so each row of 8 pixels takes two bytes and the second is
  // filler.
  const uint8_t rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP image = CreateBitmap(8, 8, 1, 1, rows);
  auto pattern = std::make_shared<BrushPattern>(
      BrushPattern{8, 8, 1, 1, std::vector<uint8_t>(rows, rows + 16)});
  EXPECT_TRUE(SelectDcBrush(BrushKey{{BS_PATTERN, 0, 0}, pattern}, *s.state));
  // The cached key keeps the handle of its own bitmap in lbHatch.
  const auto copy = reinterpret_cast<HGDIOBJ>(s.state->brushes.entries[0].key.logical.lbHatch);
  EXPECT_NE(copy, image);
  EXPECT_EQ(GetObjectType(copy), OBJ_BITMAP);

  // Makes another brush current. Otherwise the equal pattern below would return false simply
  // because it was still selected.
  EXPECT_TRUE(SelectDcBrush(LOGBRUSH{BS_SOLID, 1, 0}, *s.state));
  auto same = std::make_shared<BrushPattern>(*pattern);
  EXPECT_TRUE(SelectDcBrush(BrushKey{{BS_PATTERN, 0, 0}, same}, *s.state));
  EXPECT_EQ(s.state->brushes.count, 2u);

  // Five new colours push out the pattern, although it was the most recent entry. Its private
  // bitmap must be deleted with it, which GetObjectType reports as 0.
  for (COLORREF c = 2; c <= 6; ++c) EXPECT_TRUE(SelectDcBrush(LOGBRUSH{BS_SOLID, c, 0}, *s.state));
  EXPECT_EQ(GetObjectType(copy), 0);
  EXPECT_EQ(GetObjectType(image), OBJ_BITMAP);
  DeleteObject(image);
}

TEST(DcState, RestoringLeavesStockObjectsAndDeletesTheCachedOnes) {
  LoggedState s;
  EXPECT_TRUE(SelectDcPen(Pen(1), *s.state));
  EXPECT_TRUE(SelectDcBrush(LOGBRUSH{BS_SOLID, 1, 0}, *s.state));
  // Drops the two selections from the log, so that only what the flush does is counted: one pen
  // and one brush deleted.
  s.log.Clear();
  FlushDcObjects(*s.state);
  EXPECT_EQ(s.log.Count(kLoggedDelete), 2u);
  EXPECT_EQ(s.state->pens.count + s.state->brushes.count, 0u);
  EXPECT_TRUE(SelectDcPen(Pen(1), *s.state));
}

}  // namespace
}  // namespace crv
