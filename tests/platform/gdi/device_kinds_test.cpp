// What each kind of context answers about itself, its escapes and its print job.
#include <gtest/gtest.h>

#include <cstring>

#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "platform/gdi/printer_driver.h"
#include "support/platform/canvas.h"

namespace crv {
namespace {

TEST(DeviceKinds, TheDisplayAnswersAsTheScreen) {
  const HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  const struct {
    int index;
    int value;
  } cases[] = {{TECHNOLOGY, DT_RASDISPLAY},
               {LOGPIXELSX, 96},
               {LOGPIXELSY, 96},
               {HORZRES, 1024},
               {VERTRES, 768},
               {BITSPIXEL, 24},
               {PLANES, 1},
               {NUMCOLORS, -1},
               {ASPECTX, 36},
               {ASPECTY, 36},
               {SIZEPALETTE, 0},
               {DRIVERVERSION, 0x300}};
  for (const auto& [index, value] : cases) EXPECT_EQ(GetDeviceCaps(display, index), value) << index;
  const int raster = GetDeviceCaps(display, RASTERCAPS);
  EXPECT_TRUE(raster & RC_BITBLT);
  EXPECT_TRUE(raster & RC_DIBTODEV);
  EXPECT_FALSE(raster & RC_PALETTE);
  // Every display context shares the screen's record, a surface too.
  Canvas canvas(10, 10);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), HORZRES), 1024);
  // The screen's pixels are real: what is set is read back.
  EXPECT_EQ(SetPixel(display, 2, 0, RGB(0, 0, 255)), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(display, 2, 0), RGB(0, 0, 255));
  const int16_t asked = GETTECHNOLOGY;
  // The 2 is the input's size in bytes: one int16_t holding the number of the escape asked about.
  EXPECT_EQ(Escape(display, QUERYESCSUPPORT, 2, &asked, nullptr), 0) << "displays have no escapes";
  DeleteDC(display);
}

TEST(DeviceKinds, APaletteScreenDithersItsColoursThroughTheSystemPalette) {
  // The screen's format outlives this test, so it is put back at the end for tests that expect
  // 1024 x 768 at 24 bits.
  ASSERT_TRUE(SetScreenFormat(640, 480, 8, 96));
  Canvas canvas(2, 1);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), NUMRESERVED), 20);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), BITSPIXEL), 8);
  // Only the twenty fixed colours exist until a palette is realised.
  EXPECT_EQ(GetNearestColor(canvas.dc(), RGB(250, 5, 5)), RGB(255, 0, 0));
  // The second entry equals the fixed red, so realising has one new colour to place.
  const HPALETTE palette = CreateTestPalette({{250, 5, 5, 0}, {255, 0, 0, 0}});
  SelectPalette(canvas.dc(), palette, false);
  EXPECT_EQ(RealizePalette(canvas.dc()), 1) << "red is there already";
  EXPECT_EQ(GetNearestColor(canvas.dc(), RGB(250, 5, 5)), RGB(250, 5, 5));
  PALETTEENTRY system[256];
  EXPECT_EQ(GetSystemPaletteEntries(canvas.dc(), 0, 256, system), 256);
  // The fixed colours take the first ten and last ten slots, so the new colour lands in slot 10,
  // the first free one.
  EXPECT_EQ(system[10].peRed, 250);
  // The default palette goes back in first, so that the test's own is no longer selected when it
  // is deleted.
  SelectPalette(canvas.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), false);
  DeleteObject(palette);
  ASSERT_TRUE(SetScreenFormat(1024, 768, 24, 96));
  EXPECT_FALSE(SetScreenFormat(1024, 768, 7, 96));
}

// A display context over a global block draws into the block, top row first, and keeps it
// locked while it lives; freeing the block under it leaves its pixels alive, not dangling.
TEST(DeviceKinds, AGlobalBlockSurfaceDrawsIntoTheBlock) {
  // A 4 x 4 surface at 4 bytes a pixel needs 64 bytes; this block is one byte short.
  const HGLOBAL small = GlobalAlloc(4 * 4 * 4 - 1);
  EXPECT_EQ(CreateGlobalSurfaceDC(small, 4, 4), nullptr);
  GlobalFree(small);
  EXPECT_EQ(CreateGlobalSurfaceDC(0, 4, 4), nullptr);
  const HGLOBAL block = GlobalAlloc(4 * 4 * 4);
  const HDC dc = CreateGlobalSurfaceDC(block, 4, 4);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 1, WHITENESS));
  const auto* pixels = static_cast<const uint32_t*>(GlobalLock(block));
  ASSERT_NE(pixels, nullptr);
  // The top byte is masked off because only 24 of the 32 bits carry colour.
  EXPECT_EQ(pixels[3] & 0xFFFFFF, 0xFFFFFFu);
  // Index 4 is the first pixel of the second row, still untouched; a bottom-up surface would have
  // put the white row at 12 to 15.
  EXPECT_EQ(pixels[4], 0u);
  // Gives back the test's own lock, so that the context's is the one that refuses the resize
  // below.
  GlobalUnlock(block);
  EXPECT_EQ(GlobalReAlloc(block, 8), 0) << "locked by the context";
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(GlobalReAlloc(block, 8), block);
  EXPECT_TRUE(GlobalFree(block));

  const HGLOBAL freed = GlobalAlloc(4 * 4 * 4);
  const HDC orphan = CreateGlobalSurfaceDC(freed, 4, 4);
  ASSERT_NE(orphan, nullptr);
  // Freeing succeeds even while the context holds its lock. The handle can no longer be locked
  // afterwards, but the context can still draw.
  EXPECT_TRUE(GlobalFree(freed));
  EXPECT_TRUE(PatBlt(orphan, 0, 0, 4, 4, BLACKNESS));
  EXPECT_EQ(GlobalLock(freed), nullptr);
  EXPECT_TRUE(DeleteDC(orphan));
}

TEST(DeviceKinds, MemoryContextsAnswerAsTheirParent) {
  const HDC printer = CreateDC("CRVRAST", "Printer", "LPT1:", nullptr);
  ASSERT_NE(printer, nullptr);
  const HDC memory = CreateCompatibleDC(printer);
  EXPECT_EQ(GetDeviceCaps(memory, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), 300);
  // Capabilities come from the printer, yet the object's type is still that of a memory context.
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(memory)), OBJ_MEMDC);
  DeleteDC(memory);
  DeleteDC(printer);
  EXPECT_EQ(CreateDC("NOSUCHDRIVER", "x", "y", nullptr), nullptr);
}

TEST(DeviceKinds, ThePrinterAnswersItsEscapes) {
  // Driver names match whatever their case: the test above asks for the same one in capitals.
  const HDC printer = CreateIC("crvrast", "Printer", "LPT1:", nullptr);
  EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_GT(GetDeviceCaps(printer, NUMCOLORS), 2);
  EXPECT_TRUE(GetDeviceCaps(printer, CURVECAPS) & CC_CHORD);
  for (const int escape :
       {QUERYESCSUPPORT, GETCOLORTABLE, GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETTECHNOLOGY}) {
    const int16_t asked = static_cast<int16_t>(escape);
    EXPECT_EQ(Escape(printer, QUERYESCSUPPORT, 2, &asked, nullptr), 1) << escape;
  }
  for (const int escape : {POSTSCRIPT_DATA, SET_POLY_MODE, EXT_DEVICE_CAPS}) {
    const int16_t asked = static_cast<int16_t>(escape);
    EXPECT_EQ(Escape(printer, QUERYESCSUPPORT, 2, &asked, nullptr), 0) << escape;
  }
  POINT size{};
  EXPECT_EQ(Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
  // 8.5 inches at 300 dots an inch.
  EXPECT_EQ(size.x, 2550);
  // The input is an index into the colour table, and entry 255 is white.
  const int16_t white = 255;
  COLORREF color = 0;
  EXPECT_EQ(Escape(printer, GETCOLORTABLE, 2, &white, &color), 1);
  EXPECT_EQ(color, RGB(255, 255, 255));
  char technology[80] = {};
  EXPECT_GT(Escape(printer, GETTECHNOLOGY, 0, nullptr, technology), 0);
  EXPECT_STRNE(technology, "PostScript");
  EXPECT_EQ(Escape(printer, QUERYESCSUPPORT, 1, technology, nullptr), 0) << "input too short";
  DeleteDC(printer);
}

// A plotter that keeps what happens to its job.
class Plotter final : public platform::PrinterDriver {
 public:
  // Static because the factory hands the driver over and the test never holds the object. Nothing
  // clears the log, so the exact text compared below holds for a single job in the process.
  static inline std::string log;
  static inline bool drawnPage = false;

  platform::DeviceCaps Caps() const override {
    platform::DeviceCaps caps;
    caps.technology = DT_PLOTTER;
    caps.horzRes = 40;
    caps.vertRes = 30;
    return caps;
  }
  // A driver that draws pixels is handed the page as a bitmap in EndPage.
  bool DrawsPixels() const override { return true; }
  bool SupportsEscape(int escape) const override { return escape == QUERYESCSUPPORT; }
  int Escape(platform::DeviceContext&, int, std::span<const uint8_t>, void*) override { return 0; }
  int StartDoc(platform::DeviceContext&, const DOCINFO& info) override {
    // The document name must not be null, since it is appended to a std::string.
    log += std::string("doc ") + info.lpszDocName + ";";
    return 1;
  }
  int StartPage(platform::DeviceContext&) override {
    log += "page;";
    return 1;
  }
  int EndPage(platform::DeviceContext&, const platform::Bitmap* page) override {
    drawnPage = page != nullptr;
    log += "end page;";
    return 1;
  }
  int EndDoc(platform::DeviceContext&) override {
    log += "end;";
    return 1;
  }
  int AbortDoc(platform::DeviceContext&) override {
    log += "abort;";
    return 1;
  }
};

TEST(DeviceKinds, APrintJobRunsThroughItsDriverAndEachPageStartsAfresh) {
  // Nothing here takes the registration back, and the factory ignores both of its strings.
  platform::RegisterPrinterDriver("PLOTTER", [](const std::string&, const std::string&) {
    return std::unique_ptr<platform::PrinterDriver>(new Plotter());
  });
  const HDC dc = CreateDC("plotter", "Plotter", "COM1:", nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_PLOTTER);
  const DOCINFO info{sizeof(DOCINFO), "Drawing", nullptr};
  ASSERT_GT(StartDoc(dc, &info), 0);
  // Set before the page starts, so that the OPAQUE read below shows StartPage resetting the
  // context's attributes.
  SetBkMode(dc, TRANSPARENT);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, BLACKNESS));
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_TRUE(Plotter::drawnPage);
  EXPECT_FALSE(Rectangle(dc, 0, 0, 4, 4)) << "no page, no pixels";
  // A false answer cancels the job: the next EndPage returns -2 and the driver gets AbortDoc in
  // place of its own EndPage, so the log ends in "page;abort;" with no second "end page;".
  SetAbortProc(dc, [](HDC, int) { return false; });
  StartPage(dc);
  EXPECT_EQ(EndPage(dc), -2);
  EXPECT_EQ(Plotter::log, "doc Drawing;page;end page;page;abort;");
  const HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_LT(StartDoc(display, &info), 0);
  DeleteDC(display);
  DeleteDC(dc);
}

}  // namespace
}  // namespace crv
