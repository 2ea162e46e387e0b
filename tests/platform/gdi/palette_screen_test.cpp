// A palette screen's system palette: realising in the foreground takes entries from whoever held
// them, in the background only free ones; animating an entry recolours the screen's pixels that
// show it.
#include <gtest/gtest.h>

#include <vector>

#include "crvrendr/gdi.h"

namespace crv {
namespace {

// LOGPALETTE already has room for one entry, so the buffer is one entry larger than needed and an
// empty list still gives a whole header. The caller owns the palette returned.
HPALETTE PaletteOf(const std::vector<PALETTEENTRY>& entries) {
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<uint16_t>(entries.size());
  std::copy(entries.begin(), entries.end(), logical->palPalEntry);
  return CreatePalette(logical);
}

// Selects each palette on the 8-bit screen, then puts the 24-bit one back.
class PaletteScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetScreenFormat(320, 240, 8, 96));
    display_ = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display_, nullptr);
  }
  // The default palette goes in first, so that none of the test's palettes is still selected when
  // it is deleted. The screen format is put back last, after the context is gone.
  void TearDown() override {
    SelectPalette(display_, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), false);
    DeleteDC(display_);
    for (const HPALETTE palette : palettes_) DeleteObject(palette);
    ASSERT_TRUE(SetScreenFormat(1024, 768, 24, 96));
  }
  // The fixture owns each palette it makes, so a test that stops at a failed assertion leaks none.
  HPALETTE Make(const std::vector<PALETTEENTRY>& entries) {
    palettes_.push_back(PaletteOf(entries));
    return palettes_.back();
  }

  HDC display_ = nullptr;
  std::vector<HPALETTE> palettes_;
};

// Looks for an exact colour and ignores the flags. Only the entries reported as filled are read,
// so a count of 0 gives false.
bool SystemHas(HDC dc, uint8_t red, uint8_t green, uint8_t blue) {
  PALETTEENTRY system[256];
  const int count = GetSystemPaletteEntries(dc, 0, 256, system);
  for (int i = 0; i < count; ++i)
    if (system[i].peRed == red && system[i].peGreen == green && system[i].peBlue == blue)
      return true;
  return false;
}

TEST_F(PaletteScreen, TheForegroundPaletteTakesEntriesThatTheBackgroundOneCannot) {
  // 236 colours fill every free entry.
  std::vector<PALETTEENTRY> many;
  // The colours differ in red alone, from 0 to 235, so no two can share an entry.
  for (int i = 0; i < 236; ++i) many.push_back({uint8_t(i), 7, 9, 0});
  SelectPalette(display_, Make(many), false);
  EXPECT_EQ(RealizePalette(display_), 236);
  EXPECT_EQ(RealizePalette(display_), 0) << "realised again, it keeps its entries";
  // Green is 200 here and 7 in the first palette, so none of these colours can borrow an entry
  // that it filled.
  const HPALETTE few = Make({{1, 200, 3, 0}, {4, 200, 6, 0}, {7, 200, 9, 0}});
  SelectPalette(display_, few, true);
  EXPECT_EQ(RealizePalette(display_), 0) << "no entry is free";
  EXPECT_FALSE(SystemHas(display_, 4, 200, 6));
  // The same palette again, now in the foreground: only its role has changed, and it gets its
  // three entries.
  SelectPalette(display_, few, false);
  EXPECT_EQ(RealizePalette(display_), 3);
  EXPECT_TRUE(SystemHas(display_, 1, 200, 3));
  EXPECT_TRUE(SystemHas(display_, 7, 200, 9));
}

TEST_F(PaletteScreen, AnimatingAnEntryRecoloursThePixelsThatShowIt) {
  const HPALETTE palette = Make({{10, 200, 30, PC_RESERVED}, {90, 90, 200, 0}});
  SelectPalette(display_, palette, false);
  ASSERT_EQ(RealizePalette(display_), 2);
  // Two squares, in columns 0 to 9 and 20 to 29, are painted by palette index, so each shows one
  // entry. The columns between them stay unpainted.
  for (const auto& [color, x] : {std::pair{PALETTEINDEX(0), 0}, {PALETTEINDEX(1), 20}}) {
    const HBRUSH brush = CreateSolidBrush(color);
    const HGDIOBJ previous = SelectObject(display_, brush);
    PatBlt(display_, x, 0, 10, 10, PATCOPY);
    SelectObject(display_, previous);
    DeleteObject(brush);
  }
  ASSERT_EQ(GetPixel(display_, 5, 5), RGB(10, 200, 30));
  // Both entries get a new colour, but only the first is marked PC_RESERVED in the palette, so
  // only its square may change.
  const PALETTEENTRY animated[] = {{250, 20, 40, PC_RESERVED}, {1, 1, 1, 0}};
  ASSERT_TRUE(AnimatePalette(palette, 0, 2, animated));
  EXPECT_EQ(GetPixel(display_, 5, 5), RGB(250, 20, 40));
  EXPECT_EQ(GetPixel(display_, 25, 5), RGB(90, 90, 200)) << "an entry not reserved stays";
  // Both pixels lie outside the squares, so comparing them needs no knowledge of the screen's
  // initial colour.
  EXPECT_EQ(GetPixel(display_, 15, 5), GetPixel(display_, 15, 20)) << "nothing else changes";
  // Another palette cannot share the animated entry's colour.
  const HPALETTE other = Make({{250, 20, 40, 0}});
  SelectPalette(display_, other, true);
  // A result of 1 means that the colour took a free entry of its own, although the animated entry
  // already shows the same one.
  EXPECT_EQ(RealizePalette(display_), 1);
}

}  // namespace
}  // namespace crv
