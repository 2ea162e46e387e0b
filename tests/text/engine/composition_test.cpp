#include <fstream>
#include <sstream>

#include "support/test_files.h"
#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

std::string Trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::vector<std::string> ReadWords() {
  const Bytes bytes = ReadWholeFile(SourcePath("tests/text/engine/data/words.txt"));
  return {std::string(bytes.begin(), bytes.end())};
}

std::map<int, std::vector<size_t>> ReadTextwrapLengths() {
  std::ifstream file(SourcePath("tests/text/engine/data/textwrap-lines.txt"));
  std::map<int, std::vector<size_t>> result;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    int width = 0;
    char colon = 0;
    row >> width >> colon;
    for (size_t length = 0; row >> length;) result[width].push_back(length);
  }
  return result;
}

TEST_F(EngineTest, RaggedLinesBreakAsTextwrapDoes) {
  const std::string words = ReadWords().front();
  for (const auto& [columns, lengths] : ReadTextwrapLengths()) {
    TextFrame* frame = NewFrame(columns * 600, 3'000'000);
    Append(frame, words);
    const auto lines = LinesOf(frame);
    ASSERT_EQ(lines.size(), lengths.size()) << columns;
    int32_t n = 0;
    for (TextLine* line = frame->lines; line; line = line->Next(), ++n) {
      ASSERT_EQ(Trimmed(lines[static_cast<size_t>(n)]).size(), lengths[static_cast<size_t>(n)])
          << columns << " line " << n;
      ASSERT_EQ(line->y, 1000 + 1200 * n) << columns;
    }
  }
}

// The drawn width of a justified line: its start, every advance, the line's letter spacing.
int64_t DrawnRight(const TextLine& line) {
  const auto& items = line.paragraph->items;
  int32_t end = line.endItem;
  while (end > line.firstItem && items[static_cast<size_t>(end) - 1].code == CODE_SPACE) --end;
  int64_t x = line.x;
  for (int32_t i = line.firstItem; i < end; ++i) {
    x += items[static_cast<size_t>(i)].value;
    if (items[static_cast<size_t>(i)].code != CODE_SPACE &&
        items[static_cast<size_t>(i) + 1].code != CODE_SPACE && i + 1 < end)
      x += line.letterSpacing;
  }
  return x;
}

TEST_F(EngineTest, JustifiedLinesButTheLastFillTheWidth) {
  const FormatHandle justified = host.AddFormat(3);
  const int32_t width = 33 * 600 + 250;
  TextFrame* frame = NewFrame(width, 3'000'000);
  Append(frame, ReadWords().front().substr(0, 3000), justified);
  int lines = 0;
  for (TextLine* line = frame->lines; line && line->next; line = line->Next(), ++lines) {
    int32_t spaces = 0;
    for (int32_t i = line->firstItem; i < line->endItem - 1; ++i)
      spaces += line->paragraph->items[static_cast<size_t>(i)].code == CODE_SPACE;
    ASSERT_LE(std::abs(DrawnRight(*line) - width), std::max(spaces, 1)) << lines;
  }
  EXPECT_GT(lines, 50);
  const TextLine* last = ChainTail(frame->lines);
  EXPECT_LT(DrawnRight(*last), width - 600);
}

TEST_F(EngineTest, AlignmentPlacesTheLine) {
  const struct {
    int16_t code;
    int32_t x;
  } cases[] = {{0, 200}, {5, 0}, {4, 400}, {2, 400}};
  for (const auto& [code, x] : cases) {
    TextFrame* frame = NewFrame(1000, 5000);
    Append(frame, "a", host.AddFormat(code));
    ASSERT_NE(frame->lines, nullptr);
    EXPECT_EQ(frame->lines->x, x) << code;
    EXPECT_EQ(frame->lines->usedWidth, 600) << code;
  }
}

TEST_F(EngineTest, TabStopsAlignTheTextAfterThem) {
  const struct {
    uint8_t alignment;
    int32_t textStart;
  } cases[] = {{1, 10000 - 1200}, {0, 10000}, {2, 10000 - 600}, {3, 10000 - 600}};
  for (const auto& [alignment, textStart] : cases) {
    const FormatHandle tabbed = host.AddFormat();
    host.Format(tabbed).measures.tabStops = {{10000, alignment, 0, 32}};
    TextFrame* frame = NewFrame(20000, 5000);
    Append(frame, alignment == 3 ? "x\t1.5" : "x\t12", tabbed);
    const TextLine& line = *frame->lines;
    const TextItem& tab = line.paragraph->items[1];
    ASSERT_EQ(tab.code, CODE_TAB);
    EXPECT_EQ(line.x + 600 + tab.value, textStart) << int{alignment};
  }
}

TEST_F(EngineTest, TextFlowsOnThroughLinkedFrames) {
  TextFrame* first = NewFrame(6000, 2500);
  TextFrame* second = NewFrame(6000, 2500);
  TextFrame* third = NewFrame(6000, 2500);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TELinkFrames(engine, first, second, &updates), TE_OK);
  ASSERT_EQ(TELinkFrames(engine, second, third, &updates), TE_OK);
  Append(first, "one two three four five six seven eight nine ten eleven twelve");
  EXPECT_EQ(LinesOf(first), (std::vector<std::string>{"one two ", "three four "}));
  EXPECT_EQ(LinesOf(second), (std::vector<std::string>{"five six ", "seven "}));
  EXPECT_EQ(LinesOf(third), (std::vector<std::string>{"eight nine ", "ten eleven "}));
  EXPECT_EQ(TextContinues(*first), 1);
  EXPECT_EQ(TextContinues(*third), 1);
  EXPECT_EQ(second->lines->y, 1000);
  // Linking a frame into its own chain, or to itself, would close a loop.
  EXPECT_EQ(TELinkFrames(engine, third, first, &updates), TE_ERR_MISSING);
  EXPECT_EQ(TELinkFrames(engine, first, first, &updates), TE_ERR_MISSING);
}

TEST_F(EngineTest, ShrinkingTextEmptiesTheLaterFrames) {
  TextFrame* first = NewFrame(6000, 2500);
  TextFrame* second = NewFrame(6000, 2500, 2);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TELinkFrames(engine, first, second, &updates), TE_OK);
  Append(first, "one two three four five six seven");
  ASSERT_NE(second->lines, nullptr);
  ASSERT_EQ(TEReplaceText(engine, first->text, SourceOf("short", format), &updates), TE_OK);
  EXPECT_EQ(second->lines, nullptr);
  bool reported = false;
  for (const FrameUpdate* u = updates; u->frame; ++u) reported |= u->frame == second;
  EXPECT_TRUE(reported);
  EXPECT_EQ(TextContinues(*first), 0);
}

TEST_F(EngineTest, ForcedBreaksEndLinesAndFrames) {
  TextFrame* first = NewFrame(60000, 9000);
  TextFrame* second = NewFrame(60000, 9000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TELinkFrames(engine, first, second, &updates), TE_OK);
  TextSource source;
  source.characters = {'a', 'b', CODE_PARAGRAPH_END, 'c', 'd', CODE_LINE_BREAK,
                       'e', 'f', CODE_FRAME_BREAK,   'g', 'h'};
  source.runs = {{0, format}};
  ASSERT_EQ(TEAppendText(engine, first, source, &updates), TE_OK);
  EXPECT_EQ(LinesOf(first), (std::vector<std::string>{"ab", "cd\n", "ef\x0B"}));
  EXPECT_EQ(LinesOf(second), (std::vector<std::string>{"gh"}));
}

TEST_F(EngineTest, AFrameWithoutRoomForTextTakesNone) {
  // Indents that leave no width would otherwise never end an auto-height frame.
  const FormatHandle indented = host.AddFormat();
  host.Format(indented).measures.leftIndent = 700;
  host.Format(indented).measures.rightIndent = 400;
  TextFrame* frame = NewFrame(1000, 1000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEEnableAutoHeight(engine, frame, &updates), TE_OK);
  Append(frame, "some words", indented);
  EXPECT_EQ(frame->lines, nullptr);
}

TEST_F(EngineTest, AutoSizedFramesFollowTheirText) {
  TextFrame* tall = NewFrame(3000, 1000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEEnableAutoHeight(engine, tall, &updates), TE_OK);
  Append(tall, "aa bb cc dd ee");
  EXPECT_EQ(LinesOf(tall).size(), 3u);
  EXPECT_EQ(tall->height, 1000 + 2 * 1200);
  TextFrame* wide = NewFrame(1000, 10000);
  ASSERT_EQ(TEEnableAutoWidth(engine, wide, &updates), TE_OK);
  Append(wide, "a longer line\nshort");
  EXPECT_EQ(wide->width, 13 * 600);
}

TEST_F(EngineTest, LongWordsAreBrokenByForceAndWordsHyphenated) {
  TextFrame* frame = NewFrame(5 * 600, 100000);
  Append(frame, "abcdefghijkl");
  // Each piece leaves room for its hyphen.
  EXPECT_EQ(LinesOf(frame), (std::vector<std::string>{"abcd", "efgh", "ijkl"}));
  const FormatHandle speller = host.AddFormat();
  host.Format(speller).measures.hasSpeller = true;
  host.hyphenation["encyclopedia"] = {2, 5, 7, 9};
  TextFrame* hyphenated = NewFrame(11 * 600, 100000);
  Append(hyphenated, "an encyclopedia", speller);
  EXPECT_EQ(LinesOf(hyphenated), (std::vector<std::string>{"an encyclo", "pedia"}));
  EXPECT_NE(hyphenated->text->items[9].flags & ITEM_HYPHEN_TYPE, 0);
}

TEST_F(EngineTest, VerticalAlignmentOffsetsTheLines) {
  TextFrame* frame = NewFrame(6000, 10000);
  Append(frame, "one\ntwo");
  ASSERT_EQ(TESetVerticalAlignment(engine, frame, VALIGN_BOTTOM), TE_OK);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TERecomposeFrame(engine, frame, &updates), TE_OK);
  for (TextLine* line = frame->lines; line; line = line->Next())
    EXPECT_EQ(line->offset, 10000 - 2200);
}

TEST_F(EngineTest, RegionFramesFlowAroundHoles) {
  auto region = CreateSpanRegion(1000);
  ASSERT_EQ(MakeRectSpanRegion(region.get(), {0, 0, 12000, 6000}), TE_OK);
  auto hole = CreateSpanRegion(1000);
  ASSERT_EQ(MakeRectSpanRegion(hole.get(), {4800, 0, 2400, 6000}), TE_OK);
  ASSERT_EQ(SubtractSpanRegions(region.get(), hole.get(), region.get()), TE_OK);
  TextFrame* frame = NewFrame(12000, 6000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TESetFrameRegion(engine, frame, region.get(), &updates), TE_OK);
  Append(frame, "aaa bbb ccc ddd eee fff");
  const auto lines = LinesOf(frame);
  ASSERT_GE(lines.size(), 2u);
  // The first row holds a piece on each side of the hole.
  EXPECT_EQ(frame->lines->y, frame->lines->Next()->y);
  EXPECT_EQ(frame->lines->Next()->x, 7200);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A taller run moves its line down by its own spacing, whether it starts inside the line or is
// the word that wraps to the line's start.
TEST_F(EngineTest, ATallerRunMovesItsLineDownWhereverItStarts) {
  const FormatHandle tall = host.AddFormat();
  host.Format(tall).measures.lineHeight = 2400;
  const FormatHandle justified = host.AddFormat(3);
  for (const FormatHandle first : {format, justified})
    for (const int32_t tallFrom : {4, 5, 6}) {
      TextFrame* frame = NewFrame(4 * 600, 100000);
      TextSource source = SourceOf("aaa bbb", first);
      source.runs.push_back({tallFrom, tall});
      const FrameUpdate* updates = nullptr;
      ASSERT_EQ(TEAppendText(engine, frame, source, &updates), TE_OK);
      ASSERT_EQ(LinesOf(frame), (std::vector<std::string>{"aaa ", "bbb"})) << tallFrom;
      EXPECT_EQ(frame->lines->y, 1000) << tallFrom;
      EXPECT_EQ(frame->lines->Next()->y, 1000 + 2400) << tallFrom;
      EXPECT_EQ(frame->lines->Next()->tallestFormat, tall) << tallFrom;
    }
}

// A frame with room for a letter but not for a letter and its hyphen still shows the text, a
// letter to a line, ragged or justified.
TEST_F(EngineTest, ALineAlwaysTakesAnItem) {
  for (const int16_t alignment : {5, 3})
    for (const std::string_view text : {"abc", "ab cd"}) {
      TextFrame* frame = NewFrame(1000, 100000);
      Append(frame, text, host.AddFormat(alignment));
      std::vector<std::string> expected;
      for (char c : text)
        if (c != ' ') expected.push_back(std::string(1, c));
      if (text == "ab cd") expected[1] = "b ";
      EXPECT_EQ(LinesOf(frame), expected) << text << " " << alignment;
    }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A later paragraph's first line is placed one spacing of the paragraph before it below that
// paragraph's last baseline; a taller run on that line moves it down by the difference, as it
// would on any other line. Ascent and descent stay the format's own, so only the spacing counts:
// 1200 for the plain format, 2400 for the tall one, the first baseline one font size (1000) down.
TEST_F(EngineTest, ATallerRunMovesTheFirstLineOfALaterParagraphDown) {
  const FormatHandle tall = host.AddFormat();
  host.Format(tall).measures.lineHeight = 2400;
  const struct {
    std::string_view text;
    std::vector<TextRun> runs;  // after the plain run at 0
    std::vector<int32_t> baselines;
  } cases[] = {
      // The second paragraph begins with the tall word.
      {"aaa\nBBB ccc", {{4, tall}, {7, format}}, {1000, 1000 + 2400}},
      // The tall word follows a plain one on that line.
      {"aaa\nbbb CCC", {{8, tall}}, {1000, 1000 + 2400}},
      // Three paragraphs: the third follows the second's plain spacing, then is pushed by its
      // own tall word.
      {"aaa\nBBB ccc\nDDD", {{4, tall}, {7, format}, {12, tall}}, {1000, 3400, 3400 + 2400}},
      // Without a taller run nothing moves.
      {"aaa\nbbb\nccc", {}, {1000, 2200, 3400}},
  };
  for (const auto& [text, runs, baselines] : cases) {
    TextFrame* frame = NewFrame(100 * 600, 100000);
    TextSource source = SourceOf(text, format);
    source.runs.insert(source.runs.end(), runs.begin(), runs.end());
    const FrameUpdate* updates = nullptr;
    ASSERT_EQ(TEAppendText(engine, frame, source, &updates), TE_OK) << text;
    std::vector<int32_t> drawn;
    for (TextLine* line = frame->lines; line; line = line->Next()) drawn.push_back(line->y);
    EXPECT_EQ(drawn, baselines) << text;
  }
}

}  // namespace
}  // namespace crv
