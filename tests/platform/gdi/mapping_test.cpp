// Logical units become device pixels by the mapping mode, the origins and the extents.
#include <gtest/gtest.h>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

POINT Map(HDC dc, int x, int y) {
  POINT point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  LPtoDP(dc, &point, 1);
  return point;
}

TEST(Mapping, ModesMapLogicalUnitsToPixels) {
  const struct {
    int mode;
    int windowX, windowY, viewportX, viewportY;
    POINT logical, device;
  } cases[] = {
      {MM_TEXT, 0, 0, 0, 0, {7, -3}, {7, -3}},
      // 2 logical units a pixel across, 4 down, rounded to the nearest.
      {MM_ANISOTROPIC, 200, 400, 100, 100, {5, 6}, {3, 2}},
      {MM_ANISOTROPIC, 100, 100, -50, 100, {10, 10}, {-5, 10}},
      // Isotropic keeps units square: the smaller scale wins.
      {MM_ISOTROPIC, 100, 100, 400, 100, {10, 10}, {10, 10}},
      // A tenth of a millimetre at 96 pixels an inch, y upwards.
      {MM_LOMETRIC, 0, 0, 0, 0, {254, 254}, {96, -96}},
      {MM_TWIPS, 0, 0, 0, 0, {1440, -720}, {96, 48}},
  };
  for (const auto& c : cases) {
    Canvas canvas(1, 1);
    SetMapMode(canvas.dc(), c.mode);
    if (c.windowX) {
      SetWindowExtEx(canvas.dc(), c.windowX, c.windowY, nullptr);
      SetViewportExtEx(canvas.dc(), c.viewportX, c.viewportY, nullptr);
    }
    const POINT device = Map(canvas.dc(), c.logical.x, c.logical.y);
    EXPECT_EQ(device.x, c.device.x) << "mode " << c.mode;
    EXPECT_EQ(device.y, c.device.y) << "mode " << c.mode;
    POINT back = device;
    DPtoLP(canvas.dc(), &back, 1);
    if (c.mode == MM_TEXT || c.mode == MM_LOMETRIC) {
      EXPECT_EQ(back.x, c.logical.x);
    }
  }
}

TEST(Mapping, OriginsShiftAndExtentsChangeOnlyInScalableModes) {
  Canvas canvas(1, 1);
  SetWindowOrgEx(canvas.dc(), 100, 100, nullptr);
  SetViewportOrgEx(canvas.dc(), 10, 20, nullptr);
  EXPECT_EQ(Map(canvas.dc(), 100, 100).x, 10);
  EXPECT_TRUE(SetWindowExtEx(canvas.dc(), 5, 5, nullptr));
  SIZE extent{};
  GetWindowExtEx(canvas.dc(), &extent);
  EXPECT_EQ(extent.cx, 1) << "MM_TEXT keeps its extents";
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(canvas.dc(), 10, 10, nullptr);
  SetViewportExtEx(canvas.dc(), 20, 20, nullptr);
  ScaleViewportExtEx(canvas.dc(), 1, 2, 3, 2, nullptr);
  EXPECT_EQ(Map(canvas.dc(), 110, 110).y, 20 + 30);
  OffsetWindowOrgEx(canvas.dc(), -10, 0, nullptr);
  EXPECT_EQ(Map(canvas.dc(), 100, 100).x, 20);
  EXPECT_FALSE(SetWindowExtEx(canvas.dc(), 0, 5, nullptr));
  EXPECT_EQ(SetMapMode(canvas.dc(), 9), 0);
}

TEST(Mapping, ShapesAndPenWidthsFollowTheMapping) {
  Canvas canvas(8, 8);
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(canvas.dc(), 1, 1, nullptr);
  SetViewportExtEx(canvas.dc(), 2, 2, nullptr);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  // 1..3 logical is 2..6 device, less the null pen's column and row.
  Rectangle(canvas.dc(), 1, 1, 3, 3);
  EXPECT_EQ(canvas.Picture(), Rows({"........", "........", "..###...", "..###...", "..###...",
                                    "........", "........", "........"}));
}

}  // namespace
}  // namespace crv
