/*
 * Checks which faces the font engine offers and which one it picks for a request. The enumeration
 * tests pass a Listing through the callback's data argument and examine what it gathered. The
 * matching tests realize a logical font and compare the file chosen with the name, pitch and
 * metrics reported for it. Which faces are found depends on the fonts installed, and some
 * expectations name Liberation families outright.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "crvrendr/system.h"
#include "platform/fonts/faces/realized_font.h"
#include "platform/fonts/faces/stock_fonts.h"
#include "platform/fonts/modules/font_enumeration.h"
#include "support/platform/logical_font.h"

namespace crv::platform::fonts {
namespace {

using test::Logical;
using testing::Contains;

struct Listed {
  std::string face, fullName, style;
  int weight = 0, italic = 0, charSet = 0, type = 0;
  uint32_t flags = 0;
};

struct Listing {
  std::vector<Listed> fonts;
  // The default is out of reach, so a Listing lets the enumeration run to its end unless a test
  // sets a limit.
  size_t stopAfter = SIZE_MAX;

  // A static function because the enumeration takes a plain function pointer; the Listing itself
  // arrives as the integer in data and must outlive the call.
  static int Collect(const ENUMLOGFONT* font, const NEWTEXTMETRIC* metrics, int type,
                     intptr_t data) {
    auto& listing = *reinterpret_cast<Listing*>(data);
    const LOGFONT& f = font->elfLogFont;
    listing.fonts.push_back({f.lfFaceName, font->elfFullName, font->elfStyle, f.lfWeight,
                             f.lfItalic, f.lfCharSet, type, metrics->ntmFlags});
    // Returning 0 ends the enumeration. The font has already been added, so a stopAfter of 1 keeps
    // exactly one.
    return listing.fonts.size() < listing.stopAfter ? 1 : 0;
  }
  std::vector<std::string> Faces() const {
    std::vector<std::string> faces;
    for (const Listed& font : fonts) faces.push_back(font.face);
    return faces;
  }
};

TEST(FontEnumeration, ListsEachFamilyOnceAndTheClassicNamesOfStandIns) {
  Listing listing;
  // Other tests in the same process may have left faces open, so the count is compared with its
  // earlier value and not with 0.
  const size_t openBefore = CountOpenFaces();
  EXPECT_EQ(EnumTrueTypeFamilies(nullptr, &Listing::Collect, reinterpret_cast<intptr_t>(&listing)),
            1);
  EXPECT_EQ(CountOpenFaces(), openBefore) << "enumeration opened font files";
  const std::vector<std::string> faces = listing.Faces();
  for (const char* name : {"Arial", "Times New Roman", "Courier New", "Symbol", "Liberation Sans"})
    EXPECT_THAT(faces, Contains(name));
  std::map<std::string, int> seen;
  for (const Listed& font : listing.fonts) {
    // A map entry starts at 0, so a family met a second time gives 2 and fails.
    EXPECT_EQ(++seen[font.face], 1) << font.face;
    EXPECT_EQ(font.type, TRUETYPE_FONTTYPE) << font.face;
    // Names starting with '@' stand for the vertical forms of East Asian fonts.
    EXPECT_NE(font.face[0], '@');
  }
  // Faces() keeps the order of fonts, so a position in one is a position in the other.
  const auto symbol = std::find(faces.begin(), faces.end(), "Symbol") - faces.begin();
  EXPECT_EQ(listing.fonts[static_cast<size_t>(symbol)].charSet, SYMBOL_CHARSET);
}

TEST(FontEnumeration, AFamilyListsItsFacesAndACallbackCanStopIt) {
  Listing listing;
  // The name is in capitals to show that case does not matter, while the faces come back as
  // "Arial".
  EnumerateFamilies("ARIAL", &Listing::Collect, reinterpret_cast<intptr_t>(&listing), {});
  ASSERT_EQ(listing.fonts.size(), 4u);
  std::map<std::string, Listed> byStyle;
  // Keyed by style, so the test does not depend on the order in which the faces are listed.
  for (const Listed& font : listing.fonts) byStyle[font.style] = font;
  EXPECT_EQ(byStyle["Regular"].fullName, "Arial");
  EXPECT_EQ(byStyle["Regular"].flags, static_cast<uint32_t>(NTM_REGULAR));
  EXPECT_EQ(byStyle["Bold Italic"].fullName, "Arial Bold Italic");
  EXPECT_EQ(byStyle["Bold Italic"].weight, FW_BOLD);
  EXPECT_EQ(byStyle["Bold Italic"].italic, 1);
  EXPECT_EQ(byStyle["Bold Italic"].flags, static_cast<uint32_t>(NTM_BOLD | NTM_ITALIC));
  for (const Listed& font : listing.fonts) EXPECT_EQ(font.face, "Arial");

  Listing first{.stopAfter = 1};
  // The callback's 0 comes back as the result, where the full enumeration above gives 1.
  EXPECT_EQ(EnumerateFamilies(nullptr, &Listing::Collect, reinterpret_cast<intptr_t>(&first), {}),
            0);
  EXPECT_EQ(first.fonts.size(), 1u);
  // With data at 0 the callback would write through a null Listing, so this also shows that it is
  // not called for an unknown family.
  EXPECT_EQ(EnumerateFamilies("No Such Family", &Listing::Collect, 0, {}), 0);
  EXPECT_EQ(EnumerateFamilies(nullptr, nullptr, 0, {}), 0);
}

TEST(FontEnumeration, IsTheGdiModulesOrdinal300) {
  const auto enumerate =
      reinterpret_cast<TRUETYPEENUMPROC>(GetProcAddress(GetModuleHandle("GDI"), "Ordinal300"));
  ASSERT_NE(enumerate, nullptr);
  Listing listing;
  enumerate("Courier New", &Listing::Collect, reinterpret_cast<intptr_t>(&listing));
  EXPECT_EQ(listing.fonts.size(), 4u);
}

TEST(FaceMatching, ClassicNamesTakeTheirStandInsAndKeepTheirNames) {
  // TMPF_FIXED_PITCH means the opposite of its name: the bit is set for variable pitch. That is
  // why Courier New is the one without it.
  const struct {
    const char* asked;
    const char* family;
    uint8_t pitchAndFamily;
  } cases[] = {{"Arial", "Liberation Sans", FF_SWISS | TMPF_FIXED_PITCH},
               {"times new roman", "Liberation Serif", FF_ROMAN | TMPF_FIXED_PITCH},
               {"Courier New", "Liberation Mono", FF_MODERN},
               {"Liberation Sans", "Liberation Sans", FF_SWISS | TMPF_FIXED_PITCH}};
  for (const auto& [asked, family, pitchAndFamily] : cases) {
    auto font = RealizedFont::Realize(Logical({.face = asked, .height = -20}), {});
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Face().File().family, family) << asked;
    // Ignores case, since either the spelling asked for or the usual one of the name will do.
    EXPECT_TRUE(strcasecmp(font->FaceName().c_str(), asked) == 0) << font->FaceName();
    // The mask keeps the family in the high four bits and the pitch bit, and drops the vector,
    // TrueType and device bits.
    EXPECT_EQ(font->Metrics().tmPitchAndFamily & 0xF1, pitchAndFamily) << asked;
  }
  auto bold =
      RealizedFont::Realize(Logical({.face = "Arial", .weight = FW_BOLD, .italic = true}), {});
  EXPECT_EQ(bold->Face().File().style, "Bold Italic");
}

TEST(FaceMatching, AMissingFaceFallsBackOnOneThatExists) {
  LOGFONT unterminated = Logical({.face = "", .height = -40});
  // Fills the whole array and leaves no terminator, so the name has to be read with the array's
  // size as its limit.
  std::fill(std::begin(unterminated.lfFaceName), std::end(unterminated.lfFaceName), 'Q');
  for (const LOGFONT& asked : {Logical({.face = "No Such Face", .height = -40}),
                               Logical({.face = "", .height = -40}), unterminated}) {
    auto font = RealizedFont::Realize(asked, {});
    ASSERT_TRUE(font);
    EXPECT_NE(font->FaceName(), "No Such Face");
    EXPECT_EQ(font->FaceName(), font->Face().File().family);
    EXPECT_GT(font->Extent("Hello").cx, 40);
    EXPECT_FALSE(font->Mask('H')->bits.empty());
  }
}

TEST(FaceMatching, StockFontsFallBackOnFacesOfTheirPitch) {
  const struct {
    StockFont stock;
    bool fixed;
    int32_t height;
  } cases[] = {{StockFont::System, false, 16},       {StockFont::SystemFixed, true, 15},
               {StockFont::OemFixed, true, 12},      {StockFont::AnsiFixed, true, 13},
               {StockFont::AnsiVariable, false, 13}, {StockFont::DeviceDefault, false, 16}};
  for (const auto& [stock, fixed, height] : cases) {
    auto font = RealizedFont::Realize(StockFontLogical(stock), {});
    ASSERT_TRUE(font);
    // A clear bit means fixed pitch, hence the comparison with 0.
    EXPECT_EQ((font->Metrics().tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, fixed)
        << font->FaceName();
    EXPECT_EQ(font->Metrics().tmHeight, height);
  }
}

TEST(FaceMatching, AMissingCharacterComesFromAnotherFaceOrShowsAsMissing) {
  auto japanese = RealizedFont::Realize(Logical({.height = -40, .charSet = SHIFTJIS_CHARSET}), {});
  ASSERT_TRUE(japanese->DoubleByte());
  // The bytes 82 A0 and 85 40 are double-byte characters and A is a single one, which makes three.
  // The literal is split because "\xA0A" would be read as one longer hex escape.
  const auto characters = japanese->Decode(
      "\x82\xA0"
      "A\x85\x40");
  ASSERT_EQ(characters.size(), 3u);
  EXPECT_EQ(characters[0].code, 0x82A0);
  EXPECT_EQ(characters[2].code, 0x8540);
  // Hiragana A is not in Liberation Sans: it comes from a face that has it, if any does.
  const FaceFile* lender = FontCatalog::Get().FaceWithCharacter(0x3042, japanese->Face().File());
  const GlyphRef kana = japanese->Glyph(0x82A0);
  // The code 0x82A0 is U+3042. Both outcomes are accepted: with a lender the glyph comes from
  // another face, and without one it stays with the font's own.
  EXPECT_EQ(kana.face != &japanese->Face(), lender != nullptr);
  if (lender) {
    EXPECT_TRUE(FcCharSetHasChar(lender->characters.get(), 0x3042));
  }
  // An unassigned code has no glyph anywhere: the face's own box stands for it.
  EXPECT_EQ(japanese->Glyph(0x8540).glyph, 0u);
  EXPECT_EQ(japanese->Glyph('A').face, &japanese->Face());
  for (const auto& character : characters) {
    EXPECT_GT(japanese->Advance(character.code), 0) << character.code;
    EXPECT_FALSE(japanese->Mask(character.code)->bits.empty()) << character.code;
  }
}

}  // namespace
}  // namespace crv::platform::fonts
