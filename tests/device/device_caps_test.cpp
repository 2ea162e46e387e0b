/*
 * Fills a DeviceCaps for a metafile, a display and a raster printer, and checks the driver tests
 * that decide about PostScript. A metafile has no context to ask, so the screen passed as the last
 * argument supplies its size. Some results depend on engine settings, which the tests replace for
 * their own scope.
 */
#include "device/device_caps.h"

#include <gtest/gtest.h>

#include <string>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "crvrendr/gdi.h"

namespace crv {
namespace {

TEST(DeviceCaps, AMetafileIsAsLargeAsTheScreenAtItsOwnResolution) {
  ASSERT_TRUE(SetScreenFormat(1024, 768, 24, 96));
  // At 96 dots per inch on the screen, 300 gives 1024 * 300 / 96 = 3200 pixels across and 768 *
  // 300 / 96 = 2400 down.
  const ScopedValue resolution(Settings().metafileResolution, 300);
  HDC screen = CreateCompatibleDC(nullptr);
  DeviceCaps caps;
  EXPECT_EQ(QueryDeviceCaps(nullptr, DT_METAFILE, caps, screen), 1);
  EXPECT_EQ(caps.widthPixels, 3200);
  EXPECT_EQ(caps.heightPixels, 2400);
  EXPECT_EQ(caps.widthMm, GetDeviceCaps(screen, HORZSIZE));
  EXPECT_EQ(caps.pixelsPerInchX, 300);
  EXPECT_EQ(caps.outputCaps, DCAPS_VECTOR | DCAPS_BITBLT);
  EXPECT_EQ(caps.textCaps,
            DCAPS_DEVICEMETRICS | DCAPS_TRUETYPETEXT | DCAPS_ATMTEXT | DCAPS_OTHERTEXT);

  Settings().metafileResolution = 3200;  // 34133 pixels across: too wide
  EXPECT_EQ(QueryDeviceCaps(nullptr, DT_METAFILE, caps, screen), 1);
  // The size falls back to 8 by 6 inches, which is 203 by 152 mm, and the pixels follow from it: 8
  // * 3200 = 25600 and 6 * 3200 = 19200.
  EXPECT_EQ(caps.widthMm, 203);
  EXPECT_EQ(caps.heightMm, 152);
  EXPECT_EQ(caps.widthPixels, 25600);
  EXPECT_EQ(caps.heightPixels, 19200);
  DeleteDC(screen);
}

TEST(DeviceCaps, TheDisplayDrawsEveryShapeAndNoPaths) {
  HDC screen = CreateCompatibleDC(nullptr);
  DeviceCaps caps;
  EXPECT_EQ(QueryDeviceCaps(screen, DT_RASDISPLAY, caps, screen), DT_RASDISPLAY);
  EXPECT_EQ(caps.shapeCaps,
            DCAPS_CHORD | DCAPS_ELLIPSE | DCAPS_POLYLINE | DCAPS_RECTANGLE | DCAPS_ROUNDRECT);
  // The mask looks at three bits only: raster must be set, paths and vector must be clear, and
  // other output bits may vary.
  EXPECT_EQ(caps.outputCaps & (DCAPS_RASTER | DCAPS_PATHS | DCAPS_VECTOR), DCAPS_RASTER);
  EXPECT_EQ(caps.postScript, 0);
  EXPECT_EQ(caps.extra, 0);
  DeleteDC(screen);
}

TEST(DeviceCaps, ARasterPrinterReportsItsPageAndIsNoPostScriptPrinter) {
  HDC dc = CreateDC("CRVRAST", "Raster", "LPT1:", nullptr);
  ASSERT_NE(dc, nullptr);
  DeviceCaps caps;
  EXPECT_EQ(QueryDeviceCaps(dc, DT_RASPRINTER, caps, nullptr), DT_RASPRINTER);
  EXPECT_EQ(caps.pixelsPerInchX, 300);
  // At 300 dots per inch the page is 8.5 by 11 inches, and the offset of 75 is a margin of a
  // quarter inch.
  EXPECT_EQ(caps.physicalPageWidth, 2550);
  EXPECT_EQ(caps.physicalPageHeight, 3300);
  EXPECT_EQ(caps.printingOffsetX, 75);
  EXPECT_EQ(caps.printingOffsetY, 75);
  EXPECT_EQ(caps.shapeCaps,
            DCAPS_CHORD | DCAPS_ELLIPSE | DCAPS_POLYLINE | DCAPS_RECTANGLE | DCAPS_ROUNDRECT);
  EXPECT_EQ(caps.outputCaps, DCAPS_RASTER | DCAPS_BITBLT);  // no path or line-join escapes
  EXPECT_EQ(caps.textCaps,
            DCAPS_DEVICEMETRICS | DCAPS_TRUETYPETEXT | DCAPS_ATMTEXT | DCAPS_OTHERTEXT);
  EXPECT_EQ(caps.postScript, 0);
  EXPECT_FALSE(IsPostScriptDriver(dc));
  EXPECT_FALSE(IsWpsDriver(dc));
  EXPECT_FALSE(IsPostScriptEligible(dc, "CRVRAST"));
  DeleteDC(dc);
}

TEST(DeviceCaps, ExcludedDriversMatchExactlyIgnoringCase) {
  // Entries are compared whole and are not trimmed, so a blank in the setting becomes part of the
  // driver name.
  const ScopedValue excluded(Settings().psExcludeDrivers,
                             std::vector<std::string>{"HPPCL", " PSCRIPT", "", "Other"});
  EXPECT_TRUE(IsExcludedDriver("hppcl"));
  EXPECT_TRUE(IsExcludedDriver("OTHER"));
  EXPECT_FALSE(IsExcludedDriver("PSCRIPT"));  // the entry has a leading space
  EXPECT_FALSE(IsExcludedDriver(""));
  // A null name is accepted and counts as not excluded.
  EXPECT_FALSE(IsExcludedDriver(nullptr));
}

}  // namespace
}  // namespace crv
