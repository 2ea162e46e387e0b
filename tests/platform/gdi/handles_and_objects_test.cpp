// Handles are checked: a stale, foreign or made-up one fails the call and never reaches memory.
#include <gtest/gtest.h>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

// A pen and a deleted context are passed to calls of several kinds, since each reports failure in
// its own way: false, CLR_INVALID, null or 0.
TEST(Handles, StaleWrongAndMadeUpHandlesFail) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HPEN pen = CreatePen(PS_SOLID, 1, 0);
  ASSERT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  // A pen is no context, and a context no object.
  EXPECT_EQ(GetDeviceCaps(reinterpret_cast<HDC>(pen), TECHNOLOGY), 0);
  const HDC other = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(other)));
  // The smallest nonzero value, one in between and one with all bits set. SetBkMode normally
  // answers with the previous mode, which is never 0, so 0 can only mean refusal.
  for (const uintptr_t madeUp : {uintptr_t{1}, uintptr_t{0x12345678}, ~uintptr_t{0}}) {
    EXPECT_EQ(SetBkMode(reinterpret_cast<HDC>(madeUp), OPAQUE), 0);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(madeUp)), 0);
  }
  // The pen was never selected, because the attempt on the deleted context failed. Nothing holds
  // it, so its handle is stale from here on.
  ASSERT_TRUE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(other, pen), nullptr);
  // For a live object a null buffer asks for the size needed, so 0 shows that the handle itself
  // was refused.
  EXPECT_EQ(GetObject(pen, 0, nullptr), 0);
  DeleteDC(other);
}

// Deleting a selected pen succeeds, but the context goes on drawing with it until another pen
// takes its place.
TEST(Handles, ADeletedObjectStaysInUseWhileSelected) {
  Canvas canvas(3, 1);
  const HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  const HGDIOBJ stock = SelectObject(canvas.dc(), red);
  EXPECT_EQ(stock, GetStockObject(BLACK_PEN));
  ASSERT_TRUE(DeleteObject(red));
  // The line from 0 to 2 leaves out its last point, so it paints pixels 0 and 1, and pixel 1 must
  // show the deleted pen's red.
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  ASSERT_TRUE(LineTo(canvas.dc(), 2, 0));
  EXPECT_EQ(canvas.At(1, 0), 0xFF0000u);
  // Taken out again it gets a handle, so that it can be deleted at last.
  const HGDIOBJ back = SelectObject(canvas.dc(), stock);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(GetObjectType(back), OBJ_PEN);
  // The test goes on with the handle that SelectObject returned, not with the one deleted before,
  // and does not require the two to be equal.
  EXPECT_TRUE(DeleteObject(back));
}

TEST(Objects, StockObjectsOutliveDeleteObject) {
  const HGDIOBJ brush = GetStockObject(LTGRAY_BRUSH);
  // Deleting a stock object reports success but must change nothing: the same handle still has to
  // describe its brush below.
  EXPECT_TRUE(DeleteObject(brush));
  LOGBRUSH logical{};
  ASSERT_EQ(GetObject(brush, sizeof logical, &logical), int(sizeof logical));
  EXPECT_EQ(logical.lbColor, RGB(192, 192, 192));
  EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), OBJ_FONT);
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), OBJ_PAL);
  // An index that names no stock object gives null, not some default object.
  EXPECT_EQ(GetStockObject(9), nullptr);
}

TEST(Objects, GetObjectDescribesEachKind) {
  const HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  LOGPEN logicalPen{};
  ASSERT_EQ(GetObject(pen, sizeof logicalPen, &logicalPen), int(sizeof logicalPen));
  EXPECT_EQ(logicalPen.lopnStyle, PS_DASH);
  EXPECT_EQ(logicalPen.lopnWidth.x, 3);
  EXPECT_EQ(logicalPen.lopnColor, RGB(1, 2, 3));

  // Nine pixels of one bit need 9 bits, so 2 bytes a row, which is already an even number.
  const HBITMAP bitmap = CreateBitmap(9, 2, 1, 1, nullptr);
  BITMAP described{};
  ASSERT_EQ(GetObject(bitmap, sizeof described, &described), int(sizeof described));
  EXPECT_EQ(described.bmWidthBytes, 2) << "rows are padded to an even number of bytes";
  EXPECT_EQ(described.bmBitsPixel, 1);

  const HBRUSH pattern = CreatePatternBrush(bitmap);
  LOGBRUSH logicalBrush{};
  GetObject(pattern, sizeof logicalBrush, &logicalBrush);
  EXPECT_EQ(logicalBrush.lbStyle, BS_PATTERN);
  // A pattern brush reports the handle of the bitmap it was made from in the hatch field.
  EXPECT_EQ(logicalBrush.lbHatch, reinterpret_cast<uintptr_t>(bitmap));
  // A buffer shorter than the structure gets only what fits, and the answer is the number of bytes
  // copied. The array has just those 2 bytes, so a longer copy would run past it.
  uint8_t cut[2] = {};
  EXPECT_EQ(GetObject(pattern, 2, cut), 2);
  EXPECT_EQ(CreateHatchBrush(HS_DIAGCROSS + 1, 0), nullptr);
  for (const HGDIOBJ object : {pen, bitmap, pattern}) DeleteObject(object);
}

TEST(Objects, ABitmapGoesIntoOneMemoryContextAtATime) {
  const HBITMAP bitmap = CreateBitmap(4, 4, 1, 24, nullptr);
  const HDC first = CreateCompatibleDC(nullptr);
  const HDC second = CreateCompatibleDC(nullptr);
  // SelectObject returns what was selected before, here the bitmap that the context was created
  // with.
  const HGDIOBJ fresh = SelectObject(first, bitmap);
  ASSERT_NE(fresh, nullptr);
  BITMAP described{};
  GetObject(fresh, sizeof described, &described);
  EXPECT_EQ(described.bmWidth, 1) << "a fresh memory context holds a 1 by 1 monochrome bitmap";
  EXPECT_EQ(described.bmBitsPixel, 1);
  // The first context still holds the bitmap. The refusal must also leave the second context as it
  // was, which the next selection shows by returning its original bitmap.
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  // The 1 by 1 bitmap is a stock object: every fresh context has the same one, and it stays.
  const HBITMAP other = CreateBitmap(1, 1, 1, 1, nullptr);
  EXPECT_EQ(SelectObject(second, other), fresh);
  SelectObject(second, fresh);
  DeleteObject(other);
  Canvas display(2, 2);
  EXPECT_EQ(SelectObject(display.dc(), bitmap), nullptr) << "only memory contexts take bitmaps";
  // Taking the bitmap out of the first context is what lets the second one accept it.
  SelectObject(first, fresh);
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  // The second context still holds the bitmap, so the contexts go before it.
  DeleteDC(first);
  DeleteDC(second);
  DeleteObject(fresh);
  DeleteObject(bitmap);
}

// A compatible bitmap takes its depth from what the context draws on: the fresh memory context's 1
// by 1 monochrome bitmap gives 1 bit, the canvas 24.
TEST(Objects, CompatibleBitmapsOfAFreshMemoryContextAreMonochrome) {
  const HDC memory = CreateCompatibleDC(nullptr);
  const HBITMAP mono = CreateCompatibleBitmap(memory, 5, 5);
  Canvas canvas(1, 1);
  const HBITMAP colour = CreateCompatibleBitmap(canvas.dc(), 5, 5);
  BITMAP a{}, b{};
  GetObject(mono, sizeof a, &a);
  GetObject(colour, sizeof b, &b);
  EXPECT_EQ(a.bmBitsPixel, 1);
  EXPECT_EQ(b.bmBitsPixel, 24);
  EXPECT_EQ(CreateBitmap(40000, 1, 1, 24, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);
  DeleteObject(mono);
  DeleteObject(colour);
  DeleteDC(memory);
}

// Two levels are saved: the first with the defaults, the second with the pen, background colour
// and origin set in between. Each restore must bring back exactly its own level.
TEST(Objects, SaveDCKeepsObjectsStateAndMapping) {
  Canvas canvas(4, 4);
  const HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
  ASSERT_EQ(SaveDC(canvas.dc()), 1);
  SelectObject(canvas.dc(), pen);
  SetBkColor(canvas.dc(), RGB(1, 1, 1));
  SetViewportOrgEx(canvas.dc(), 2, 2, nullptr);
  ASSERT_EQ(SaveDC(canvas.dc()), 2);
  SetROP2(canvas.dc(), R2_NOT);
  // A negative number counts back from the latest save, so -1 undoes only the R2_NOT; a positive
  // one, as below, names the level that SaveDC returned.
  EXPECT_TRUE(RestoreDC(canvas.dc(), -1));
  EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
  EXPECT_EQ(GetBkColor(canvas.dc()), RGB(1, 1, 1));
  EXPECT_TRUE(RestoreDC(canvas.dc(), 1));
  EXPECT_EQ(GetBkColor(canvas.dc()), RGB(255, 255, 255));
  POINT origin{};
  GetViewportOrgEx(canvas.dc(), &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_FALSE(RestoreDC(canvas.dc(), 1)) << "nothing is saved any more";
  // Selecting the black pen returns the black pen, so the restore has taken the blue one out and
  // it can be deleted.
  EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

}  // namespace
}  // namespace crv
