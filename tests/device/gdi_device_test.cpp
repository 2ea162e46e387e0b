#include "device/gdi_device.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/engine_settings.h"
#include "crvrendr/window.h"
#include "device/screen_state.h"
#include "device/sweeping_palette.h"
#include "support/device/call_log.h"
#include "support/device/described_attributes.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000;

// The screen as the engine's start-up records it: display contexts copy its capabilities.
class GdiDeviceTest : public ::testing::Test {
 protected:
  GdiDeviceTest() : saved_(Screen()) {
    Canvas screen(4, 4);
    ScreenState& s = Screen();
    (void)QueryDeviceCaps(screen.dc(), DT_RASDISPLAY, s.screenCaps, nullptr);
    s.blackPen = GetStockObject(BLACK_PEN);
    s.whiteBrush = GetStockObject(WHITE_BRUSH);
    s.systemFont = GetStockObject(SYSTEM_FONT);
    s.wideRegion = CreateRectRgn(0, 0, 32767, 32767);
  }
  ~GdiDeviceTest() override {
    DeleteObject(Screen().wideRegion);
    Screen() = saved_;
  }

  static size_t CountPixels(const Canvas& canvas, uint32_t pixel) {
    size_t n = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) n += canvas.At(x, y) == pixel;
    return n;
  }

 private:
  ScreenState saved_;
};

// A device on a context that logs the calls it receives.
struct LoggedDevice {
  LoggedDevice() { EXPECT_TRUE(device.AttachDC(dc)); }
  ~LoggedDevice() {
    (void)device.DetachDC();
    DeleteDC(dc);
  }
  CallLog log;
  HDC dc = CreateLoggingDC(log);
  CGdiDevice device;
};

// A device on a canvas, painting in black.
struct BlackCanvas {
  BlackCanvas(int width, int height) : canvas(width, height) {
    EXPECT_TRUE(device.AttachDC(canvas.dc()));
    device.fill = &black;
  }
  Canvas canvas;
  CGdiDevice device;
  const DescribedFill black = SolidFill(kBlackColor);
};

CElementList ListOf(std::initializer_list<CGraphicElement> elements) {
  CElementList list;
  for (const CGraphicElement& e : elements) EXPECT_TRUE(AppendElement(e, list));
  return list;
}

CPathList RectPath(const LongRect& r) {
  CPathList path = InitPathList(kPathCloseFirstFigure, 1);
  EXPECT_TRUE(
      AddElementToCurrentFigure(InitRectElement(GraphicElementKind::Rect, r), nullptr, path));
  return path;
}

TEST_F(GdiDeviceTest, FillRectIsInclusiveAndBitBltIsNot) {
  Canvas canvas(20, 20), source(20, 20);
  source.Fill(kBlack);
  CGdiDevice device, from;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  ASSERT_TRUE(from.AttachDC(source.dc()));
  EXPECT_EQ(device.caps.kind, DT_RASDISPLAY);
  EXPECT_EQ(MakeGdiDevice(nullptr), nullptr);
  // Without a fill, nothing that paints a pattern draws; inversions still do.
  EXPECT_FALSE(device.FillRect({0, 0, 9, 9}));
  EXPECT_FALSE(device.PatBlt({0, 0, 9, 9}, PATCOPY));
  EXPECT_EQ(CountPixels(canvas, kWhite), 400u);
  EXPECT_TRUE(device.PatBlt({0, 0, 0, 0}, DSTINVERT));
  EXPECT_EQ(canvas.At(0, 0), kBlack);
  canvas.Fill(kWhite);

  const DescribedFill red = SolidFill(kRedColor);
  device.fill = &red;
  EXPECT_TRUE(device.FillRect({0, 0, 9, 9}));
  EXPECT_EQ(CountPixels(canvas, kRed), 100u);
  canvas.Fill(kWhite);
  EXPECT_TRUE(device.BitBlt({0, 0, 9, 9}, SRCCOPY, &from, nullptr));
  EXPECT_EQ(CountPixels(canvas, kBlack), 81u);
}

// Nested clip paths paint only their intersection; resetting both frees the surface again.
TEST_F(GdiDeviceTest, NestedRegionClipsIntersectAndResetInTurn) {
  BlackCanvas b(30, 30);
  Canvas& canvas = b.canvas;
  CGdiDevice& device = b.device;
  ASSERT_TRUE(device.ClipToPath(RectPath({0, 0, 19, 19})));
  ASSERT_TRUE(device.ClipToPath(RectPath({10, 10, 29, 29})));
  EXPECT_EQ(device.savedClipCount(), 1u);
  EXPECT_TRUE(device.FillRect({0, 0, 29, 29}));
  canvas.Save("gdi-device-nested-clips");
  EXPECT_EQ(canvas.At(15, 15), kBlack);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  EXPECT_EQ(canvas.At(25, 25), kWhite);
  EXPECT_TRUE(device.ResetClip());
  EXPECT_TRUE(device.ResetClip());
  EXPECT_EQ(device.clipRegion(), nullptr);
  EXPECT_TRUE(device.FillRect({0, 0, 29, 29}));
  EXPECT_EQ(CountPixels(canvas, kBlack), 900u);

  Settings().forceXISClipping = 1;
  EXPECT_FALSE(device.ClipToPath(RectPath({0, 0, 9, 9})));
  Settings().forceXISClipping = 0;
  EXPECT_EQ(device.clipRegion(), nullptr);
}

// Whatever ends a clip (a reset, a lent region taken back, the device leaving its context)
// leaves the context with the clip it had before: its box and its painting say so at once.
TEST_F(GdiDeviceTest, AnEndedClipLeavesTheContextAsItWas) {
  constexpr LongRect kWhole{0, 0, 30, 30};
  BlackCanvas b(30, 30);
  CGdiDevice& device = b.device;
  EXPECT_EQ(device.GetClipBox(), kWhole);
  ASSERT_TRUE(device.ClipToPath(RectPath({0, 0, 19, 19})));
  ASSERT_TRUE(device.ClipToPath(RectPath({10, 10, 29, 29})));
  EXPECT_TRUE(device.FillRect({0, 0, 0, 0}));  // selects the clip into the context
  EXPECT_EQ(device.GetClipBox(), (LongRect{10, 10, 19, 19}));
  EXPECT_TRUE(device.ResetClip());
  EXPECT_EQ(device.GetClipBox(), (LongRect{0, 0, 19, 19}));
  EXPECT_TRUE(device.ResetClip());
  EXPECT_EQ(device.GetClipBox(), kWhole);

  HRGN lent = CreateRectRgn(0, 0, 5, 5);
  device.LendClipRegion(lent);
  EXPECT_TRUE(device.FillRect({0, 0, 0, 0}));
  device.LendClipRegion(nullptr);
  EXPECT_EQ(device.GetClipBox(), kWhole);
  DeleteObject(lent);

  // A device that leaves its context with a clip in force takes the clip along.
  ASSERT_TRUE(device.ClipToPath(RectPath({0, 0, 4, 4})));
  EXPECT_TRUE(device.FillRect({0, 0, 0, 0}));
  (void)device.DetachDC();
  CGdiDevice next;
  ASSERT_TRUE(next.AttachDC(b.canvas.dc()));
  EXPECT_EQ(next.GetClipBox(), kWhole);
  next.fill = &b.black;
  EXPECT_TRUE(next.FillRect({0, 0, 29, 29}));
  EXPECT_EQ(CountPixels(b.canvas, kBlack), 900u);
  (void)next.DetachDC();
}

// A clone owns a copy of the clip, and a lent region stays its lender's.
TEST_F(GdiDeviceTest, ClonesCopyTheClipAndLentRegionsAreNotDeleted) {
  Canvas canvas(10, 10);
  RefPtr<CGdiDevice> device(new CGdiDevice);
  ASSERT_TRUE(device->AttachDC(canvas.dc()));
  ASSERT_TRUE(device->ClipToPath(RectPath({0, 0, 4, 4})));
  RefPtr<COutputDevice> clone = device->Clone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->referenceCount(), 1u);
  auto* gdiClone = static_cast<CGdiDevice*>(clone.get());
  ASSERT_NE(gdiClone->clipRegion(), nullptr);
  EXPECT_NE(gdiClone->clipRegion(), device->clipRegion());
  EXPECT_TRUE(device->ResetClip());
  EXPECT_EQ(GetObjectType(gdiClone->clipRegion()), OBJ_REGION);
  const DescribedFill black = SolidFill(kBlackColor);
  clone->fill = &black;
  EXPECT_TRUE(clone->FillRect({0, 0, 9, 9}));
  EXPECT_EQ(canvas.At(2, 2), kBlack);
  EXPECT_EQ(canvas.At(7, 7), kWhite);

  HRGN lent = CreateRectRgn(0, 0, 3, 3);
  device->LendClipRegion(lent);
  EXPECT_TRUE(device->ResetClip());
  device.reset();
  EXPECT_EQ(GetObjectType(lent), OBJ_REGION);
  DeleteObject(lent);
}

TEST_F(GdiDeviceTest, NativeRectanglesGrowByOneAndShapesBeyondSixteenBitsAreClipped) {
  {
    LoggedDevice logged;
    CGdiDevice& device = logged.device;
    const CallLog& log = logged.log;
    const DescribedFill black = SolidFill(kBlackColor);
    device.fill = &black;
    CElementList rect = ListOf({InitRectElement(GraphicElementKind::Rect, {10, 10, 10, 20})});
    EXPECT_TRUE(device.DrawPolyPolygon(rect));
    ASSERT_EQ(log.Count(META_RECTANGLE), 1u);
    for (const LoggedCall& call : log.calls) {
      if (call.function == META_RECTANGLE) {
        EXPECT_EQ(call.words, (std::vector<uint16_t>{21, 12, 10, 10}));
      }
    }
    CElementList pie =
        ListOf({InitArcElement({0, 0, 20, 20}, {20, 10}, {10, 0}, true, false, true)});
    EXPECT_TRUE(device.DrawPolyPolygon(pie));
    EXPECT_EQ(log.Count(META_PIE), 1u);
  }

  Canvas canvas(20, 10);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  const DescribedFill black = SolidFill(kBlackColor);
  const DescribedLine none({.kind = LS_NONE});
  device.fill = &black;
  device.lineStyle = &none;
  CElementList huge =
      ListOf({InitRectElement(GraphicElementKind::Rect, {-100'000, 2, 100'000, 5})});
  EXPECT_TRUE(device.DrawPolyPolygon(huge));
  for (int x = 0; x < 20; ++x) EXPECT_EQ(canvas.At(x, 3), kBlack) << x;
  EXPECT_EQ(canvas.At(10, 8), kWhite);
}

// Vertices a million pixels away are clipped into GDI's range without moving the edges that
// cross the canvas: every pixel clear of an edge is painted exactly when it lies inside.
TEST_F(GdiDeviceTest, AHugeTriangleMatchesItsHalfPlanes) {
  BlackCanvas b(100, 100);
  Canvas& canvas = b.canvas;
  CGdiDevice& device = b.device;
  // The first edge is y = x + 30, the second x = 100 - 0.3 (130 - y); the third lies far away.
  const std::vector<LongPoint> triangle = {
      {-1'000'000, -999'970}, {100, 130}, {-299'900, -999'870}};
  EXPECT_TRUE(device.DrawPolyline(triangle, true));
  canvas.Save("gdi-device-huge-triangle");
  size_t checked = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      int positive = 0;
      bool clear = true;
      for (size_t i = 0; i < 3; ++i) {
        const LongPoint& a = triangle[i];
        const LongPoint& b = triangle[(i + 1) % 3];
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        // Signed distance of the pixel's centre from the edge.
        const double d = (dx * (y + 0.5 - a.y) - dy * (x + 0.5 - a.x)) / std::hypot(dx, dy);
        positive += d > 0;
        clear = clear && std::abs(d) > 1;
      }
      const bool inside = positive == 0 || positive == 3;
      if (!clear) continue;
      ++checked;
      EXPECT_EQ(canvas.At(x, y), inside ? kBlack : kWhite) << x << "," << y;
    }
  }
  EXPECT_GT(checked, 9000u);
  EXPECT_EQ(canvas.At(20, 20), kBlack);
  EXPECT_EQ(canvas.At(80, 20), kWhite);
  EXPECT_EQ(canvas.At(20, 80), kWhite);
}

// A figure whose every side crosses the 16-bit limit comes out of the clip with half as many
// points again: 30,000 become more than a poly-polygon's 16-bit count of a figure names, which
// would hand the figures after it points that are not theirs. The drawing fails instead.
TEST_F(GdiDeviceTest, AFigureTooLongForAPolyPolygonCountFailsTheDrawing) {
  std::vector<LongPoint> zigzag;
  for (int32_t i = 0; i < 30000; ++i) zigzag.push_back({i % 2 ? 100'000 : 0, i / 4});
  const std::vector<LongPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const struct {
    size_t points;
    bool drawn;
  } cases[] = {{10000, true}, {30000, false}};
  for (const auto& [points, drawn] : cases) {
    LoggedDevice logged;
    const DescribedFill black = SolidFill(kBlackColor);
    logged.device.fill = &black;
    const std::span<const LongPoint> figure(zigzag.data(), points);
    CElementList list =
        ListOf({InitPointElement(GraphicElementKind::Polyline, figure, true, 0, 0),
                InitPointElement(GraphicElementKind::Polyline, square, true, 0, 0)});
    EXPECT_EQ(logged.device.DrawPolyPolygon(list), drawn) << points;
    EXPECT_EQ(logged.log.Count(META_POLYPOLYGON), drawn ? 1u : 0u) << points;
  }
}

// Open figures stay open: a polyline is never drawn as a polygon, and a list of open figures
// gets no closing edges.
TEST_F(GdiDeviceTest, OpenFiguresGetNoClosingEdge) {
  {
    LoggedDevice logged;
    CGdiDevice& device = logged.device;
    const CallLog& log = logged.log;
    const std::vector<LongPoint> v = {{0, 0}, {5, 9}, {9, 0}};
    EXPECT_TRUE(device.DrawPolyline(v, false));
    EXPECT_EQ(log.Count(META_POLYLINE), 1u);
    EXPECT_EQ(log.Count(META_POLYGON), 0u);
    const DescribedFill black = SolidFill(kBlackColor);
    device.fill = &black;
    EXPECT_TRUE(device.DrawPolyline(v, true));
    EXPECT_EQ(log.Count(META_POLYGON), 1u);
  }

  Canvas canvas(20, 20);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  const DescribedLine pen = CosmeticPen(kBlackColor);
  device.lineStyle = &pen;
  const std::vector<LongPoint> a = {{2, 2}, {2, 17}, {8, 17}}, b = {{12, 17}, {17, 17}, {17, 2}};
  CElementList list = ListOf({InitPointElement(GraphicElementKind::Polyline, a, false, 0, 0),
                              InitPointElement(GraphicElementKind::Polyline, b, false, 0, 0)});
  EXPECT_TRUE(device.DrawPolyPolygon(list));
  canvas.Save("gdi-device-open-figures");
  EXPECT_EQ(canvas.At(2, 10), kBlack);
  EXPECT_EQ(canvas.At(17, 10), kBlack);
  // Where the closing edges of either figure would run.
  EXPECT_EQ(canvas.At(5, 9), kWhite);
  EXPECT_EQ(canvas.At(14, 9), kWhite);

  // Closed figures of a list do get theirs, though their points do not come back to the start.
  canvas.Fill(kWhite);
  CElementList closed = ListOf({InitPointElement(GraphicElementKind::Polyline, a, true, 0, 0),
                                InitPointElement(GraphicElementKind::Polyline, b, true, 0, 0)});
  EXPECT_TRUE(device.DrawPolyPolygon(closed));
  EXPECT_EQ(canvas.At(5, 9), kBlack);
  EXPECT_EQ(canvas.At(15, 9), kBlack);
}

// A clipped outline's piece one pixel long comes as an open line whose points fall together: it
// is recorded as a line from that pixel to the next, whose last pixel GDI leaves off, not
// dropped. A closed one stays unrecorded.
TEST_F(GdiDeviceTest, AnOpenLineOnOnePointIsRecordedAsThatPoint) {
  LoggedDevice logged;
  const std::vector<LongPoint> dot = {{7, 3}, {7, 3}}, dots = {{7, 3}, {7, 3}, {7, 3}};
  for (const auto& points : {dot, dots}) {
    logged.log.Clear();
    EXPECT_TRUE(logged.device.DrawPolyline(points, false));
    ASSERT_EQ(logged.log.Count(META_POLYLINE), 1u);
    for (const LoggedCall& call : logged.log.calls) {
      // The count, then x and y of each point.
      if (call.function == META_POLYLINE) {
        EXPECT_EQ(call.words, (std::vector<uint16_t>{2, 7, 3, 8, 3}));
      }
    }
  }
  logged.log.Clear();
  EXPECT_TRUE(logged.device.DrawPolyline(dots, true));
  EXPECT_EQ(logged.log.Count(META_POLYLINE) + logged.log.Count(META_POLYGON), 0u);

  // On a canvas the pen sets the pixel.
  BlackCanvas painted(10, 10);
  const DescribedLine pen = CosmeticPen(kBlackColor);
  painted.device.lineStyle = &pen;
  EXPECT_TRUE(painted.device.DrawPolyline(dot, false));
  EXPECT_EQ(painted.canvas.At(7, 3), kBlack);
  EXPECT_EQ(CountPixels(painted.canvas, kBlack), 1u);
}

// A dashed pen over an opaque hatch is drawn apart: the fill with the null pen, then the outline
// with the hollow brush on a transparent background.
TEST_F(GdiDeviceTest, AHatchWithADashedOutlineDrawsInTwoPasses) {
  {
    LoggedDevice logged;
    CGdiDevice& device = logged.device;
    const CallLog& log = logged.log;
    const DescribedFill hatch({.type = FT_HATCH,
                               .color = kBlackColor,
                               .backColor = kWhiteColor,
                               .commonHatchStyle = HS_CROSS});
    const DescribedLine dotted = CosmeticPen(kRedColor, PS_DOT);
    device.fill = &hatch;
    device.lineStyle = &dotted;
    const std::vector<LongPoint> square = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};
    CElementList list =
        ListOf({InitPointElement(GraphicElementKind::Polyline, square, true, 0, 0)});
    EXPECT_TRUE(device.DrawPolyPolygon(list));
    EXPECT_EQ(log.Count(META_POLYGON), 2u);
    ASSERT_TRUE(device.state()->brush && device.state()->pen);
    EXPECT_EQ(device.state()->brush->logical.lbStyle, BS_HOLLOW);
    EXPECT_EQ(device.state()->pen->lopnStyle, PS_DOT);
    EXPECT_EQ(device.state()->bkMode, TRANSPARENT);
  }
}

TEST_F(GdiDeviceTest, SelectAttributesTellsWhatTheDeviceDrawsItself) {
  Canvas canvas(4, 4);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  const DescribedFill red = SolidFill(kRedColor);
  const DescribedFill none({.type = FT_NONE});
  const DescribedFill gradient({.type = FT_GRADIENT});
  const DescribedFill displayHatch(
      {.type = FT_HATCH, .commonHatchStyle = 2, .flags = kHatchAllowsDisplayHatch});
  const DescribedFill customHatch(
      {.type = FT_HATCH, .commonHatchStyle = 6, .flags = kHatchAllowsDisplayHatch});
  const DescribedLine redPen = CosmeticPen(kRedColor), blackPen = CosmeticPen(kBlackColor);
  const DescribedLine dashed = CosmeticPen(kRedColor, 5), noLine({.kind = LS_NONE});
  const DescribedLine geometric({.kind = LS_GEOMETRIC});
  const struct {
    const CFill* fill;
    const CLineStyle* line;
    bool combined;
    uint16_t answer;
  } cases[] = {
      {&red, &redPen, true, 3},          {&red, &blackPen, true, 0},
      {&red, &noLine, true, 3},          {&none, nullptr, true, 3},
      {&red, &dashed, true, 0},          {&red, &redPen, false, 3},
      {&gradient, &dashed, false, 0},    {&displayHatch, nullptr, false, 1},
      {&customHatch, &noLine, false, 2}, {nullptr, &geometric, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(device.SelectAttributes(c.fill, c.line, c.combined), c.answer);
}

// A metafile of a 10 by 10 black square, played into the right half of the canvas at double
// size, whatever state the device left in the context.
TEST_F(GdiDeviceTest, AMetafilePlaysIntoItsDestination) {
  HDC recording = CreateMetaFile(nullptr);
  SelectObject(recording, GetStockObject(BLACK_BRUSH));
  SelectObject(recording, GetStockObject(NULL_PEN));
  Rectangle(recording, 0, 0, 11, 11);
  HMETAFILE metafile = CloseMetaFile(recording);
  ASSERT_NE(metafile, nullptr);

  Canvas canvas(40, 20);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  device.rop2 = R2_XORPEN;
  const LongRect source{0, 0, 10, 10};
  EXPECT_TRUE(device.PlayMetafile(metafile, {20, 0, 40, 20}, &source));
  canvas.Save("gdi-device-metafile");
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  EXPECT_EQ(canvas.At(25, 5), kBlack);
  EXPECT_EQ(canvas.At(38, 18), kBlack);
  EXPECT_EQ(GetMapMode(canvas.dc()), MM_TEXT);
  DeleteMetaFile(metafile);
}

// On a display with the sweeping palette, colours off the palette are dithered: grey 100 becomes
// the greys 96 and 112 in the proportions of its thresholds, brushes and single pixels alike.
TEST_F(GdiDeviceTest, DisplaysWithTheSweepingPaletteDitherBrushesAndPixels) {
  Screen().sweepingPalette = CreateSweepingPalette(236);
  ASSERT_NE(Screen().sweepingPalette, nullptr);
  {
    Canvas canvas(16, 8);
    CGdiDevice device;
    ASSERT_TRUE(device.AttachDC(canvas.dc()));
    const DescribedFill grey = SolidFill(RgbRecord(100, 100, 100));
    device.fill = &grey;
    EXPECT_TRUE(device.FillRect({0, 0, 7, 7}));
    for (int y = 0; y < 8; ++y)
      for (int x = 8; x < 16; ++x) device.SetPixel({x, y}, RgbRecord(100, 100, 100));
    size_t light = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        const uint32_t pixel = canvas.At(x, y);
        EXPECT_TRUE(pixel == 0x606060 || pixel == 0x707070) << x << "," << y;
        light += pixel == 0x707070;
      }
    }
    // G(100) = 16 of the 64 thresholds take the upper grey, in each half.
    EXPECT_EQ(light, 32u);
    EXPECT_EQ(canvas.At(8, 0), 0x707070u);
    (void)device.DetachDC();
  }
  DeleteObject(Screen().sweepingPalette);
  Screen().sweepingPalette = nullptr;
}

// The image side's answer for the test's one image: a monochrome checkerboard bitmap.
HBITMAP gCheckerboard = nullptr;
int32_t gCheckerboardWidth = 8;
bool CheckerboardReader(const CImageRef&, ImageBrush& brush) {
  brush.kind = ImageBrush::Kind::Bitmap;
  brush.bitmap = gCheckerboard;
  brush.foreground = RGB(255, 0, 0);
  brush.background = RGB(255, 255, 255);
  brush.width = gCheckerboardWidth;
  brush.height = 8;
  return true;
}

// A bitmap fill paints with a copy of its image's pattern: the image keeps its bitmap however
// the brush cache turns over, and the same content is the same brush. The device offers to paint
// only a pattern that its brush shows whole: of 8 by 8 pixels, on a device of 96 pixels an inch
// or in a metafile.
TEST_F(GdiDeviceTest, BitmapFillsPaintWithACopyOfTheirPattern) {
  const uint8_t rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  gCheckerboard = CreateBitmap(8, 8, 1, 1, rows);
  SetImageBrushReader(CheckerboardReader);
  static const int imageToken = 0;
  const auto* image = reinterpret_cast<const CImageRef*>(&imageToken);
  const DescribedFill pattern(
      {.type = FT_BITMAP, .flags = kBitmapFillNativePattern, .image = image});
  Canvas canvas(8, 8);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  EXPECT_EQ(device.SelectAttributes(&pattern, nullptr, false), kDeviceDrawsFill);
  const DescribedFill tiles({.type = FT_BITMAP, .flags = 0, .image = image});
  EXPECT_EQ(device.SelectAttributes(&tiles, nullptr, false), 0);
  gCheckerboardWidth = 16;
  EXPECT_EQ(device.SelectAttributes(&pattern, nullptr, false), 0);
  gCheckerboardWidth = 8;
  device.caps.pixelsPerInchX = device.caps.pixelsPerInchY = 300;
  EXPECT_EQ(device.SelectAttributes(&pattern, nullptr, false), 0);
  // A metafile's brush is laid in the pixels of the device that plays it, whatever its own.
  const int16_t kind = device.caps.kind;
  device.caps.kind = DT_METAFILE;
  EXPECT_EQ(device.SelectAttributes(&pattern, nullptr, false), kDeviceDrawsFill);
  gCheckerboardWidth = 16;
  EXPECT_EQ(device.SelectAttributes(&pattern, nullptr, false), 0);
  gCheckerboardWidth = 8;
  device.caps.kind = kind;
  device.caps.pixelsPerInchX = device.caps.pixelsPerInchY = 96;
  device.fill = &pattern;
  EXPECT_TRUE(device.FillRect({0, 0, 7, 7}));
  EXPECT_EQ(CountPixels(canvas, kWhite), 32u);
  EXPECT_EQ(CountPixels(canvas, kRed), 32u);
  EXPECT_NE(canvas.At(0, 0), canvas.At(1, 0));
  EXPECT_TRUE(device.FillRect({0, 0, 7, 7}));
  EXPECT_EQ(device.state()->brushes.count, 1u);

  for (uint8_t c = 1; c <= kBrushCacheSize; ++c) {
    const DescribedFill solid = SolidFill(RgbRecord(c, c, c));
    device.fill = &solid;
    EXPECT_TRUE(device.FillRect({0, 0, 0, 0}));
  }
  EXPECT_EQ(GetObjectType(gCheckerboard), OBJ_BITMAP);
  (void)device.DetachDC();
  SetImageBrushReader(nullptr);
  DeleteObject(gCheckerboard);
}

TEST_F(GdiDeviceTest, RegionsFillUnderTheDevicesClip) {
  Canvas canvas(10, 10);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  HRGN clip = CreateRectRgn(0, 0, 5, 10);
  device.LendClipRegion(clip);
  EXPECT_EQ(device.GetClipBox(), (LongRect{0, 0, 5, 10}));
  HRGN region = CreateRectRgn(2, 2, 8, 8);
  EXPECT_TRUE(device.FillRegion(kRedColor, region));
  EXPECT_EQ(CountPixels(canvas, kRed), 18u);
  EXPECT_EQ(canvas.At(4, 7), kRed);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  device.LendClipRegion(nullptr);
  DeleteObject(region);
  DeleteObject(clip);

  CallLog log;
  HDC metafile = CreateLoggingDC(log);
  CGdiDevice recorder;
  ASSERT_TRUE(recorder.AttachDC(metafile));
  // A metafile shows what its 16-bit records can hold.
  EXPECT_EQ(recorder.GetClipBox(), (LongRect{-32768, -32768, 32767, 32767}));
  (void)recorder.DetachDC();
  DeleteDC(metafile);
}

// What the window still had to paint moves with the scroll and joins what the scroll uncovers.
TEST_F(GdiDeviceTest, ScrollingCarriesTheWindowsUpdateRectangle) {
  const RECT place{0, 0, 40, 40};
  HWND window = CreateWindow(nullptr, &place, 0, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ValidateRect(window, nullptr);
  const RECT pending{0, 0, 5, 5};
  InvalidateRect(window, &pending, false);
  HDC dc = GetDC(window);
  {
    CGdiDevice device;
    ASSERT_TRUE(device.AttachDC(dc));
    RECT update{};
    EXPECT_TRUE(device.ScrollDC(window, {10, 0}, {0, 0, 40, 40}, {0, 0, 40, 40}, nullptr, update));
    EXPECT_EQ(LongRectFromRect(update), (LongRect{0, 0, 15, 40}));
    (void)device.DetachDC();
  }
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

TEST_F(GdiDeviceTest, PixelsAreSetAndReadBack) {
  Canvas canvas(4, 4);
  CGdiDevice device;
  ASSERT_TRUE(device.AttachDC(canvas.dc()));
  device.SetPixel({1, 2}, kRedColor);
  device.SetPixel({100000, 2}, kRedColor);
  EXPECT_EQ(canvas.At(1, 2), kRed);
  EXPECT_EQ(CountPixels(canvas, kRed), 1u);
  EXPECT_TRUE(CompareColors(device.GetPixel({1, 2}), kRedColor));
  EXPECT_EQ(device.GetClipBox(), (LongRect{0, 0, 4, 4}));
}

}  // namespace
}  // namespace crv
