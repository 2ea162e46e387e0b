/*
 * Looks up spot colours through a module named CRVSPOTC, which may be absent. SpotColorLibrary()
 * tries to load it on first use and remembers the outcome until Release(), so each test sets the
 * state it needs: StandIn registers a small table of functions, and the tests without it start
 * from a release. The digit at the end of a function or model name picks the palette, 0 to 3.
 * Colours come back as packed 32-bit answers, which are then tinted, converted or named.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "color/spot_colors.h"
#include "crvrendr/system.h"

namespace crv {
namespace {

// A stand-in for the outside library: palette p has 3 colours; palette 3's names are numbers.
int16_t NumPals() { return 4; }
const char* PalName(int16_t palette) {
  static const char* names[] = {"Alpha", "Beta", "Gamma", "Numbers"};
  return palette >= 0 && palette < 4 ? names[palette] : "";
}
int16_t NumColors(int16_t) { return 3; }
int16_t PalColor(int16_t palette, int16_t form, uint32_t key, uint32_t* answer) {
  if (form == kSpotFormCmyk) *answer = 0x28140A00u + key * 10;  // C key*10, M 10, Y 20, K 40
  if (form == kSpotFormRgb) *answer = 0x00C89664u;              // 100, 150, 200
  // Palette 2 packs two 16-bit halves, 5 above 4, which come back as key and code. The other
  // palettes answer with a plain index, so identifier 7 gives 7 % 3 = 1.
  if (form == kSpotFormIdentifier) *answer = palette == 2 ? 0x00050004 : key % 3;
  return 1;
}
const char* ColorName(int16_t palette, int16_t, uint32_t key) {
  // The leading numbers rise with the index, which the search by number relies on to stop early.
  static const char* numbers[] = {"10 blue", "20", "35 red"};
  static const char* names[] = {"Sky", "Sand", "Moss"};
  return palette == 3 ? numbers[key % 3] : names[key % 3];
}

class StandIn {
 public:
  StandIn() {
    const ModuleEntry entries[] = {
        {"GetNumSpotPals", reinterpret_cast<FARPROC>(&NumPals)},
        {"GetSpotPalName", reinterpret_cast<FARPROC>(&PalName)},
        {"GetNumSpotPalColors", reinterpret_cast<FARPROC>(&NumColors)},
        {"GetSpotPalColor", reinterpret_cast<FARPROC>(&PalColor)},
        {"GetSpotPalColorName", reinterpret_cast<FARPROC>(&ColorName)},
    };
    RegisterModule("CRVSPOTC", entries, std::size(entries));
    // An earlier test may have left a failed load behind. Releasing after the registration makes
    // the next call load this table.
    SpotColorLibrary().Release();
  }
  ~StandIn() {
    // Released first, so that the library lets go of the functions before the module disappears.
    SpotColorLibrary().Release();
    RegisterModule("CRVSPOTC", nullptr, 0);
  }
};

// Packs the index low byte first, then the tint: index 258 becomes the bytes 2 and 1.
ColorRecord Spot(uint8_t model, int16_t index, uint8_t tint) {
  return {.model = model, .data = {uint8_t(index), uint8_t(index >> 8), tint, 0}};
}

TEST(SpotColors, WithoutTheLibraryEverySpotColourIsBlackAndNameless) {
  SpotColorLibrary().Release();
  // Starts at a value that neither fallback uses, so the checks below show that the failing call
  // still wrote its answer.
  uint32_t answer = 1;
  EXPECT_EQ(SpotColorLibrary().GetSpotPalColor(0, kSpotFormCmyk, 0, &answer), 0);
  EXPECT_EQ(answer, kSpotFallbackBlack);
  EXPECT_EQ(SpotColorLibrary().GetSpotPalColor(0, kSpotFormRgb, 0, &answer), 0);
  EXPECT_EQ(answer, 0u);
  // A null answer pointer is accepted when the library is missing.
  EXPECT_EQ(SpotColorLibrary().GetSpotPalColor(0, kSpotFormCmyk, 0, nullptr), 0);
  EXPECT_FALSE(SpotColorLibrary().IsLoaded());

  EXPECT_EQ(ColorToCMYK(Spot(CM_SPOT0, 1, 100)), (CmykColor{0, 0, 0, 100}));
  // The fallback black is tinted like any other colour: at tint 50 its K of 100 becomes 50.
  EXPECT_EQ(ColorToCMYK(Spot(CM_SPOT1, 1, 50)), (CmykColor{0, 0, 0, 50}));
  EXPECT_EQ(ColorToRGB(Spot(CM_SPOT3, 1, 100)), (RgbColor{0, 0, 0}));
  // Palette 2 writes nothing when the library fails: CMYK 0.
  EXPECT_EQ(ColorToCMYK(Spot(CM_SPOT2, 1, 0)), (CmykColor{0, 0, 0, 0}));
  EXPECT_STREQ(GetSpotColorName0({1, 100}), "");
  EXPECT_EQ(GetSpotColorCount1(), 0);
}

TEST(SpotColors, TheLibraryGivesColoursTintedTowardWhite) {
  const StandIn library;
  // The cyan of index 2 is 2 * 10 = 20. A CMYK tint scales all four inks, so tint 50 halves each
  // of them.
  EXPECT_EQ(ColorToCMYK(Spot(CM_SPOT0, 2, 100)), (CmykColor{20, 10, 20, 40}));
  EXPECT_EQ(ColorToCMYK(Spot(CM_SPOT0, 2, 50)), (CmykColor{10, 5, 10, 20}));
  // Tint 100 adds nothing. At 60, red gains (255 - 100) * 40 / 100 = 62 and becomes 162.
  EXPECT_EQ(ColorToRGB(Spot(CM_SPOT1, 0, 100)), (RgbColor{100, 150, 200}));
  // (255 - c) * (100 - t) / 100 + c
  EXPECT_EQ(ColorToRGB(Spot(CM_SPOT1, 0, 60)), (RgbColor{162, 192, 222}));
  // Palette 2 takes no tint, so a third byte of 0 does not lighten the colour to white.
  EXPECT_EQ(ColorToRGB(Spot(CM_SPOT2, 0, 0)), (RgbColor{100, 150, 200}));

  // The library's own CMYK for this colour is 20, 10, 20, 40. The conversion starts from RGB 100,
  // 150, 200 instead: (255 - 100) / 255 is 61 percent cyan, and K stays 0.
  ColorRecord converted = Spot(CM_SPOT0, 2, 100);
  ASSERT_TRUE(ConvertColorModel(CM_CMYK, converted));
  // Through the RGB form, as every conversion goes.
  EXPECT_EQ(CmykOf(converted), (CmykColor{61, 41, 22, 0}));
}

TEST(SpotColors, FullNamesAreCutToTheBuffer) {
  const StandIn library;
  char buffer[32];
  // The size includes the terminator. The result is non-null as soon as one letter of the colour
  // name fits, even if the rest is cut: size 8 holds "Alpha S". At size 7 only the separating
  // space would fit, so it is dropped and the result is null.
  const struct {
    int16_t size;
    const char* text;
    bool whole;
  } cases[] = {{32, "Alpha Sand", true}, {9, "Alpha Sa", true}, {8, "Alpha S", true},
               {7, "Alpha", false},      {6, "Alpha", false},   {1, "", false}};
  for (const auto& [size, text, whole] : cases) {
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetSpotColorFullName0(buffer, size, {1, 100}) != nullptr, whole) << size;
    EXPECT_STREQ(buffer, text) << size;
  }
  std::memset(buffer, 'x', sizeof buffer);
  // With size 0 there is no room even for a terminator, so the buffer must not be written.
  EXPECT_EQ(GetSpotColorFullName0(buffer, 0, {1, 100}), nullptr);
  EXPECT_EQ(buffer[0], 'x');
  ASSERT_NE(GetSpotColorFullName2(buffer, 32, {3, 0}), nullptr);
  EXPECT_STREQ(buffer, "Gamma Sky");
}

TEST(SpotColors, IndicesNumbersAndIdentifiers) {
  const StandIn library;
  SpotColorData spot{0, 40};
  // With three colours the valid indices are 0 to 2. A refused index leaves the earlier one in
  // place.
  EXPECT_TRUE(SetSpotColorIndex1(2, spot));
  EXPECT_FALSE(SetSpotColorIndex1(3, spot));
  EXPECT_FALSE(SetSpotColorIndex1(-1, spot));
  EXPECT_EQ(spot.index, 2);

  EXPECT_EQ(SpotColorFromId0(7, spot), 1);
  EXPECT_EQ(spot.index, 1);
  // Finding a colour by identifier also resets the tint, here from 40 to 100.
  EXPECT_EQ(spot.tint, 100);
  SpotColorId2 id;
  EXPECT_EQ(SpotColorFromId2(123, id), 1);
  EXPECT_EQ(id.code, 4);
  EXPECT_EQ(id.key, 5);

  // The number is read from the start of the colour's name, "35 red".
  EXPECT_EQ(GetSpotColorNumber3({2, 100}), 35u);
  EXPECT_EQ(GetSpotColorNumber3({1, 100}), 20u);
  SpotColorData numbered{0, 100};
  EXPECT_TRUE(FindSpotColorNumber3(20, numbered));
  EXPECT_EQ(numbered.index, 1);
  EXPECT_FALSE(FindSpotColorNumber3(15, numbered));  // stops at 20
  // Passes every entry without a match. Like the search before it, this leaves the index at 1.
  EXPECT_FALSE(FindSpotColorNumber3(99, numbered));
  EXPECT_EQ(numbered.index, 1);
}

TEST(SpotColors, TheLibraryIsLoadedOnceEvenWhenMissing) {
  SpotColorLibrary().Release();
  // Taken before the first call, so the comparison at the end shows that a failed load does not
  // start a new generation.
  const uint32_t generation = SpotColorLibrary().Generation();
  (void)SpotColorLibrary().GetNumSpotPals();
  {
    // Registering the module now does not bring it in: the load was tried.
    const ModuleEntry entries[] = {{"GetNumSpotPals", reinterpret_cast<FARPROC>(&NumPals)}};
    RegisterModule("CRVSPOTC", entries, 1);
    // NumPals would answer 4. The 0 shows that the failed attempt is remembered until the next
    // release.
    EXPECT_EQ(SpotColorLibrary().GetNumSpotPals(), 0);
    RegisterModule("CRVSPOTC", nullptr, 0);
  }
  EXPECT_EQ(SpotColorLibrary().Generation(), generation);
}

}  // namespace
}  // namespace crv
