/*
 * Checks the operations beneath the layout: format runs, letter case and variants, character
 * widths, and text going in and out as plain bytes or as a TextSource. The run and case tests work
 * on bare vectors without an engine, while the others use the fixture's engine and change the
 * host's formats to steer the widths. Run lists close with an entry at kRunEnd and item lists with
 * a default item; Runs and ItemsOf add these, so the tests write out only the contents.
 */
#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

std::vector<TextRun> Runs(std::initializer_list<TextRun> runs) {
  std::vector<TextRun> result(runs);
  result.push_back({kRunEnd, 0});
  return result;
}

TEST(FormatRuns, SettingAFormatSplitsAndMergesRuns) {
  constexpr FormatHandle A = 1, B = 2, N = 3;
  // Ranges are half open. In the first case N takes 2 to 4, so A keeps 0 and 1 and B starts again
  // at 5. In the second the range covers everything and one run is left; the last has to start A
  // anew at 3, behind the range.
  const struct {
    std::vector<TextRun> runs;
    int32_t start, end;
    std::vector<TextRun> expected;
  } cases[] = {
      {Runs({{0, A}, {3, B}}), 2, 5, Runs({{0, A}, {2, N}, {5, B}})},
      {Runs({{0, A}, {3, B}}), 0, 10, Runs({{0, N}})},
      {Runs({{0, A}, {3, B}, {6, A}}), 3, 6, Runs({{0, A}, {3, N}, {6, A}})},
      {Runs({{0, A}}), 0, 3, Runs({{0, N}, {3, A}})},
  };
  for (const auto& [runs, start, end, expected] : cases) {
    std::vector<TextRun> result = runs;
    int32_t capacity = 10;
    SetRunFormat(result, capacity, 10, start, end, N);
    // The sizes must agree before the loop below indexes both vectors.
    ASSERT_EQ(result.size(), expected.size()) << start << "-" << end;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(result[i].start, expected[i].start);
      EXPECT_EQ(result[i].format, expected[i].format);
    }
  }
}

TEST(FormatRuns, DeletingARunsItemsRemovesIt) {
  std::vector<TextRun> runs = Runs({{0, 1}, {3, 2}, {5, 1}});
  // Items 3 and 4 are all that the run of format 2 holds. With it gone, the two runs of format 1
  // touch and become one, leaving that run and the closing entry.
  DeleteRunRange(runs, 3, 5, 5);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].format, 1u);
}

TEST(CharClasses, CasePairsOfTheCodePage) {
  // 215 and 247 lie 32 apart, as a capital and its small letter do, but map to themselves, while
  // 223 and 255 are a pair. A code above one byte stays unchanged.
  const struct {
    uint16_t code, upper, lower;
  } cases[] = {{'a', 'A', 'a'}, {'Z', 'Z', 'z'}, {255, 223, 255},          {223, 223, 255},
               {215, 215, 215}, {247, 247, 247}, {0x1234, 0x1234, 0x1234}, {'1', '1', '1'}};
  for (const auto& [code, upper, lower] : cases) {
    EXPECT_EQ(TECharToUpper(code), upper) << code;
    EXPECT_EQ(TECharToLower(code), lower) << code;
  }
}

// The step through unsigned char matters where char is signed: a byte such as 0xE9 would otherwise
// widen to 0xFFE9 and look like a code with a variant.
std::vector<TextItem> ItemsOf(std::string_view text) {
  std::vector<TextItem> items;
  for (char c : text)
    items.push_back({static_cast<uint16_t>(static_cast<unsigned char>(c)), 0, 0, 0});
  items.push_back({});
  return items;
}

TEST(CharClasses, CaseOperationsAndVariants) {
  auto items = ItemsOf("hELLO wORLD");
  // Operation 3 makes the first letter of each word a capital and the rest small.
  ApplyCaseOrVariant(items, 0, 11, 3, 0);
  std::string text;
  for (size_t i = 0; i + 1 < items.size(); ++i) text.push_back(static_cast<char>(items[i].code));
  EXPECT_EQ(text, "Hello World");
  items = ItemsOf("Abc");
  // Operation 14 puts 0xFB in the high byte and turns small letters into capitals. Operation 0
  // then removes the high byte but cannot bring the old case back: the second item ends as "B",
  // not "b".
  ApplyCaseOrVariant(items, 0, 3, 14, 0);
  EXPECT_EQ(items[0].code, 0xFB00 | 'A');
  EXPECT_EQ(items[1].code, 0xFB00 | 'B');
  EXPECT_EQ(items[2].code, 0xFB00 | 'C');
  ApplyCaseOrVariant(items, 0, 3, 0, 0);
  EXPECT_EQ(items[1].code, 'B');
}

TEST_F(EngineTest, FormatSelectionEmptiesTheWidthCache) {
  const FormatHandle wide = host.AddFormat();
  host.Format(wide).advance = 900;
  ASSERT_EQ(TESelectFormat(engine, format), TE_OK);
  EXPECT_EQ(CharAdvance(engine, 'x'), 600);
  ASSERT_EQ(TESelectFormat(engine, wide), TE_OK);
  EXPECT_EQ(CharAdvance(engine, 'x'), 900);
  // The host's change is seen because the format is selected again after another one.
  host.Format(format).advance = 700;
  ASSERT_EQ(TESelectFormat(engine, format), TE_OK);
  EXPECT_EQ(CharAdvance(engine, 'x'), 700);
  // Fixed spaces ignore the size; double-byte codes are measured outside the cache.
  host.Format(wide).measures.letterSpacing = 10;
  ASSERT_EQ(TESelectFormat(engine, wide), TE_OK);
  EXPECT_EQ(CharAdvance(engine, 29), 177);
  EXPECT_EQ(CharAdvance(engine, 31), 1010);
  EXPECT_EQ(CharAdvance(engine, 0x42), 910);
  // The format is changed without being selected again. The double-byte code is measured anew, 300
  // + 10, while 0x42 keeps the 910 cached by the call above.
  host.Format(wide).advance = 300;
  EXPECT_EQ(CharAdvance(engine, 0x4142), 310);
  EXPECT_EQ(CharAdvance(engine, 0x42), 910);
}

TEST_F(EngineTest, AdvancesRoundHalvesAwayFromZero) {
  // A negative extent keeps its whole units: truncating x + 0.5 would make -5 into -4.
  for (const int32_t advance : {-5, 0, 5}) {
    host.Format(format).advance = advance;
    ASSERT_EQ(TESelectFormat(engine, format), TE_OK);
    EXPECT_EQ(CharAdvance(engine, 'x'), advance);
    // The next round gives the same handle another advance, so the engine has to forget it first.
    ForgetFormat(engine, format);
  }
}

TEST_F(EngineTest, PlainTextReadsAndWritesParagraphBytes) {
  TextParagraph* text = nullptr;
  // The literal is split because "C" is a hex digit and would otherwise be read as part of the
  // \x12 escape.
  ASSERT_EQ(ImportPlainText(engine, &text, format,
                            std::string_view("A--B\x12"
                                             "C")),
            TE_OK);
  // Two hyphens come in as one, and the byte 0x12 starts a new paragraph.
  EXPECT_EQ(TextOf(text), "A-B\nC");
  text->items.insert(text->items.begin(), TextItem{255, 0, 0, 0});
  std::vector<uint8_t> block;
  // Export does not mirror import: the paragraph break goes out as two 13s, not as 0x12, and a 0
  // ends the block.
  ASSERT_EQ(ExportPlainText(engine, text, block, false), TE_OK);
  EXPECT_EQ(block, (std::vector<uint8_t>{255, 'A', '-', 'B', 13, 13, 'C', 0}));
  TextParagraph* empty = CreateParagraph(engine, format, nullptr, 0);
  // The block still holds the earlier export; getting a lone 0 shows that it is replaced, not
  // added to.
  ASSERT_EQ(ExportPlainText(engine, empty, block, false), TE_OK);
  EXPECT_EQ(block, (std::vector<uint8_t>{0}));
  // A raised 'x' (variant 0xFF) is the character 'x'; a double-byte code is its two bytes.
  for (const uint16_t code : {uint16_t{0xFF78}, uint16_t{0x4142}})
    InsertItems(empty->items, empty->itemCapacity, std::vector{TextItem{code, 0, 0, 0}},
                empty->ItemCount());
  ASSERT_EQ(ExportPlainText(engine, empty, block, false), TE_OK);
  EXPECT_EQ(block, (std::vector<uint8_t>{'x', 0x42, 0x41, 0}));
  TextSource source;
  // A source has the same bytes, low byte first for the double-byte code, but closes with the
  // paragraph end instead of 0.
  ParagraphToSource(source, *empty);
  EXPECT_EQ(source.characters, (std::vector<uint8_t>{'x', 0x42, 0x41, CODE_PARAGRAPH_END}));
}

TEST_F(EngineTest, TextSourcesRoundTrip) {
  TextFrame* frame = NewFrame(100000, 100000);
  const FormatHandle other = host.AddFormat();
  TextSource source = SourceOf("ab\ncd", format);
  // Start 4 is the "d": the paragraph end after "ab" counts as position 2.
  source.runs.push_back({4, other});
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEAppendText(engine, frame, source, &updates), TE_OK);
  const TextSource* exported = nullptr;
  ASSERT_EQ(TEExportText(engine, frame->text, &exported), TE_OK);
  EXPECT_EQ(exported->characters,
            (std::vector<uint8_t>{'a', 'b', CODE_PARAGRAPH_END, 'c', 'd', CODE_PARAGRAPH_END}));
  ASSERT_EQ(exported->runs.size(), 2u);
  EXPECT_EQ(exported->runs[1].start, 4);
  EXPECT_EQ(exported->runs[1].format, other);
  int32_t length = 0;
  ASSERT_EQ(TEGetTextLength(engine, frame->text, &length), TE_OK);
  // Unlike the run starts, the length leaves paragraph ends out: two characters in each paragraph.
  EXPECT_EQ(length, 4);
}

}  // namespace
}  // namespace crv
