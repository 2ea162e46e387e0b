/*
 * Exercises render contexts bound to a real window: one on its client area, one on the whole
 * window, one for painting and one on an offscreen bitmap. The fixture puts up a small white
 * window, each test draws black through a context's device, and pixels are then read back through
 * separate device contexts to see what reached the screen. Ownership is the common thread: a test
 * releases a handle itself and takes success or failure as proof of who still held it. The engine
 * must be running before the window and its contexts exist, and must outlive them.
 */
#include "render/context/window_contexts.h"

#include <gtest/gtest.h>

#include "device/gdi_device.h"
#include "render/context/offscreen_context.h"
#include "support/render/text_engine.h"

namespace crv {
namespace {

constexpr RECT kPlace{100, 50, 140, 80};  // 40 by 30, with a frame of 2: a client area of 36 by 26

// A window on the screen, white, for one test.
class WindowContextTest : public ::testing::Test {
 protected:
  // Whitens all 40 by 30 pixels through the window's own context, frame included, because the
  // frame test needs a known colour there too. Validating last leaves no update region, so
  // whatever a test invalidates later is exactly what a paint context finds.
  WindowContextTest() {
    window = CreateWindow(nullptr, &kPlace, 2, nullptr, nullptr);
    const HDC dc = GetWindowDC(window);
    PatBlt(dc, 0, 0, 40, 30, WHITENESS);
    ReleaseDC(window, dc);
    ValidateRect(window, nullptr);
  }
  ~WindowContextTest() override { DestroyWindow(window); }

  // A client pixel as the screen shows it.
  COLORREF ClientPixel(int x, int y) const {
    // A separate context is fetched and released for each read, so the clip regions set on the
    // render contexts under test are not involved.
    const HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
  }
  static RECT Box(HRGN region) {
    RECT box{};
    GetRgnBox(region, &box);
    return box;
  }
  // The tests hand the result to a context's clipRegion and do not delete it themselves.
  static HRGN Region(int left, int top, int right, int bottom) {
    return CreateRectRgn(left, top, right, bottom);
  }

  // Declared first and destroyed last: the fixture's destructor body removes the window while the
  // engine is still up.
  ScopedTextEngine engine;
  HWND window = nullptr;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(WindowContextTest, AWindowContextHoldsItsWindowsContextUntilDetached) {
  CWindowRenderContext context(window);
  ASSERT_TRUE(context.releaseDC);
  ASSERT_NE(context.device, nullptr);
  EXPECT_EQ(context.hwnd, window);
  EXPECT_EQ(context.GetClientRect(), (LongRect{0, 0, 36, 26}));
  // The window rectangle is in screen coordinates and includes the frame, while the client
  // rectangle starts at 0, 0 and loses 2 pixels a side: 40 - 4 = 36 and 30 - 4 = 26.
  EXPECT_EQ(context.GetWindowRect(), (LongRect{100, 50, 140, 80}));
  EXPECT_TRUE(context.DetachWindow());
  EXPECT_EQ(context.device, nullptr);
  EXPECT_EQ(context.hdc, nullptr);
  EXPECT_EQ(context.hwnd, nullptr);
  EXPECT_EQ(context.GetClientRect(), kEmptyLongRect);
  EXPECT_EQ(context.GetWindowRect(), kEmptyLongRect);
  // A window that is gone gives no context and no device.
  const HWND gone = CreateWindow(nullptr, &kPlace, 0, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_FALSE(context.AttachWindow(gone));
  EXPECT_EQ(context.device, nullptr);
}

// A context that cannot be bound is given back at once: nothing claims a device it lacks.
TEST_F(WindowContextTest, AContextThatCannotBeBoundIsGivenBack) {
  // With no makers registered a context gets its handle but no device to bind it to. The makers
  // are global, so the last line of the test puts the GDI one back; the checks between are
  // EXPECTs, which do not leave the test early and skip that step.
  SetDeviceMakers({});
  CWindowRenderContext context(window);
  EXPECT_FALSE(context.releaseDC);
  EXPECT_EQ(context.hdc, nullptr);
  EXPECT_EQ(context.device, nullptr);
  CWindowDCRenderContext whole(window);
  EXPECT_FALSE(whole.hasWindowDC);
  EXPECT_EQ(whole.hdc, nullptr);
  InvalidateRect(window, nullptr, false);
  CPaintRenderContext paint(window);
  EXPECT_FALSE(paint.releaseDC);
  EXPECT_EQ(paint.device, nullptr);
  SetDeviceMakers({.gdi = &MakeGdiDevice});
}

TEST_F(WindowContextTest, ClipRegionsStartFromTheClipBoxOrTheOthers) {
  CWindowRenderContext context(window), left(window);
  left.clipRegion = Region(0, 0, 18, 26);
  CWindowRenderContext none;
  EXPECT_FALSE(context.ExcludeClipOf(none)) << "the other has no region";
  EXPECT_FALSE(none.AddClipOf(left)) << "no device";
  // Excluding the left half of the client area leaves the right half.
  ASSERT_TRUE(context.ExcludeClipOf(left));
  // The context had no region, so the subtraction starts from its clip box: {0, 0, 36, 26} less
  // {0, 0, 18, 26} leaves {18, 0, 36, 26}.
  EXPECT_TRUE(SameRect(Box(context.clipRegion), {18, 0, 36, 26}));
  auto* gdi = dynamic_cast<CGdiDevice*>(context.device.get());
  ASSERT_NE(gdi, nullptr);
  // The region has to reach the device as well as the field, or drawing would ignore it.
  EXPECT_EQ(gdi->clipRegion(), context.clipRegion);
  // The device's PatBlt takes inclusive corners, so this asks for the full 36 by 26 client area.
  // Column 17 stays white and column 18 turns black, which shows the clip at work.
  EXPECT_TRUE(context.device->PatBlt({0, 0, 35, 25}, BLACKNESS));
  EXPECT_EQ(ClientPixel(17, 5), RGB(255, 255, 255));
  EXPECT_EQ(ClientPixel(18, 5), RGB(0, 0, 0));
  // Adding to a context without a region copies the other's; adding again unites them.
  CWindowRenderContext added(window);
  ASSERT_TRUE(added.AddClipOf(left));
  // A different handle with an equal shape: each context has a region of its own, so changing or
  // deleting one leaves the other intact.
  EXPECT_NE(added.clipRegion, left.clipRegion);
  EXPECT_TRUE(EqualRgn(added.clipRegion, left.clipRegion));
  ASSERT_TRUE(added.AddClipOf(context));
  EXPECT_TRUE(SameRect(Box(added.clipRegion), {0, 0, 36, 26}));
}

TEST_F(WindowContextTest, ACopySharesTheContextWithoutReleasingIt) {
  // Held by pointer so that the test can destroy the original midway and then look at its handle.
  auto context = std::make_unique<CWindowRenderContext>(window);
  context->clipRegion = Region(1, 2, 3, 4);
  {
    const CWindowRenderContext copy(*context);
    EXPECT_EQ(copy.hwnd, window);
    EXPECT_EQ(copy.hdc, context->hdc);
    // The handle is shared, but only the original has the duty to release it; the region is
    // duplicated instead, so each side can own one.
    EXPECT_FALSE(copy.releaseDC);
    ASSERT_NE(copy.clipRegion, nullptr);
    EXPECT_NE(copy.clipRegion, context->clipRegion);
    EXPECT_TRUE(EqualRgn(copy.clipRegion, context->clipRegion));
  }
  // The original's context is still there to draw on.
  EXPECT_TRUE(context->device->PatBlt({0, 0, 0, 0}, BLACKNESS));
  // Pixel 0, 0 lies outside the region {1, 2, 3, 4} and is still painted: assigning the field
  // alone does not clip the device.
  EXPECT_EQ(ClientPixel(0, 0), RGB(0, 0, 0));
  const HDC dc = context->hdc;
  context.reset();
  EXPECT_FALSE(ReleaseDC(window, dc)) << "released with the context";
}

TEST_F(WindowContextTest, APaintContextDrawsTheUpdateRegionOnly) {
  const RECT part{5, 5, 10, 8};
  InvalidateRect(window, &part, true);
  {
    CPaintRenderContext paint(window);
    EXPECT_TRUE(paint.erase);
    EXPECT_TRUE(paint.releaseDC);
    EXPECT_TRUE(SameRect(paint.updateRect, part));
    EXPECT_FALSE(GetUpdateRect(window, nullptr, false)) << "validated at once";
    LongRect clip;
    paint.GetDeviceClipRect(clip);
    EXPECT_EQ(clip, (LongRect{5, 5, 10, 8}));
    paint.FillUpdateRegion(kBlackColor);
    const CPaintRenderContext copy(paint);
    EXPECT_FALSE(copy.releaseDC);
    EXPECT_TRUE(EqualRgn(copy.updateRegion, paint.updateRegion));
    EXPECT_NE(copy.updateRegion, paint.updateRegion);
  }
  EXPECT_EQ(ClientPixel(5, 5), RGB(0, 0, 0));
  // Right and bottom are exclusive in the update rectangle {5, 5, 10, 8}, so 9, 7 is its last
  // pixel and column 10 stays white.
  EXPECT_EQ(ClientPixel(9, 7), RGB(0, 0, 0));
  EXPECT_EQ(ClientPixel(10, 7), RGB(255, 255, 255));
  EXPECT_EQ(ClientPixel(4, 5), RGB(255, 255, 255));
  // Nothing to paint clips everything away, on the caller's context too.
  const HDC dc = GetDC(window);
  {
    // The first paint context validated the window, so this one finds an empty update region. Its
    // clip comes out inverted, with left greater than right, so no pixel can fall inside.
    CPaintRenderContext paint(window, dc);
    EXPECT_FALSE(paint.releaseDC);
    LongRect clip;
    paint.GetDeviceClipRect(clip);
    EXPECT_EQ(clip, (LongRect{32767, 32767, -32767, -32767}));
  }
  EXPECT_TRUE(ReleaseDC(window, dc)) << "the caller's context is the caller's to release";
}

TEST_F(WindowContextTest, AWindowDCContextDrawsOnTheFrame) {
  CWindowDCRenderContext context(window);
  ASSERT_TRUE(context.hasWindowDC);
  EXPECT_EQ(context.GetClientRect(), (LongRect{0, 0, 36, 26}));
  EXPECT_TRUE(context.device->PatBlt({0, 0, 0, 0}, BLACKNESS));
  const HDC screen = GetDC(nullptr);
  // Pixel 0, 0 of a whole-window context is the window's outer corner, at 100, 50 on the screen.
  // The client area begins at 102, 52, so the frame has to be read through the screen's context.
  EXPECT_EQ(GetPixel(screen, 100, 50), RGB(0, 0, 0));
  ReleaseDC(nullptr, screen);
  const HDC dc = context.hdc;
  EXPECT_TRUE(context.DetachWindowDC());
  EXPECT_FALSE(context.hasWindowDC);
  EXPECT_EQ(context.device, nullptr);
  EXPECT_FALSE(ReleaseDC(window, dc)) << "given back already";
  // Detaching a second time, with nothing left to give back, still counts as success.
  EXPECT_TRUE(context.DetachWindowDC());
}

TEST_F(WindowContextTest, ScrollingMovesTheContextsPixels) {
  CWindowRenderContext context(window);
  EXPECT_TRUE(context.device->PatBlt({2, 2, 2, 2}, BLACKNESS));
  RECT uncovered{};
  EXPECT_TRUE(context.ScrollDC(window, {3, 1}, {0, 0, 36, 26}, {0, 0, 36, 26}, nullptr, uncovered));
  // The black pixel at 2, 2 moves by 3, 1 and lands on 5, 3.
  EXPECT_EQ(ClientPixel(5, 3), RGB(0, 0, 0));
  EXPECT_EQ(uncovered.left, 0);
  // The move bares 3 columns at the left and 1 row at the top. One rectangle around both spans the
  // full width, hence 0 to 36.
  EXPECT_EQ(uncovered.right, 36) << "what the move uncovered, the top rows included";
  CRenderContext none;
  EXPECT_FALSE(none.ScrollDC(window, {1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, nullptr, uncovered));
}

TEST_F(WindowContextTest, AnOffscreenContextDrawsIntoItsOwnBitmap) {
  CWindowRenderContext source(window);
  {
    COffscreenRenderContext offscreen(source, 12, 0x10008);  // the height's low 16 bits: 8
    ASSERT_NE(offscreen.device, nullptr);
    ASSERT_NE(offscreen.bitmap, nullptr);
    BITMAP format{};
    ASSERT_NE(GetObject(offscreen.bitmap, sizeof format, &format), 0);
    EXPECT_EQ(format.bmWidth, 12);
    EXPECT_EQ(format.bmHeight, 8);
    EXPECT_EQ(format.bmBitsPixel, source.device->caps.bitsPerPixel);
    EXPECT_TRUE(offscreen.device->PatBlt({0, 0, 11, 7}, BLACKNESS));
    EXPECT_EQ(ClientPixel(0, 0), RGB(255, 255, 255)) << "nothing reaches the window";
    // Copied to the window in one transfer, of right - left columns.
    const LongPoint origin{0, 0};
    // Unlike PatBlt, this transfer leaves out the right and bottom edges: {0, 0, 3, 3} copies
    // columns and rows 0 to 2, so 3, 3 stays white.
    EXPECT_TRUE(source.BlitFrom({0, 0, 3, 3}, SRCCOPY, &offscreen, &origin));
    EXPECT_EQ(ClientPixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(ClientPixel(3, 3), RGB(255, 255, 255));

    // With `replace` drawing goes on into a fresh bitmap; without, the context keeps none.
    const HBITMAP first = offscreen.TakeBitmap(true);
    ASSERT_NE(offscreen.bitmap, nullptr);
    EXPECT_NE(offscreen.bitmap, first);
    const HBITMAP second = offscreen.TakeBitmap(false);
    EXPECT_EQ(offscreen.bitmap, nullptr);
    EXPECT_NE(second, nullptr);
    for (const HBITMAP taken : {first, second}) {
      // Each is the caller's now, and selectable elsewhere.
      const HDC memory = CreateCompatibleDC(nullptr);
      // GDI selects a bitmap into one memory context at a time, so success here shows that the
      // offscreen context has let go of it. The memory context goes first afterwards, since a
      // bitmap still selected cannot be deleted.
      EXPECT_NE(SelectObject(memory, taken), nullptr);
      DeleteDC(memory);
      EXPECT_TRUE(DeleteObject(taken));
    }
  }
  // Without a source device there is nothing to be compatible with, so the offscreen context ends
  // up with neither handle nor device.
  const CRenderContext deviceless;
  const COffscreenRenderContext none(deviceless, 4, 4);
  EXPECT_EQ(none.device, nullptr);
  EXPECT_EQ(none.hdc, nullptr);
}

}  // namespace
}  // namespace crv
