// One scene drawn through a rendering context twice: on a surface through the GDI device, and
// into an EPS file through the PostScript device. Ghostscript's rendering of the file at the
// surface's resolution must show the surface's picture away from edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "device/postscript/ps_device.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "support/library/library_fixture.h"
#include "support/picture_difference.h"
#include "support/png_file.h"

namespace crv {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int32_t kInch = WORLD_UNITS_PER_INCH;

// World units of a surface pixel at the screen's 96 pixels per inch.
constexpr int32_t Px(int32_t pixels) { return pixels * kInch / 96; }
// Each edge is converted by itself, so boxes that share a pixel edge share the same world
// coordinate.
constexpr LongRect Box(int32_t l, int32_t t, int32_t r, int32_t b) {
  return {Px(l), Px(t), Px(r), Px(b)};
}

// The ASSERTs in here return from this function only; a caller goes on to its next statement after
// a failure.
void DrawScene(CRenderContext& c) {
  const CSolidFill red(RgbRecord(220, 30, 30)), green(RgbRecord(20, 160, 60), kFillRuleWinding);
  const CSolidFill blue(RgbRecord(30, 60, 220)), yellow(RgbRecord(255, 220, 0));
  const CNullLineStyle none;
  const CDashedLineStyle pen(kBlackColor);
  CGeometricLineStyle wide;
  // Both widths are equal, 12 pixels or an eighth of an inch.
  wide.widths[0] = wide.widths[1] = Px(12);
  wide.fill = std::make_unique<CSolidFill>(RgbRecord(30, 60, 220));
  wide.flags = 1;  // flat caps, round joins
  CGeometricLineStyle dashed;
  // The source comes first; after the copy the two styles differ only in the dash style set next.
  CopyFrom(wide, dashed);
  dashed.dashStyle = 2;
  CHatchFill hatch(4);
  (void)hatch.SetColor(kBlackColor);

  c.SetLineStyle(false, &none);
  c.SetFill(false, &red);
  (void)c.DrawRectangle(Box(20, 20, 180, 140));
  c.SetFill(false, &blue);
  (void)c.DrawEllipse(Box(220, 20, 380, 140));
  c.SetFill(false, &yellow);
  c.SetLineStyle(false, &wide);
  (void)c.DrawRoundRect(Box(420, 30, 580, 130), Px(40), Px(30));
  c.SetLineStyle(false, &none);
  // The arc's box holds a circle of radius 80 about (700, 100), and the two points lie on it:
  // (780, 100) at the right and (700, 20) at the top.
  c.SetFill(false, &red);
  (void)c.DrawArc(Box(620, 20, 780, 180), {Px(780), Px(100)}, {Px(700), Px(20)}, true, false, true);
  // The same star with both fill rules: the even-odd one has a hole.
  const LongPoint star[] = {{Px(100), Px(180)},
                            {Px(150), Px(330)},
                            {Px(20), Px(230)},
                            {Px(180), Px(230)},
                            {Px(50), Px(330)}};
  (void)c.DrawPolyline(star, true);
  c.SetFill(false, &green);
  // The star spans 20 to 180 across, so the copy moved by 200 pixels stands clear of it. Its
  // middle is wound twice in the same direction, which the winding rule fills.
  std::vector<LongPoint> moved(std::begin(star), std::end(star));
  for (LongPoint& p : moved) p.x += Px(200);
  (void)c.DrawPolyline(moved, true);
  c.SetFill(false, &blue);
  const LongPoint curve[] = {
      {Px(420), Px(330)}, {Px(440), Px(160)}, {Px(560), Px(160)}, {Px(580), Px(330)}};
  (void)c.DrawBezier(curve, true, kCubicSegmentPoints);
  c.SetFill(false, &hatch);
  c.SetLineStyle(false, &pen);
  (void)c.DrawRectangle(Box(620, 200, 780, 340));
  // A dashed wide line.
  c.SetFill(false, Defaults().noFill);
  c.SetLineStyle(false, &dashed);
  const LongPoint line[] = {{Px(20), Px(390)}, {Px(780), Px(390)}};
  (void)c.DrawPolyline(line, false);
  // A rectangle inside two nested clips: an ellipse, then a band across it.
  c.SetLineStyle(false, &none);
  // What is drawn between StartPath and FinishPath becomes a clip instead of ink. The null line
  // style set above keeps an outline out of it.
  ASSERT_NE(c.StartPath(kPathAlwaysSet | kPathPaintInterior, 1), 0);
  (void)c.DrawEllipse(Box(100, 420, 700, 590));
  ASSERT_TRUE(c.FinishPath(false));
  ASSERT_NE(c.StartPath(kPathAlwaysSet | kPathPaintInterior, 1), 0);
  (void)c.DrawRectangle(Box(0, 460, 800, 550));
  ASSERT_TRUE(c.FinishPath(false));
  // The rectangle covers the full width from 400 to 600, but only the ellipse's slice between 460
  // and 550 may show. The two resets after it undo one clip each.
  c.SetFill(false, &green);
  (void)c.DrawRectangle(Box(0, 400, 800, 600));
  (void)c.ResetClip();
  (void)c.ResetClip();
  // The context outlives the local fills and pens of this function, so the defaults go back in
  // before those are destroyed.
  c.SetFill(false, Defaults().noFill);
  c.SetLineStyle(false, Defaults().noLine);
}

TEST_F(LibraryTest, ASceneInEpsShowsWhatTheSurfaceShows) {
  std::vector<uint32_t> surface(size_t(kWidth) * kHeight, 0x00FFFFFF);
  HDC dc = CreateSurfaceDC(surface.data(), kWidth, kHeight, size_t(kWidth) * 4);
  {
    // The inner scope destroys the context before its device context is deleted.
    CRenderContext context(dc);
    ASSERT_TRUE(context.SetUnitsPerInch(kInch, false));
    // Px assumes 96 pixels per inch; at any other resolution the scene would miss the pixel
    // positions it is written in.
    ASSERT_EQ(context.device->caps.pixelsPerInchX, 96);
    DrawScene(context);
  }
  DeleteDC(dc);

  const TemporaryFolder folder;
  const std::string eps = folder / "scene.eps";
  RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
  // The file gets the surface's 96 per inch and 800 by 600 size, and Ghostscript renders with the
  // same values, so both pictures can be compared without an offset.
  device->OpenEpsFile(eps.c_str(), 0, kEpsNoHeader, nullptr, 96, {0, 0, kWidth, kHeight});
  {
    CRenderContext context;
    context.Init(kPostScriptDeviceType);
    ASSERT_TRUE(context.AttachDevice(device));
    ASSERT_TRUE(context.SetUnitsPerInch(kInch, false));
    ASSERT_TRUE(device->StartDoc("scene", nullptr));
    ASSERT_TRUE(device->StartPage());
    DrawScene(context);
    ASSERT_TRUE(device->EndPage());
  }
  // The file is read back only once the document has ended and the context is gone.
  ASSERT_TRUE(device->EndDoc());
  const Bytes bytes = ReadWholeFile(eps);
  const std::string program = folder / "scene.ps";
  // Ghostscript writes a page out on showpage, so one is appended to the copy that it runs.
  WriteWholeFile(program, std::string(bytes.begin(), bytes.end()) + "\r\nshowpage\r\n");
  const std::string png = folder / "scene.png";
  const CommandResult run = RunCommand(
      "gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=png16m -r96 -g800x600 -sOutputFile=" + png + " " +
      program + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  // Errors are redirected into the output, so a message fails the test even when the exit status
  // is 0.
  EXPECT_EQ(run.output, "");
  const std::optional<Picture> printed = ReadPng(png);
  ASSERT_TRUE(printed);
  const PictureDifference difference =
      ComparePictures(*printed, surface, kWidth, kHeight, {.step = 2, .radius = 2});
  // A minimum sample count keeps the ratio below meaningful; with 60000 samples compared, at most
  // 299 may differ.
  EXPECT_GT(difference.compared, 50000);
  EXPECT_LT(difference.differing, difference.compared / 200)
      << difference.differing << " of " << difference.compared;
}

}  // namespace
}  // namespace crv
