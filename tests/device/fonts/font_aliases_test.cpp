/*
 * Looks up font replacements and size adjustments in two tables that are read from crv.ini on
 * first use and then kept. FreeFontTables() drops both, so FreshTables calls it after installing
 * its settings and again before they go away. Without that, a test would see the tables of the one
 * before it.
 */
#include "device/font_aliases.h"

#include <gtest/gtest.h>

#include "crvrendr/system.h"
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
  // A key without a value counts as no alias.
  EXPECT_EQ(LookupFontAlias("Empty"), std::nullopt);
  // The two-argument form leaves the caller's string alone when nothing is found.
  std::string result = "kept";
  EXPECT_FALSE(LookupFontAlias("Courier", result));
  EXPECT_EQ(result, "kept");
}

TEST(FontAliases, AdjustmentsAreFoundByFaceAndStyle) {
  const std::string longKey(60, 'k');
  // The style is the end of the key, as in "Times Bold". Missing numbers default to 1 and 0,
  // blanks before a number are skipped and letters after it are ignored.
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
  // Both styles together need an entry of their own. There is no falling back to bold, italic or
  // plain.
  EXPECT_EQ(FindFontAdjust("Times", kAdjustBold | kAdjustItalic), -1);
  // The first 44 characters of the long key do not match it, so keys are compared at full length.
  EXPECT_EQ(FindFontAdjust(longKey.substr(0, 44).c_str(), 0), -1);
}

TEST(FontAliases, EachTableReadsTheSettingsOnceWhateverItsLength) {
  for (const size_t keys : {100, 1000}) {
    std::string ini = "[Crv Font Aliases]\n";
    for (size_t i = 0; i < keys; ++i)
      ini += "F" + std::to_string(i) + "=Face " + std::to_string(i) + "\n";
    // Keys that differ only in case stay separate entries, but the value of each is that of the
    // first such key: f7 gives "Face 7" and TIMES gives 2.
    ini += "f7=Later\n[Crv Font Adjust]\nTimes=2,1\nTIMES=3\n";
    const FreshTables tables(ini);
    const size_t before = CountProfileReads();
    EXPECT_EQ(LookupFontAlias("F7"), "Face 7") << keys;
    // A key written twice, in either case, keeps its first value.
    EXPECT_EQ(LookupFontAlias("f7"), "Face 7") << keys;
    EXPECT_EQ(LookupFontAlias(("F" + std::to_string(keys - 1)).c_str()),
              "Face " + std::to_string(keys - 1));
    ASSERT_EQ(FontAdjustEntries().size(), 2u);
    EXPECT_EQ(FontAdjustEntries()[1].first, 2.0);
    // One read for each table, with 100 keys or 1000. The last key is looked up above to show that
    // a long section is not cut.
    EXPECT_EQ(CountProfileReads() - before, 2u) << keys;
  }
}

TEST(FontAliases, MissingSectionsGiveEmptyTables) {
  const FreshTables tables("[Other]\nA=B\n");
  EXPECT_EQ(LookupFontAlias("A"), std::nullopt);
  EXPECT_EQ(FindFontAdjust("A", 0), -1);
}

}  // namespace
}  // namespace crv
