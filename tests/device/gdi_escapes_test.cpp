// The GDI device on a printer with path escapes: clip paths and paths go to the driver as
// escapes, and curves as Bezier polylines between two poly-mode escapes.

#include <gtest/gtest.h>

#include "device/gdi_device.h"
#include "device/screen_state.h"
#include "paint/default_attributes.h"
#include "support/device/described_attributes.h"
#include "support/device/path_printer.h"

namespace crv {
namespace {

// Reduces the printer's log to its escape numbers, in the order they were sent.
std::vector<int> Escapes() {
  std::vector<int> escapes;
  for (const LoggedEscape& e : PathPrinterEscapes()) escapes.push_back(e.escape);
  return escapes;
}

// Reads an escape's input as 16-bit words. Copying the bytes avoids relying on their alignment,
// and an odd last byte would be dropped.
std::vector<int16_t> Words(const LoggedEscape& e) {
  std::vector<int16_t> words(e.input.size() / 2);
  std::memcpy(words.data(), e.input.data(), words.size() * 2);
  return words;
}

// A device in the middle of a page on the path printer. The destructor ends the page and the
// document, so a test that ends the page itself has to start another before it returns.
struct PrinterDevice {
  PrinterDevice() : dc(CreatePathPrinterDC()) {
    EXPECT_TRUE(device.AttachDC(dc));
    EXPECT_TRUE(device.StartDoc("escapes", nullptr));
    EXPECT_TRUE(device.StartPage());
    // Cleared last, so that tests see only the escapes they cause and not those of the document's
    // start.
    PathPrinterEscapes().clear();
  }
  ~PrinterDevice() {
    EXPECT_TRUE(device.EndPage());
    EXPECT_TRUE(device.EndDoc());
    (void)device.DetachDC();
    // The device has let go of the context by now, so it can be deleted.
    DeleteDC(dc);
  }
  HDC dc;
  CGdiDevice device;
};

TEST(GdiEscapes, AClipPathIsSavedDrawnAndMadeInclusive) {
  const DescribedLine pen = CosmeticPen(kBlackColor);
  const DescribedFill none({.type = FT_NONE});
  DefaultAttributes defaults;
  defaults.blackPen = &pen;
  defaults.noFill = &none;
  // The defaults point at locals of this test, which is why they are reset at its end, before pen
  // and none go out of scope.
  SetDefaults(defaults);
  PrinterDevice p;
  ASSERT_TRUE(p.device.caps.outputCaps & DCAPS_CLIPPATH);
  p.device.fillMode = WINDING;
  CPathList path = InitPathList(kPathCloseFirstFigure, 1);
  const std::vector<LongPoint> square = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
  ASSERT_TRUE(AddElementToCurrentFigure(
      InitPointElement(GraphicElementKind::Polyline, square, true, 0, 0), nullptr, path));
  EXPECT_TRUE(p.device.ClipToPath(path));
  // The outer path brackets the inner one that the figure itself opens, and the two clip escapes
  // enclose both.
  EXPECT_EQ(Escapes(), (std::vector<int>{CLIP_TO_PATH, BEGIN_PATH, BEGIN_PATH, END_PATH, END_PATH,
                                         CLIP_TO_PATH}));
  // The first word selects the clip action: 0 saves the current clip, 2 makes the path an
  // inclusive clip and 1, sent by ResetClip below, restores the saved one. The second word of the
  // closing escape carries the device's fill mode.
  EXPECT_EQ(Words(PathPrinterEscapes().front()), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(Words(PathPrinterEscapes().back()), (std::vector<int16_t>{2, WINDING}));
  // The path was drawn with the default pen and no fill, and both are still set on the device
  // afterwards.
  EXPECT_EQ(p.device.lineStyle, &pen);
  EXPECT_EQ(p.device.fill, &none);
  PathPrinterEscapes().clear();
  EXPECT_TRUE(p.device.ResetClip());
  ASSERT_EQ(PathPrinterEscapes().size(), 1u);
  EXPECT_EQ(Words(PathPrinterEscapes().front()), (std::vector<int16_t>{1, 0}));
  SetDefaults({});
}

TEST(GdiEscapes, CurvesGoOutAsBezierPolylinesWhenTheyFit) {
  PrinterDevice p;
  const DescribedLine pen = CosmeticPen(kBlackColor);
  p.device.lineStyle = &pen;
  // Set by hand, so that the Bezier route is open whatever the driver reported.
  p.device.caps.shapeCaps |= DCAPS_POLYBEZIER;
  const std::vector<LongPoint> curve = {{0, 0}, {10, 30}, {20, 30}, {30, 0}};
  CElementList list;
  ASSERT_TRUE(
      AppendElement(InitPointElement(GraphicElementKind::Bezier, curve, false, 3, 0), list));
  EXPECT_TRUE(p.device.DrawPolyPolygon(list));
  ASSERT_EQ(Escapes(), (std::vector<int>{SET_POLY_MODE, SET_POLY_MODE}));
  // Mode 2 makes the driver read polyline points as Bezier curves. Mode 1 then returns it to plain
  // polylines, without which later ones would be taken for curves.
  EXPECT_EQ(Words(PathPrinterEscapes()[0]), (std::vector<int16_t>{2}));
  EXPECT_EQ(Words(PathPrinterEscapes()[1]), (std::vector<int16_t>{1}));

  // Beyond 16 bits the curve is flattened and clipped instead.
  PathPrinterEscapes().clear();
  const std::vector<LongPoint> far = {{0, 0}, {100'000, 30}, {200'000, 30}, {300'000, 0}};
  CElementList wide;
  ASSERT_TRUE(AppendElement(InitPointElement(GraphicElementKind::Bezier, far, false, 3, 0), wide));
  EXPECT_TRUE(p.device.DrawPolyPolygon(wide));
  EXPECT_TRUE(PathPrinterEscapes().empty());

  // Printers reset their contexts for each page: the next page selects its pen anew.
  EXPECT_TRUE(p.device.state()->pen.has_value());
  EXPECT_TRUE(p.device.EndPage());
  EXPECT_TRUE(p.device.StartPage());
  EXPECT_FALSE(p.device.state()->pen.has_value());
}

}  // namespace
}  // namespace crv
