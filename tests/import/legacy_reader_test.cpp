#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "import/kqv/legacy_reader.h"

namespace crv {
namespace {

std::array<uint8_t, kLogFontSize> LogFontOf(const char* face) {
  std::array<uint8_t, kLogFontSize> font{};
  std::memcpy(font.data() + kLogFontFaceOffset, face, std::strlen(face));
  return font;
}

// The first logical font of a face is found, as the table grows and as entries are replaced.
TEST(LegacyReader, FindsTheFirstLogicalFontOfAFace) {
  CLegacyReader reader;
  reader.AddShortFontName("Ar");
  (void)reader.AddLegacyFont(LogFontOf("Serif"));
  (void)reader.AddLegacyFont(LogFontOf("Sans"));
  // A face the table has already is not added again; a stored font may repeat one.
  (void)reader.AddLegacyFont(LogFontOf("Serif"));
  EXPECT_EQ(reader.fonts().size(), 3u);
  reader.SetFont(3, LogFontOf("Serif"));
  reader.SetFont(6, LogFontOf("Sans"));
  const auto find = [&](const char* face) { return reader.FindLegacyFont(face); };
  EXPECT_EQ(find("Ar"), -1);
  EXPECT_EQ(find("Serif"), 1);
  EXPECT_EQ(find("Sans"), 2);
  EXPECT_EQ(find("Mono"), -1);
  reader.SetFont(1, LogFontOf("Mono"));
  EXPECT_EQ(find("Serif"), 3);
  EXPECT_EQ(find("Mono"), 1);
  reader.SetFont(0, LogFontOf("Sans"));
  EXPECT_EQ(find("Sans"), 0);
  reader.SetFont(2, LogFontOf("Mono"));
  reader.SetFont(0, LogFontOf("Serif"));
  EXPECT_EQ(find("Sans"), 6);
  EXPECT_EQ(find("Serif"), 0);
}

}  // namespace
}  // namespace crv
