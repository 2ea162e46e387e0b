/*
 * Draws text on the screen through the public GDI calls and reads the pixels back to see where the
 * ink fell. Most tests build a Canvas, which whitens a corner of the screen and selects the font
 * under test, then choose a background mode, draw, and ask for the count and bounding box of the
 * pixels of one exact colour. Expected places come from the face's design units scaled to the em,
 * or from the extent that the same device context reports. Canvases share the one screen, so a
 * later one paints over what an earlier one drew.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "support/platform/logical_font.h"
#include "support/png_file.h"
#include "support/test_files.h"

namespace crv {
namespace {

using test::FieldsOf;
using test::Logical;

// A COLORREF keeps red in its lowest byte, so 0x0000FF is red, not blue.
constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF;

// The top left 240 by 80 pixels of the screen, white, with a font selected.
class Canvas {
 public:
  explicit Canvas(const LOGFONT& font) {
    dc_ = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    SelectObject(dc_, GetStockObject(NULL_PEN));
    // Rectangle leaves out its right and bottom edges, and with a null pen the fill ends one pixel
    // sooner still. The + 1 is what whitens column 239 and row 79.
    Rectangle(dc_, 0, 0, kWidth + 1, kHeight + 1);
    font_ = CreateFontIndirect(&font);
    SelectObject(dc_, font_);
  }
  ~Canvas() {
    // The device context goes first, because GDI does not delete a font that is still selected
    // into one.
    DeleteDC(dc_);
    DeleteObject(font_);
  }
  // A copy would hold the same two handles, and both destructors would delete them.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }

  struct Ink {
    size_t count = 0;
    // The box starts inside out, so the first matching pixel sets all four sides. Without a match,
    // right stays below left and count stays 0.
    int left = kWidth, top = kHeight, right = -1, bottom = -1;  // Inclusive.
  };
  // Only exact matches count. A blended edge pixel would be neither black nor white, which is why
  // the tests that add up two colours also show that no pixel is blended.
  Ink InkOf(COLORREF color) const {
    Ink ink;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (GetPixel(dc_, x, y) == color) {
          ++ink.count;
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  }
  void Save(const std::string& name) const {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF c = GetPixel(dc_, x, y);
        // Swaps red and blue, since the picture wants red in bits 16 to 23: kRed, 0x0000FF, is
        // stored as 0xFF0000. Green stays in place.
        pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
      }
    std::filesystem::create_directories(BuildPath("test-output"));
    EXPECT_TRUE(WritePng(BuildPath("test-output/" + name), pixels, kWidth, kHeight));
  }

  static constexpr int kWidth = 240, kHeight = 80;

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
};

TEST(DeviceText, FontObjectsDescribeTheirLogicalFont) {
  const LOGFONT asked = Logical({.face = "Courier New", .height = -30, .weight = FW_BOLD});
  const HFONT font = CreateFontIndirect(&asked);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetObjectType(font), OBJ_FONT);
  LOGFONT described{};
  EXPECT_EQ(GetObject(font, sizeof described, &described), static_cast<int>(sizeof described));
  EXPECT_EQ(FieldsOf(described), FieldsOf(asked));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
  LOGFONT system{};
  GetObject(GetStockObject(SYSTEM_FONT), sizeof system, &system);
  EXPECT_STREQ(system.lfFaceName, "System");
  EXPECT_EQ(system.lfHeight, 16);
}

TEST(DeviceText, TextStartsAtTheCellsTopLeftInTheTextColour) {
  // A negative height asks for an em of 40 pixels; the cell, ascent plus descent, is taller than
  // that.
  const Canvas canvas(Logical({.height = -40}));
  TEXTMETRIC metrics{};
  ASSERT_TRUE(GetTextMetrics(canvas.dc(), &metrics));
  EXPECT_EQ(metrics.tmAscent, 36);  // 905 / 1000 em
  char face[LF_FACESIZE];
  // The result is the length of the name without its terminator.
  EXPECT_EQ(GetTextFace(canvas.dc(), sizeof face, face), 5);
  EXPECT_STREQ(face, "Arial");
  SetBkMode(canvas.dc(), TRANSPARENT);
  ASSERT_TRUE(TextOut(canvas.dc(), 10, 10, "HEH", -1));
  canvas.Save("fonts-device-text.png");
  const Canvas::Ink ink = canvas.InkOf(kBlack);
  EXPECT_GT(ink.count, 500u);
  // Liberation Sans: the H starts 164 / 2048 em in and stands 1409 / 2048 em tall, on the
  // baseline an ascent below the cell's top.
  EXPECT_NEAR(ink.left, 10 + 3.2, 1);
  // The baseline is at 10 + 36 = 46 and the H is 1409 * 40 / 2048 = 27.5 pixels tall, so its top
  // is near 18.5.
  EXPECT_NEAR(ink.top, 10 + 36 - 27.5, 1);
  EXPECT_NEAR(ink.bottom, 10 + 36, 1);
  SIZEL extent{};
  ASSERT_TRUE(GetTextExtentPoint32(canvas.dc(), "HEH", -1, &extent));
  EXPECT_NEAR(ink.right, 10 + extent.cx - 3.2, 1);  // The H's right side bearing is its left.
  EXPECT_EQ(canvas.InkOf(kWhite).count + ink.count,
            static_cast<size_t>(Canvas::kWidth * Canvas::kHeight));
}

TEST(DeviceText, AnOpaqueBackgroundFillsTheCells) {
  const Canvas canvas(Logical({.height = -40}));
  SetBkMode(canvas.dc(), OPAQUE);
  SetBkColor(canvas.dc(), kRed);
  SetTextColor(canvas.dc(), kBlack);
  ASSERT_TRUE(TextOut(canvas.dc(), 10, 10, "Hi", -1));
  SIZEL extent{};
  ASSERT_TRUE(GetTextExtentPoint32(canvas.dc(), "Hi", -1, &extent));
  const Canvas::Ink red = canvas.InkOf(kRed);
  EXPECT_EQ(red.left, 10);
  EXPECT_EQ(red.top, 10);
  // The extent counts pixels while the box is inclusive, hence the - 1.
  EXPECT_EQ(red.right, 10 + extent.cx - 1);
  EXPECT_EQ(red.bottom, 10 + extent.cy - 1);
  // Each pixel of the cells is either background or ink. This also needs the glyphs to stay inside
  // their cells and their edges to be unblended.
  EXPECT_EQ(red.count + canvas.InkOf(kBlack).count, static_cast<size_t>(extent.cx * extent.cy));
}

TEST(DeviceText, ClippedTextStaysInItsRectangle) {
  const Canvas canvas(Logical({.height = -40}));
  SetBkMode(canvas.dc(), TRANSPARENT);
  // The text starts at 10, left of the box, and runs on past it, so both sides have to cut ink. A
  // RECT excludes its right edge, which makes 39 the last column.
  const RECT box{20, 0, 40, 80};
  ASSERT_TRUE(ExtTextOut(canvas.dc(), 10, 10, ETO_CLIPPED, &box, "MMMM", 4, nullptr));
  const Canvas::Ink ink = canvas.InkOf(kBlack);
  EXPECT_EQ(ink.left, 20);
  EXPECT_EQ(ink.right, 39);
}

TEST(DeviceText, UnderlinesRunUnderTheWholeTextAndTurnWithIt) {
  const Canvas canvas(Logical({.height = -30, .underline = true}));
  SetBkMode(canvas.dc(), TRANSPARENT);
  ASSERT_TRUE(TextOut(canvas.dc(), 10, 10, "a b", -1));
  SIZEL extent{};
  GetTextExtentPoint32(canvas.dc(), "a b", -1, &extent);
  // The bar is 150 / 2048 em thick, its top 67 / 2048 em under the baseline (27 below the top).
  for (int x = 10; x < 10 + extent.cx; ++x)
    EXPECT_EQ(GetPixel(canvas.dc(), x, 10 + 27 + 1), kBlack);
  canvas.Save("fonts-device-underline.png");

  // Escapement is in tenths of a degree, so 900 is a quarter turn anticlockwise. The text now runs
  // up the screen, so it starts at 70 to have room on a canvas 80 high.
  const Canvas turned(Logical({.height = -30, .escapement = 900, .underline = true}));
  SetBkMode(turned.dc(), TRANSPARENT);
  ASSERT_TRUE(TextOut(turned.dc(), 10, 70, "a b", -1));
  turned.Save("fonts-device-turned.png");
  const Canvas::Ink ink = turned.InkOf(kBlack);
  // Up from the reference point, and to its right by the cell's height.
  EXPECT_NEAR(ink.bottom, 70, 2);
  EXPECT_NEAR(ink.top, 70 - extent.cx, 2);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + 30 + 7);
}

// Sizes at the ends of the range, as a mapping that scales a stored size up can make them, are
// measured and drawn within range: the most negative width is the widest.
TEST(DeviceText, SizesAtTheEndsOfTheRangeStayInRange) {
  // INT32_MIN has no positive counterpart in 32 bits, so taking its absolute value needs special
  // care.
  for (const int32_t width : {INT32_MIN, INT32_MAX}) {
    Canvas canvas(Logical({.height = -20, .width = width}));
    TEXTMETRIC metrics{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &metrics)) << width;
    EXPECT_GT(metrics.tmAveCharWidth, 0) << width;
    EXPECT_TRUE(TextOut(canvas.dc(), 0, 0, "Hi", 2)) << width;
  }
}

}  // namespace
}  // namespace crv
