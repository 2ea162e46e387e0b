/*
 * Feeds raw LOGFONT bytes to the conversion into the engine's font record, and checks that sizes
 * and flags carry over and that the face name stays terminated.
 */
#include "render/engine/stock_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crvrendr/fonts.h"

namespace crv {
namespace {

// A view of the caller's font, not a copy: it is valid only while that font lives.
std::span<const uint8_t> BytesOf(const LOGFONT& font) {
  return {reinterpret_cast<const uint8_t*>(&font), sizeof font};
}

TEST(StockFonts, ALogicalFontBecomesAFontRecord) {
  LOGFONT font{};
  font.lfHeight = -16;
  font.lfWidth = 7;
  font.lfWeight = 700;
  font.lfEscapement = 450;
  font.lfItalic = 3;  // only bit 0 counts
  font.lfUnderline = 2;
  font.lfStrikeOut = 1;
  font.lfCharSet = 128;
  std::strcpy(font.lfFaceName, "System");
  const FontRecord record = FontRecordOfLogFont(BytesOf(font));
  EXPECT_EQ(record.height, -16);
  EXPECT_EQ(record.width, 7);
  EXPECT_EQ(record.weight, 700);
  EXPECT_EQ(record.escapement, 450);
  // Italic 3 has bit 0 set and counts, underline 2 has it clear and does not, strike-out 1 counts.
  EXPECT_EQ(record.style, kFontItalic | kFontStrikeOut);
  EXPECT_EQ(record.charSet, 128);
  EXPECT_STREQ(record.face.data(), "System");
  EXPECT_EQ(record.kind, 0);
}

TEST(StockFonts, AFaceThatFillsItsFieldStaysTerminated) {
  LOGFONT font{};
  std::memset(font.lfFaceName, 'A', sizeof font.lfFaceName);
  const FontRecord record = FontRecordOfLogFont(BytesOf(font));
  // The 32-byte field arrives full, without a terminator, so its last byte is given up and 31
  // letters remain.
  EXPECT_EQ(std::string(record.face.data()), std::string(31, 'A'));
}

}  // namespace
}  // namespace crv
