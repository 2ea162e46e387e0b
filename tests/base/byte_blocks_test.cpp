/*
 * Pins down, byte by byte, what the block fills, reversals and copies and the ASCII text helpers
 * do, above all at their edges. Several tests keep changing one small buffer, so an expected value
 * there depends on the calls before it and the statements cannot be reordered.
 */
#include "base/byte_blocks.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "base/ascii_text.h"

namespace crv {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteBlocks, PixelValuesAreStoredLittleEndianAndPartUnitsStay) {
  Bytes row(8, 0xEE);
  // Five bytes hold two whole words; the fifth keeps its 0xEE.
  FillWords(std::span(row).first(5), 0x1234);
  EXPECT_EQ(row, (Bytes{0x34, 0x12, 0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE}));
  // The first value gives bytes 0x11 and 0x22, the second only its low byte 0x33; its 0x10 is
  // dropped.
  FillTriples(row, 0x2211, 0x1033);
  EXPECT_EQ(row, (Bytes{0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0xEE, 0xEE}));
  FillDwords(std::span(row).first(7), 0x04030201);
  EXPECT_EQ(row, (Bytes{1, 2, 3, 4, 0x22, 0x33, 0xEE, 0xEE}));
  FillBytes(row, 0x1FF);
  EXPECT_EQ(row, Bytes(8, 0xFF));
  InvertBytes(std::span(row).first(2));
  ZeroBytesLong(std::span(row).last(2));
  EXPECT_EQ(row, (Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
  // Zero bytes act as a mask: only the four 0xFF bytes take the 7.
  FillNonZeroBytes(row, 7);
  EXPECT_EQ(row, (Bytes{0, 0, 7, 7, 7, 7, 0, 0}));
}

TEST(ByteBlocks, RowsMirrorByUnit) {
  Bytes row(8);
  std::iota(row.begin(), row.end(), 0);
  // Units change places but keep their inner order: 0 1 2 and 3 4 5 swap, and the part unit 6 7
  // stays.
  ReverseTriples(row);
  EXPECT_EQ(row, (Bytes{3, 4, 5, 0, 1, 2, 6, 7}));
  ReverseQuads(row);
  EXPECT_EQ(row, (Bytes{1, 2, 6, 7, 3, 4, 5, 0}));
  ReverseBytes(std::span(row).first(3));
  EXPECT_EQ(row, (Bytes{6, 2, 1, 7, 3, 4, 5, 0}));
  ReverseQuads(std::span(row).first(3));
  EXPECT_EQ(row[0], 6) << "no whole unit, nothing moves";
}

TEST(ByteBlocks, CopiesSurviveOverlapEitherWay) {
  Bytes bytes{1, 2, 3, 4, 5, 6};
  // The source comes first here, the destination first in the next call.
  CopyBytes(std::span(bytes).subspan(1, 4), std::span(bytes).first(4));
  EXPECT_EQ(bytes, (Bytes{2, 3, 4, 5, 5, 6}));
  // The destination starts inside the source. A plain ascending copy would read bytes it had
  // already written and end in 2, 3 instead of 4, 5.
  CopyFarMemory(std::span(bytes).subspan(2), std::span(bytes).first(4));
  EXPECT_EQ(bytes, (Bytes{2, 3, 2, 3, 4, 5}));
  CopyBytesTo(std::span(bytes).first(1), std::span(bytes).last(1));
  FillFarMemory(std::span(bytes).last(2), 9);
  EXPECT_EQ(bytes, (Bytes{5, 3, 2, 3, 9, 9}));
}

TEST(ByteBlocks, SwapsCountsAndNibbles) {
  uint16_t word = 0x1234;
  uint32_t dword = 0x12345678;
  SwapBytes16(word);
  SwapBytes32(dword);
  EXPECT_EQ(word, 0x3412);
  EXPECT_EQ(dword, 0x78563412u);

  std::array<uint32_t, 256> counts{};
  counts[7] = 10;
  // Counts are added to what the table holds: 10 and two sevens make 12.
  CountByteValues(Bytes{7, 0, 7, 255}, counts);
  EXPECT_EQ(counts[7], 12u);
  EXPECT_EQ(counts[0], 1u);
  EXPECT_EQ(counts[255], 1u);

  Bytes wide(4);
  // Each byte becomes two, high nibble first, each left in the upper half, so the output is twice
  // as long as the input.
  ExpandNibbles(Bytes{0xAB, 0x1F}, wide);
  EXPECT_EQ(wide, (Bytes{0xA0, 0xB0, 0x10, 0xF0}));
}

TEST(AsciiText, CaseIgnoresAllButAsciiLetters) {
  std::string text = "Caf\xC9 Zz-9";
  LowerAscii(text);
  EXPECT_EQ(text, "caf\xC9 zz-9");
  UpperText(text);
  EXPECT_EQ(text, "CAF\xC9 ZZ-9");
  EXPECT_TRUE(EqualNoCase("Win.INI", "win.ini"));
  EXPECT_FALSE(EqualNoCase("win.ini", "win.in"));
  // These codes are one letter's two cases in Latin-1, yet they compare as different.
  EXPECT_FALSE(EqualNoCase("\xE9", "\xC9"));
  EXPECT_TRUE(PrefixEqualNoCase("FRM1.TMP", "frm2", 3));
  // All characters present match, but both strings end before the third.
  EXPECT_FALSE(PrefixEqualNoCase("FR", "fr", 3));

  EXPECT_EQ(FindNoCase("aab", "AB"), 1u);
  EXPECT_EQ(FindNoCase("xa", "ab"), std::nullopt);
  EXPECT_EQ(FindNoCase("abc", ""), 0u);
  EXPECT_EQ(FindChar("a.b.c", '.'), 1u);
  // The terminating null is not part of the text searched.
  EXPECT_EQ(FindChar("abc", '\0'), std::nullopt);
}

TEST(AsciiText, BlanksAreTheCodesOneTo32) {
  EXPECT_EQ(SkipBlanks(" \t\x01x y"), "x y");
  EXPECT_EQ(SkipBlanks("   "), "");
  // Blanks inside the text go too, while 0xA0 stays because it lies above 32.
  EXPECT_EQ(RemoveBlanks(" a b\r\nc\xA0"), "abc\xA0");
  EXPECT_EQ(TrimTrailing("12.5000", '0'), "12.5");
  EXPECT_EQ(TrimTrailing("00", '0'), "");
  EXPECT_EQ(TrimTrailing("caf\xE9\xE9", '\xE9'), "caf\xE9\xE9") << "only characters below 128";
}

}  // namespace
}  // namespace crv
