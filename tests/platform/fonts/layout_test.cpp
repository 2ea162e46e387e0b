#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fonts/text/text_layout.h"
#include "support/platform/free_type_judge.h"
#include "support/platform/logical_font.h"
#include "support/png_file.h"
#include "support/test_files.h"

namespace crv::platform::fonts {
namespace {

using test::FontAsk;
using test::Logical;

std::shared_ptr<RealizedFont> Realize(const FontAsk& ask) {
  return RealizedFont::Realize(Logical(ask), {});
}

// Black text on white, as a device would paint the masks.
Picture Paint(const TextLayout& layout, int width, int height) {
  Picture picture{width, height,
                  std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFFFFFF)};
  for (const PlacedGlyph& glyph : layout.glyphs)
    for (int32_t row = 0; row < glyph.mask->height; ++row)
      for (int32_t column = 0; column < glyph.mask->width; ++column) {
        const int32_t x = glyph.x + glyph.mask->left + column;
        const int32_t y = glyph.y - glyph.mask->top + row;
        if (glyph.mask->Covers(column, row) && x >= 0 && y >= 0 && x < width && y < height)
          picture.pixels[static_cast<size_t>(y) * width + x] = 0;
      }
  return picture;
}

size_t Ink(const Picture& picture) {
  return static_cast<size_t>(std::count(picture.pixels.begin(), picture.pixels.end(), 0u));
}

TEST(TextLayout, AlignmentSaysWhereTheReferencePointLies) {
  auto font = Realize({.height = -1000});  // Ascent 905, descent 212, "Hello" 2278 across.
  const struct {
    unsigned alignment;
    int32_t x, y;
    double nextX;
  } cases[] = {{TA_TOP | TA_LEFT, 5000, 5905, 7278},
               {TA_BASELINE | TA_LEFT, 5000, 5000, 7278},
               {TA_BOTTOM | TA_RIGHT, 2722, 4788, 2722},
               {TA_TOP | TA_CENTER, 3861, 5905, 5000}};
  for (const auto& [alignment, x, y, nextX] : cases) {
    const TextLayout layout = LayOutText(*font, {5000, 5000}, alignment, "Hello", {});
    ASSERT_EQ(layout.glyphs.size(), 5u);
    EXPECT_EQ(layout.glyphs[0].x, x) << alignment;
    EXPECT_EQ(layout.glyphs[0].y, y) << alignment;
    EXPECT_EQ(layout.glyphs[1].x, x + 722) << alignment;
    EXPECT_EQ(layout.nextReference.x, nextX) << alignment;
    EXPECT_EQ(layout.width, 2278);
    // The cells run from the top of the ascent to the bottom of the descent.
    EXPECT_EQ(layout.cells[0].y, y - 905);
    EXPECT_EQ(layout.cells[2].y, y + 212);
    EXPECT_EQ(layout.cells[2].x, x + 2278);
  }
}

TEST(TextLayout, EscapementTurnsTheBaselineAnticlockwise) {
  auto font = Realize({.height = -1000, .escapement = 900});
  const TextLayout layout = LayOutText(*font, {5000, 5000}, TA_TOP, "Hl", {});
  // The cell's top left is the reference point; the baseline lies to its right, going up.
  EXPECT_EQ(layout.glyphs[0].x, 5905);
  EXPECT_EQ(layout.glyphs[0].y, 5000);
  EXPECT_EQ(layout.glyphs[1].x, 5905);
  EXPECT_EQ(layout.glyphs[1].y, 5000 - 722);
  const GlyphMask& l = *layout.glyphs[1].mask;
  EXPECT_GT(l.width, 4 * l.height);  // A stem lying on its side.
  // Its ink lies left of the pen, where the ascent now points, and up the baseline from it.
  EXPECT_LE(l.left + l.width, 0);
  EXPECT_GT(l.top - l.height, 0);
}

TEST(TextLayout, AdvancesGivenReplaceTheFontsOwn) {
  auto font = Realize({.height = -100});
  const int32_t advances[] = {100, 200, 300};
  const TextLayout layout = LayOutText(*font, {0, 0}, TA_BASELINE, "abc", advances);
  EXPECT_EQ(layout.glyphs[1].x, 100);
  EXPECT_EQ(layout.glyphs[2].x, 300);
  EXPECT_EQ(layout.width, 600);
  // A double-byte character moves on by both of its bytes' advances.
  auto japanese = Realize({.height = -100, .charSet = SHIFTJIS_CHARSET});
  const TextLayout wide = LayOutText(*japanese, {0, 0}, TA_BASELINE,
                                     "\x82\xA0"
                                     "b",
                                     advances);
  ASSERT_EQ(wide.glyphs.size(), 2u);
  EXPECT_EQ(wide.glyphs[1].x, 300);
  EXPECT_EQ(wide.width, 600);
}

TEST(TextLayout, UnderlineAndStrikeOutAreBarsAcrossTheText) {
  auto font = Realize({.height = -2048, .underline = true, .strikeOut = true});
  const TextLayout layout = LayOutText(*font, {0, 0}, TA_BASELINE, "Hello", {});
  ASSERT_EQ(layout.bars.size(), 2u);
  // Liberation Sans: an underline 150 thick whose top is 67 below, a strike-out 102 thick whose
  // top is 530 up.
  EXPECT_EQ(layout.bars[0][0].y, 67);
  EXPECT_EQ(layout.bars[0][3].y, 217);
  EXPECT_EQ(layout.bars[1][0].y, -530);
  EXPECT_EQ(layout.bars[1][3].y, -428);
  EXPECT_EQ(layout.bars[1][1].x, static_cast<double>(layout.width));
}

TEST(GlyphMasks, CoverWhatFreeTypeCoversWithoutAntiAliasing) {
  const test::JudgeFace judge(test::FontFile("Liberation Sans"));
  ASSERT_TRUE(judge);
  auto font = Realize({.height = -100});
  ASSERT_EQ(FT_Set_Char_Size(judge.get(), 100 * 64, 0, 72, 72), 0);
  for (const char c : std::string("HgO@e&")) {
    const auto mask = font->Mask(static_cast<uint8_t>(c));
    ASSERT_EQ(FT_Load_Char(judge.get(), static_cast<FT_ULong>(c),
                           FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO),
              0);
    const FT_Bitmap& bitmap = judge->glyph->bitmap;
    EXPECT_EQ(mask->left, judge->glyph->bitmap_left) << c;
    EXPECT_EQ(mask->top, judge->glyph->bitmap_top) << c;
    auto covered = [&](int32_t x, int32_t y) {  // From the pen, y up.
      const int32_t column = x - judge->glyph->bitmap_left, row = judge->glyph->bitmap_top - y;
      return column >= 0 && row >= 0 && row < static_cast<int32_t>(bitmap.rows) &&
             column < static_cast<int32_t>(bitmap.width) &&
             (bitmap.buffer[row * bitmap.pitch + column / 8] >> (7 - column % 8) & 1) != 0;
    };
    size_t ours = 0, theirs = 0, different = 0;
    for (int32_t y = -100; y < 100; ++y)
      for (int32_t x = -100; x < 100; ++x) {
        const bool inOurs = mask->Covers(x - mask->left, mask->top - y);
        ours += inOurs;
        theirs += covered(x, y);
        different += inOurs != covered(x, y);
      }
    EXPECT_GT(ours, 100u) << c;
    EXPECT_LE(different, theirs / 50) << c;  // Edge pixels where the two round apart.
  }
}

TEST(GlyphMasks, HugeTextKeepsTheCacheWithinItsBudget) {
  auto font = Realize({.height = -8000});  // Masks of megabytes.
  const auto held = font->Mask('A');
  const size_t bytes = held->bits.size();
  EXPECT_GT(bytes, size_t{1'000'000});
  EXPECT_EQ(font->Mask('A'), held);                                 // Made once...
  for (uint16_t code = 'B'; code <= 'Z'; ++code) font->Mask(code);  // 64 megabytes and more.
  EXPECT_NE(font->Mask('A'), held);     // ...until the cache started again,
  EXPECT_EQ(held->bits.size(), bytes);  // while what was handed out stays whole.
}

TEST(GlyphMasks, DrawALineThatCanBeRead) {
  for (const int16_t escapement : {0, 300}) {
    auto font = Realize({.height = -48, .escapement = escapement});
    const TextLayout layout = LayOutText(*font, {40, 200}, TA_BASELINE, "Quick brown fox", {});
    const Picture picture = Paint(layout, 480, 260);
    std::filesystem::create_directories(BuildPath("test-output"));
    const std::string path =
        BuildPath("test-output/fonts-line-" + std::to_string(escapement) + ".png");
    ASSERT_TRUE(WritePng(path, picture.pixels, picture.width, picture.height));
    EXPECT_GT(Ink(picture), 3000u);
    if (escapement == 0) {
      EXPECT_NE(RecogniseText(path).find("Quick brown fox"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace crv::platform::fonts
