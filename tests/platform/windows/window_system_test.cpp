// Headless windows: their contexts, update regions, paint, timers and capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crvrendr/system.h"
#include "crvrendr/window.h"

namespace crv {
namespace {

const RECT kPlace{100, 50, 140, 80};  // 40 by 30, with a frame of 2

TEST(Windows, ContextsDrawOnTheScreenWithinTheClientArea) {
  const HWND window = CreateWindow(nullptr, &kPlace, 2, nullptr, nullptr);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  // The frame takes 2 from each side: 40 - 4 = 36 and 30 - 4 = 26.
  EXPECT_EQ(client.right, 36);
  EXPECT_EQ(client.bottom, 26);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 100);
  const HDC dc = GetDC(window);
  // Far more than the client area: only the client area is painted.
  ASSERT_TRUE(PatBlt(dc, -10, -10, 100, 100, BLACKNESS));
  const HDC screen = GetDC(nullptr);
  // The client area begins at 100 + 2, 50 + 2 and its last pixel is 137, 77. So 102, 52 is
  // painted, while 101, 52 and 138, 78 are the nearest frame pixels on either side.
  EXPECT_EQ(GetPixel(screen, 102, 52), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(screen, 101, 52), RGB(255, 255, 255)) << "the frame stays";
  EXPECT_EQ(GetPixel(screen, 138, 78), RGB(255, 255, 255));
  EXPECT_FALSE(DeleteDC(dc)) << "window contexts go back with ReleaseDC";
  EXPECT_TRUE(ReleaseDC(window, dc));
  EXPECT_FALSE(ReleaseDC(window, dc));
  const HDC whole = GetWindowDC(window);
  // A window context has its origin at the outer corner, so the first client pixel is at 2, 2
  // here.
  EXPECT_EQ(GetPixel(whole, 2, 2), RGB(0, 0, 0));
  ReleaseDC(window, whole);
  ReleaseDC(nullptr, screen);
  POINT point{0, 0};
  ClientToScreen(window, &point);
  EXPECT_EQ(point.x, 102);
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(GetDC(window), nullptr);
}

TEST(Windows, PaintClipsToTheUpdateRegionAndValidatesIt) {
  const HWND window = CreateWindow(nullptr, &kPlace, 0, nullptr, nullptr);
  // A new window starts out invalid all over; without this the update region would be the whole
  // client area, not just the part added below.
  ValidateRect(window, nullptr);
  EXPECT_FALSE(GetUpdateRect(window, nullptr, false));
  const RECT part{5, 5, 10, 8};
  InvalidateRect(window, &part, true);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(window, &update, false));
  EXPECT_EQ(update.right, 10);
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  // Asking for the rectangle did not validate anything, so the region is still there to be copied
  // into the one supplied.
  EXPECT_EQ(GetUpdateRgn(window, region, false), SIMPLEREGION);
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(paint.fErase);
  EXPECT_EQ(paint.rcPaint.left, 5);
  // BeginPaint has already emptied the update region, before EndPaint; the context keeps the clip
  // it took from it.
  EXPECT_FALSE(GetUpdateRect(window, nullptr, false));
  PatBlt(dc, 0, 0, 40, 30, BLACKNESS);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 5), CLR_INVALID) << "outside the update region";
  EndPaint(window, &paint);
  DeleteObject(region);
  DestroyWindow(window);
}

// Shared by both callbacks below and by the tests that use them, so each of those tests clears it
// first.
std::vector<std::string> events;

void Record(HWND, unsigned, uintptr_t id, uint32_t time) {
  events.push_back(std::to_string(id) + "@" + std::to_string(time));
}

// The data pointer is the last argument of CreateWindow and must be a C string here, as it labels
// the event: "w275:50" is window w, WM_TIMER (275), timer 50.
intptr_t Receive(HWND, unsigned message, uintptr_t wParam, intptr_t, void* data) {
  events.push_back(std::string(static_cast<const char*>(data)) + std::to_string(message) + ":" +
                   std::to_string(wParam));
  return 0;
}

TEST(Windows, TimersRunOnlyWhenPumpedInTheOrderTheyFallDue) {
  events.clear();
  const HWND window = CreateWindow(nullptr, &kPlace, 0, Receive, const_cast<char*>("w"));
  const uint32_t start = GetTickCount();
  ASSERT_EQ(SetTimer(window, 50, 175, nullptr), 50u);
  ASSERT_EQ(SetTimer(window, 51, 75, Record), 51u);
  EXPECT_EQ(PumpTimers(start + 10), 0);
  // The timer set second falls due first, at about 75 against 175, so the order must come from due
  // times. Time is passed in, so nothing waits, and the 25 to spare absorbs clock ticks between
  // reading the start and setting the timers. One timer calls Record; the other, without a
  // callback, sends its window a message.
  EXPECT_EQ(PumpTimers(start + 200), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"51@" + std::to_string(start + 200), "w275:50"}));
  // Setting an id again replaces the timer; killing it stops it.
  SetTimer(window, 51, 1000, Record);
  EXPECT_EQ(PumpTimers(start + 300), 0);
  EXPECT_TRUE(KillTimer(window, 51));
  EXPECT_FALSE(KillTimer(window, 51));
  // Timer 50 has missed many periods of 175 by now, yet it runs once per pump instead of catching
  // up.
  EXPECT_EQ(PumpTimers(start + 5000), 1);
  // Without a window the id passed is not used; the returned one is needed to kill the timer,
  // which no window takes with it.
  const uintptr_t own = SetTimer(nullptr, 0, 10, Record);
  EXPECT_NE(own, 0u);
  DestroyWindow(window);
  EXPECT_EQ(PumpTimers(start + 20000), 1) << "a window's timers go with it";
  KillTimer(nullptr, own);
  EXPECT_EQ(SetTimer(window, 1, 10, Record), 0u);
}

TEST(Windows, UpdateWindowSendsPaintOnlyWhenSomethingIsInvalid) {
  events.clear();
  const HWND window = CreateWindow(nullptr, &kPlace, 0, Receive, const_cast<char*>("p"));
  UpdateWindow(window);
  // Receive does not paint, so the window is still invalid after the first message. Validating by
  // hand is what keeps the second UpdateWindow silent.
  ValidateRect(window, nullptr);
  UpdateWindow(window);
  EXPECT_EQ(events, std::vector<std::string>{"p15:0"});
  DestroyWindow(window);
}

TEST(Windows, CaptureFollowsTheLastWindowAndEndsWithIt) {
  const HWND first = CreateWindow(nullptr, &kPlace, 0, nullptr, nullptr);
  const HWND second = CreateWindow(first, &kPlace, 0, nullptr, nullptr);
  EXPECT_EQ(SetCapture(first), nullptr);
  EXPECT_EQ(SetCapture(second), first);
  EXPECT_EQ(GetCapture(), second);
  DestroyWindow(first);
  EXPECT_EQ(GetCapture(), nullptr) << "destroying a window destroys its children";
  EXPECT_FALSE(IsWindow(second));
  EXPECT_TRUE(ReleaseCapture());
}

TEST(Windows, ScrollDCMovesPixelsAndReportsWhatItUncovered) {
  const HWND window = CreateWindow(nullptr, &kPlace, 0, nullptr, nullptr);
  const HDC dc = GetDC(window);
  PatBlt(dc, 0, 0, 40, 30, WHITENESS);
  SetPixel(dc, 1, 1, RGB(255, 0, 0));
  const HRGN update = CreateRectRgn(0, 0, 0, 0);
  RECT uncovered{};
  const RECT scroll{0, 0, 20, 20};
  // Moving 3 to the right takes the red pixel from 1, 1 to 4, 1 and uncovers columns 0 to 2, so
  // the right edge, which is exclusive, is 3.
  ASSERT_TRUE(ScrollDC(dc, 3, 0, &scroll, &scroll, update, &uncovered));
  EXPECT_EQ(GetPixel(dc, 4, 1), RGB(255, 0, 0));
  EXPECT_EQ(uncovered.left, 0);
  EXPECT_EQ(uncovered.right, 3);
  EXPECT_TRUE(PtInRegion(update, 2, 10));
  EXPECT_FALSE(PtInRegion(update, 3, 10));
  const RECT fill{0, 0, 2, 2};
  // With this mix ordinary drawing leaves pixels as they are, so a change below proves that the
  // fill does not use it.
  SetROP2(dc, R2_NOP);
  FillRect(dc, &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0)) << "FillRect ignores the mix";
  InvertRect(dc, &fill);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
  DeleteObject(update);
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

// A window's rectangle is a RECT: a place outside 16-bit coordinates is refused and changes
// nothing, and scrolling by any amount uncovers at most the rectangle scrolled.
TEST(Windows, PlacesAndScrollsBeyondSixteenBitsEndCleanly) {
  const HWND window = CreateWindow(nullptr, &kPlace, 0, nullptr, nullptr);
  // The first sum fits in 32 bits but not in 16, the second overflows 32 bits, and the third ends
  // at 32768, one too far. The move after the loop covers the full range that is allowed: -32768 +
  // 65535 = 32767.
  for (const auto& [x, width] : {std::pair{-5, INT32_MAX}, {INT32_MAX, 10}, {32767, 1}})
    EXPECT_FALSE(MoveWindow(window, x, 0, width, 10, false)) << x << ", " << width;
  EXPECT_TRUE(MoveWindow(window, -32768, 0, 65535, 10, false));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, -32768);
  EXPECT_EQ(rect.right, 32767);
  EXPECT_TRUE(MoveWindow(window, 10, 20, 40, 30, false));
  const HDC dc = GetDC(window);
  const RECT scroll{0, 0, 20, 20};
  RECT uncovered{};
  // Adding either shift to an edge can overflow, and INT32_MIN has no positive counterpart, so it
  // cannot simply be negated.
  for (const int shift : {INT32_MAX, INT32_MIN})
    EXPECT_TRUE(ScrollDC(dc, shift, shift, &scroll, &scroll, nullptr, &uncovered)) << shift;
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

}  // namespace
}  // namespace crv
