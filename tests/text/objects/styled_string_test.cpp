// Styled strings: characters with format runs, and their way in and out of the engine.
#include "text/objects/styled_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/primitives/path_primitive.h"
#include "support/model/scoped_registry.h"
#include "support/text/objects/framed_texts.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_settings.h"

namespace crv {
namespace {

// Plain numbers that belong to no CTextFormat. They serve only the tests that store and compare
// handles; the tests that work with the engine take theirs from real formats.
constexpr FormatHandle F = 0x100;
constexpr FormatHandle G = 0x200;
constexpr FormatHandle H = 0x300;

CStyledString Styled(const char* chars, std::vector<StyledRun> runs) {
  CStyledString s{std::string_view(chars)};
  for (const StyledRun& run : runs) s.AddRun(run);
  return s;
}

std::vector<StyledRun> Runs(const CStyledString& s) { return {s.runs().begin(), s.runs().end()}; }

TEST(StyledString, AppendMergesARunOfTheSameFormat) {
  // The appended run would start at 3, but it has the format of the run before it, so none is
  // added.
  CStyledString a = Styled("abc", {{0, F}});
  a += Styled("de", {{0, F}});
  EXPECT_EQ(a.str(), "abcde");
  EXPECT_EQ(Runs(a), (std::vector<StyledRun>{{0, F}}));

  // A target without runs: the first appended run covers the old characters too.
  CStyledString b{std::string_view("12345")};
  // Appended runs move by the old length: the second goes from 2 to 5 + 2 = 7. The first would
  // land at 5 but is pulled back to 0, so that no character is left without a format.
  b += Styled("xyz", {{0, F}, {2, G}});
  EXPECT_EQ(Runs(b), (std::vector<StyledRun>{{0, F}, {7, G}}));

  // An empty target drops its runs first.
  CStyledString c = Styled("", {{0, H}});
  // Without the drop, the old run at 0 would stand beside the new one at the same start.
  c += Styled("q", {{0, F}});
  EXPECT_EQ(Runs(c), (std::vector<StyledRun>{{0, F}}));
}

TEST(StyledString, SubstringsCarryTheirRuns) {
  const CStyledString s = Styled("abcdef", {{0, F}, {4, G}});
  // The count is cut to the three characters left. The run that began before the cut now starts at
  // 0, and the one at 4 moves to 4 - 3 = 1.
  const CStyledString mid = s.Mid(3, 10);
  EXPECT_EQ(mid.str(), "def");
  EXPECT_EQ(Runs(mid), (std::vector<StyledRun>{{0, F}, {1, G}}));
  EXPECT_EQ(Runs(s.Mid(5, 1)), (std::vector<StyledRun>{{0, G}}));
  // The cut ends exactly where the second run starts, so that run is left out.
  EXPECT_EQ(Runs(s.Left(4)), (std::vector<StyledRun>{{0, F}}));
  EXPECT_EQ(s.Right(2).str(), "ef");
  EXPECT_EQ(Runs(s.Right(2)), (std::vector<StyledRun>{{0, G}}));
  EXPECT_EQ(s.Mid(9, 2).str(), "");
}

TEST(StyledString, AssignedCharactersKeepOnlyRunsInside) {
  CStyledString s = Styled("abcdefg", {{0, F}, {5, G}});
  s = std::string_view("ab");
  EXPECT_EQ(Runs(s), (std::vector<StyledRun>{{0, F}}));
  s = std::string_view("");
  EXPECT_EQ(s.runCount(), 0u);
  // Asking for a run that is not there gives 0 and kNoRunStart instead of failing.
  EXPECT_EQ(s.RunFormat(0), 0u);
  EXPECT_EQ(s.RunStart(0), kNoRunStart);
}

TEST(StyledString, RunsLiveInsideUntilTheFifth) {
  CStyledString s{std::string_view("abcdefgh")};
  // Each run has its own format, so that none repeats the one before it.
  for (int32_t i = 0; i < 4; ++i) s.AddRun({i, F + static_cast<FormatHandle>(i)});
  EXPECT_FALSE(s.runsOnHeap());
  const CStyledString copy(s);
  EXPECT_FALSE(copy.runsOnHeap());
  s.AddRun({4, H});
  EXPECT_TRUE(s.runsOnHeap());
  const CStyledString big(s);
  // The copy reserves room for exactly the runs it takes over, here five.
  EXPECT_EQ(big.runCapacity(), 5u);
  EXPECT_EQ(Runs(big), Runs(s));
}

TEST(StyledString, ParagraphStartsAreMarkedAndRunsMove) {
  // The literals are split because a hex escape takes in all hex digits that follow: "\x12cd" in
  // one piece would be a single escape.
  CStyledString s = Styled(
      "ab\x12"
      "cd\x12",
      {{0, F}, {3, G}, {4, H}});
  // A start mark goes in at the front and after each paragraph end, even the last. The run at 3,
  // on the c, has two marks before it and moves to 5, while the run at 0 stays there and covers
  // the first mark.
  MarkParagraphStarts(s);
  EXPECT_EQ(s.str(),
            "\x10"
            "ab\x12\x10"
            "cd\x12\x10");
  // A run at a paragraph start begins one after that paragraph's mark.
  EXPECT_EQ(Runs(s), (std::vector<StyledRun>{{0, F}, {5, G}, {6, H}}));
}

// The fixture holds the references that keep both formats alive, so it must outlive the handles
// stored in the paragraphs.
struct ParagraphFixture {
  // Formats with fonts of height 20 and 40.
  ParagraphFixture() {
    const FontRecord small = TestFont(20);
    const FontRecord large = TestFont(40);
    f20 = MakeRef<CTextFormat>(TextFormatSpec{.font = &small}, nullptr);
    f40 = MakeRef<CTextFormat>(TextFormatSpec{.font = &large}, nullptr);
  }
  // Closes both lists: an item with code 0, and a run with handle 0 whose start is higher than any
  // item index, so a walk along the runs never moves into it.
  static void Fill(TextParagraph& p, std::vector<TextItem> items, std::vector<TextRun> runs) {
    items.push_back({0});
    runs.push_back({0x7FFFFFFF, 0});
    p.items = std::move(items);
    p.runs = std::move(runs);
  }
  RefPtr<CTextFormat> f20;
  RefPtr<CTextFormat> f40;
};

TEST(StyledString, ParagraphsExportWithTheirValuesAndRuns) {
  const ScopedRegistry registry;
  ParagraphFixture fx;
  TextParagraph first;
  TextParagraph second;
  first.next = &second;
  // The offset item is no character of its own. Its 500 becomes 500 * 20 / 1000 = 10 at font
  // height 20 and is added to the value of the a before it.
  ParagraphFixture::Fill(first, {{'a', 0, 0, 1}, {CODE_OFFSET, 0, 0, 500}, {'b', 0, 0, 2}},
                         {{0, fx.f20->handle()}});
  // A wide code doubles; the run after it names its item, not its character.
  ParagraphFixture::Fill(second, {{0x8141, 0, 0, 7}, {'c', 0, 0, 3}},
                         {{0, fx.f20->handle()}, {1, fx.f40->handle()}});
  CStyledItemString out;
  StyledStringFromParagraphs(&first, out);
  EXPECT_EQ(out.str(),
            "ab\x12\x41\x81"
            "c");
  const std::vector<int32_t> values(out.itemValues().begin(), out.itemValues().end());
  // There is one value for each byte. The paragraph end gets 0, and a wide code puts its value on
  // the second of its two bytes, which come out low byte first.
  EXPECT_EQ(values, (std::vector<int32_t>{1 + 10, 2, 0, 0, 7, 3}));
  // Item 1 of the second paragraph is byte 5: three bytes from the first paragraph and two from
  // the wide code. Both paragraphs open in the same format, so no run starts at 3.
  EXPECT_EQ(Runs(out), (std::vector<StyledRun>{{0, fx.f20->handle()}, {5, fx.f40->handle()}}));
}

TEST(StyledString, SetTextGivesEngineTextOneParagraphInTheFirstFormat) {
  const ScopedRegistry registry;
  const auto body = TestPointText("old", 600);
  // Builds the text in the engine first, so that SetText has existing engine text to replace.
  body->BuildEngineText();
  CTextSettings& settings = body->settings();
  ASSERT_TRUE(SetText(*body->holder(), "brand new", settings));
  TextParagraph* text = nullptr;
  ASSERT_EQ(TEGetFrameText(body->holder()->engine(), body->engineFrame(), &text), TE_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Next(), nullptr);
  CStyledItemString out;
  StyledStringFromParagraphs(text, out);
  EXPECT_EQ(out.str(), "brand new");
  EXPECT_EQ(Runs(out), (std::vector<StyledRun>{{0, settings.formats->front()->handle()}}));

  // Two paragraphs in two formats come back as they went in.
  const FormatHandle first = settings.formats->front()->handle();
  // A copy looks the same but has its own handle, which keeps the two runs from merging.
  const auto other = MakeRef<CTextFormat>(*settings.formats->front(), &settings);
  const CStyledString two = Styled(
      "ab\x12"
      "cd",
      {{0, first}, {3, other->handle()}});
  ASSERT_TRUE(SetStyledText(*body->holder(), two, settings));
  // The text has to be fetched again, since the old pointer led to the paragraphs that were just
  // replaced.
  ASSERT_EQ(TEGetFrameText(body->holder()->engine(), body->engineFrame(), &text), TE_OK);
  // The same out is used a second time, so the export must replace the earlier "brand new" and its
  // run.
  StyledStringFromParagraphs(text, out);
  EXPECT_EQ(out.str(), two.str());
  EXPECT_EQ(Runs(out), Runs(two));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// An empty paragraph is a paragraph of its own wherever it stands, whether it holds the start
// mark that a styled string leaves or, typed or built from plain text, no item at all: it comes
// back as its end.
TEST(StyledString, EmptyParagraphsComeBackFromTheEngine) {
  const ScopedRegistry registry;
  // The empty paragraph stands in the middle, at the front, at the end, and in the last text
  // everywhere.
  const char* texts[] = {
      "a\x12\x12"
      "b",
      "\x12"
      "b",
      "a\x12", "\x12\x12"};
  for (const std::string text : texts) {
    std::string typed = text;
    // Plain text ends its paragraphs with a carriage return, styled strings with 0x12.
    std::replace(typed.begin(), typed.end(), '\x12', '\r');
    const auto built = TestFramedText(typed.c_str(), 600, {0, 0, 40000, 20000});
    const auto body = TestPointText("old", 600);
    body->BuildEngineText();
    CTextSettings& settings = body->settings();
    const FormatHandle format = settings.formats->front()->handle();
    ASSERT_TRUE(SetStyledText(*body->holder(), Styled(text.c_str(), {{0, format}}), settings));
    for (CTextBody* from : {built.get(), body.get()}) {
      TextParagraph* engineText = nullptr;
      ASSERT_EQ(TEGetFrameText(from->holder()->engine(), from->engineFrame(), &engineText), TE_OK);
      // The paragraphs as the engine holds them, joined by their ends.
      std::string expected;
      for (const TextParagraph* p = engineText; p; p = p->Next()) {
        // Ends are put between paragraphs, not after each, so a trailing empty paragraph shows as
        // a final 0x12.
        if (p != engineText) expected += '\x12';
        // Code 16 is the start mark 0x10. It and the end item are not characters of the text and
        // must not appear in the export.
        for (const TextItem& item : p->items)
          if (item.code != 16 && item.code != CODE_END) expected += static_cast<char>(item.code);
      }
      // Only the styled text must match the source string exactly. For the text built from plain
      // characters, the export is compared with what the engine holds.
      if (from == body.get()) {
        EXPECT_EQ(expected, text);
      }
      CStyledItemString out;
      StyledStringFromParagraphs(engineText, out);
      EXPECT_EQ(out.str(), expected) << text;
      EXPECT_EQ(out.itemValues().size(), expected.size());
      // All paragraphs share one format, so their runs join into one, even across empty
      // paragraphs.
      EXPECT_EQ(out.runCount(), 1u);
    }
  }
}

}  // namespace
}  // namespace crv
