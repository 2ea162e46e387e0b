#include "device/font_aliases.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace crv {
namespace {

// Each test reads the tables afresh from its own settings.
struct FreshTables {
  explicit FreshTables(const std::string& ini) : settings({{"crv.ini", ini}}) { FreeFontTables(); }
  ~FreshTables() { FreeFontTables(); }
  ScopedSettings settings;
};

TEST(FontAliases, ReplaceFacesByExactName) {
  const FreshTables tables(
      "[Crv Font Aliases]\nHelv=Liberation Sans\nTms Rmn=Liberation Serif\nEmpty=\n");
  EXPECT_EQ(LookupFontAlias("Helv"), "Liberation Sans");
  EXPECT_EQ(LookupFontAlias("Tms Rmn"), "Liberation Serif");
  EXPECT_EQ(LookupFontAlias("helv"), std::nullopt);
  EXPECT_EQ(LookupFontAlias("Empty"), std::nullopt);
  std::string result = "kept";
  EXPECT_FALSE(LookupFontAlias("Courier", result));
  EXPECT_EQ(result, "kept");
}

TEST(FontAliases, AdjustmentsAreFoundByFaceAndStyle) {
  const std::string longKey(60, 'k');
  const FreshTables tables("[Crv Font Adjust]\nTimes Bold=1.2,0.5\nTimes Italic=2\nTimes=\n" +
                           longKey + "=3, 4junk\n");
  const auto& entries = FontAdjustEntries();
  const struct {
    const char* face;
    uint16_t flags;
    double first, second;
  } cases[] = {{"Times", kAdjustBold, 1.2, 0.5},
               {"Times", kAdjustItalic, 2.0, 0.0},
               {"Times", 0, 1.0, 0.0},
               {longKey.c_str(), 0, 3.0, 4.0}};
  for (const auto& [face, flags, first, second] : cases) {
    const int32_t index = FindFontAdjust(face, flags);
    ASSERT_GE(index, 0) << face << flags;
    EXPECT_EQ(entries[size_t(index)].first, first) << face << flags;
    EXPECT_EQ(entries[size_t(index)].second, second) << face << flags;
  }
  EXPECT_EQ(FindFontAdjust("Times", kAdjustBold | kAdjustItalic), -1);
  EXPECT_EQ(FindFontAdjust(longKey.substr(0, 44).c_str(), 0), -1);
}

TEST(FontAliases, MissingSectionsGiveEmptyTables) {
  const FreshTables tables("[Other]\nA=B\n");
  EXPECT_EQ(LookupFontAlias("A"), std::nullopt);
  EXPECT_EQ(FindFontAdjust("A", 0), -1);
}

}  // namespace
}  // namespace crv
