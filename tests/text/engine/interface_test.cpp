/*
 * Drives the text engine through its TE calls and checks return codes, frame chains, composed
 * lines and what reaches the host. The fixture supplies an engine, a fixed-pitch host and a
 * default format, and its helpers make frames and append text. In that format a glyph advances 600
 * units and lines stand 1200 apart, so the expected numbers follow by hand: a frame 6000 wide
 * takes ten glyphs a line. Drawn runs pile up in the host, so a test that draws twice clears them
 * in between.
 */
#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

TEST(EngineObjects, HeadersAreChecked) {
  TextParagraph paragraph;
  paragraph.kind = 9;
  // The object already carries kind 9, which differs from the 5 asked for. The call must refuse
  // and leave the header as it was.
  EXPECT_EQ(InitEngineObject(paragraph, 5, kParagraphSize), TE_ERR_BAD_ARG);
  EXPECT_EQ(paragraph.kind, 9);
  ASSERT_EQ(InitEngineObject(paragraph, TE_KIND_PARAGRAPH, kParagraphSize), TE_OK);
  EXPECT_TRUE(IsEngineObject(&paragraph));
  // The magic has more than one element, and a mismatch in the second alone is enough for the
  // object to be rejected.
  paragraph.magic[1] = 0xEEDB;
  EXPECT_FALSE(IsEngineObject(&paragraph));
}

TEST(EngineObjects, UnlinkingJoinsTheNeighbours) {
  TextParagraph a, b, c;
  for (TextParagraph* p : {&a, &b, &c})
    ASSERT_EQ(InitEngineObject(*p, TE_KIND_PARAGRAPH, kParagraphSize), TE_OK);
  InsertAfter(&a, &c);
  // b goes in between a and c after c was already numbered, so the insertion has to renumber what
  // follows: c moves from 1 to 2.
  InsertAfter(&a, &b);
  EXPECT_EQ(c.sequence, 2);
  UnlinkObject(&b);
  EXPECT_EQ(a.next, &c);
  EXPECT_EQ(c.previous, &a);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(b.previous, nullptr);
  // After the unlink the chain is a, c, with indexes 0 and 1. Both -1 and 2 fall outside and give
  // null.
  EXPECT_EQ(ChainAt(&a, -1), nullptr);
  EXPECT_EQ(ChainAt(&a, 2), nullptr);
  EXPECT_EQ(EarlierInChain(&c, &c), &c);
  EXPECT_EQ(EarlierInChain(&c, &a), &a);
}

TEST_F(EngineTest, FrameHandlesAreCheckedAgainstTheInstance) {
  TextFrame* frame = nullptr;
  // A negative width is refused and the out pointer stays null, while a frame of zero size is
  // legal.
  EXPECT_EQ(TECreateFrame(engine, 0, &frame, -1, 10), TE_ERR_BAD_ARG);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(TECreateFrame(engine, 0, &frame, 0, 0), TE_OK);
  // The second instance shares the host but not the frame. Calls through it must refuse the handle
  // without touching the frame, which therefore is still the first one of its own engine at the
  // end.
  TextEngine other;
  ASSERT_EQ(TEInitialize(other, &host), TE_OK);
  const FrameUpdate* updates = nullptr;
  Box box;
  EXPECT_EQ(TERecomposeFrame(other, frame, &updates), TE_ERR_BAD_OBJECT);
  EXPECT_EQ(TEGetTextBounds(other, frame, &box), TE_ERR_BAD_OBJECT);
  EXPECT_EQ(TESetFrameSize(other, frame, &updates, 5, 5), TE_ERR_BAD_OBJECT);
  EXPECT_EQ(TEDeleteFrame(other, frame, &updates), TE_ERR_BAD_OBJECT);
  EXPECT_EQ(TEDestroyObject(other, frame), TE_ERR_BAD_OBJECT);
  EXPECT_EQ(RemoveFrame(other, frame), false);
  EXPECT_EQ(FirstFrame(engine), frame);
}

TEST_F(EngineTest, TheUpdateListGrowsAndEnds) {
  std::vector<TextFrame*> frames;
  // The host data runs from 1 to 11, so the 0 in the terminating entry cannot be mistaken for a
  // frame's value. At 1000 high a frame holds one line.
  for (int i = 0; i < 11; ++i)
    frames.push_back(NewFrame(6000, 1000, static_cast<uintptr_t>(i + 1)));
  const FrameUpdate* updates = nullptr;
  for (int i = 0; i + 1 < 11; ++i)
    ASSERT_EQ(TELinkFrames(engine, frames[i], frames[i + 1], &updates), TE_OK);
  // Eleven one-letter paragraphs put one line into each of the eleven linked frames, so each frame
  // gets an entry in the update list.
  ASSERT_EQ(TEAppendText(engine, frames[0], SourceOf("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk", format),
                         &updates),
            TE_OK);
  size_t count = 0;
  while (updates[count].frame) ++count;
  EXPECT_EQ(count, 11u);
  // Eleven entries and the terminator need twelve places. The capacity of 20 shows that the list
  // grows by more than one entry at a time.
  EXPECT_EQ(engine.updateCapacity, 20u);
  EXPECT_EQ(updates[count].hostData, 0u);
}

TEST_F(EngineTest, SuspendedUpdatesOnlyMark) {
  TextFrame* frame = NewFrame(6000, 10000);
  ASSERT_EQ(TESuspendUpdates(engine), TE_OK);
  const FrameUpdate* updates = nullptr;
  // The append succeeds while updates are suspended, but composition waits: the list holds just
  // its terminator, the frame has no lines yet, and the flag records the work that is due.
  ASSERT_EQ(TEAppendText(engine, frame, SourceOf("hello", format), &updates), TE_OK);
  EXPECT_EQ(updates->frame, nullptr);
  EXPECT_EQ(frame->lines, nullptr);
  EXPECT_NE(frame->stateFlags & STATE_RECOMPOSE, 0);
  // Resuming composes the marked frame and reports it, so a caller gets the delayed entries from
  // this call.
  ASSERT_EQ(TEResumeUpdates(engine, &updates), TE_OK);
  EXPECT_EQ(LinesOf(frame), (std::vector<std::string>{"hello"}));
  EXPECT_EQ(updates->frame, frame);
}

TEST_F(EngineTest, FrameLinesAndBounds) {
  TextFrame* frame = NewFrame(6000, 10000);
  const LineInfo* lines = nullptr;
  // Both start at 7, so a 0 afterwards must have been written by the call.
  uint16_t count = 7, continues = 7;
  ASSERT_EQ(TEGetFrameLines(engine, frame, &lines, &count, &continues), TE_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lines, nullptr);
  Append(frame, "one two three");
  ASSERT_EQ(TEGetFrameLines(engine, frame, &lines, &count, &continues), TE_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(lines[0].y, 1000);
  EXPECT_EQ(lines[1].y, 2200);
  // The array has an entry past the counted ones whose line is null, so it can also be walked
  // without the count.
  EXPECT_EQ(lines[2].line, nullptr);
  EXPECT_EQ(continues, 0);
  Box bounds;
  ASSERT_EQ(TEGetTextBounds(engine, frame, &bounds), TE_OK);
  // The bounds reach 963 above the first baseline and 378 below the last. With baselines at 1000
  // and 2200 that is 37 to 2578, a height of 2541.
  EXPECT_EQ(bounds.y, 1000 - 963);
  EXPECT_EQ(bounds.height, 1200 + 963 + 378);
}

TEST_F(EngineTest, DeletingTheMiddleFrameDeletesWhatItShowed) {
  TextFrame* a = NewFrame(3000, 1000);
  TextFrame* b = NewFrame(3000, 1000);
  TextFrame* c = NewFrame(3000, 1000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TELinkFrames(engine, a, b, &updates), TE_OK);
  ASSERT_EQ(TELinkFrames(engine, b, c, &updates), TE_OK);
  // Five glyphs fit in a width of 3000 and one line in a height of 1000, so the frames show "one
  // ", "two " and "three". Deleting b takes "two " out of the text, and c keeps its line.
  Append(a, "one two three");
  ASSERT_EQ(TEDeleteFrame(engine, b, &updates), TE_OK);
  EXPECT_EQ(TextOf(a->text), "one three");
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(LinesOf(c), (std::vector<std::string>{"three"}));
  // a is still linked to c and still holds the text, and a direct destroy is refused in that
  // state.
  EXPECT_EQ(TEDestroyObject(engine, a), TE_ERR_FAILED);
}

TEST_F(EngineTest, UnlinkingAndSplittingChains) {
  TextFrame* a = NewFrame(3000, 1000);
  TextFrame* b = NewFrame(3000, 1000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TELinkFrames(engine, a, b, &updates), TE_OK);
  Append(a, "one two");
  // Unlinking takes b out without taking text along: b ends up with neither text nor lines, and
  // the text stays with a.
  ASSERT_EQ(TEUnlinkFrame(engine, b, &updates), TE_OK);
  EXPECT_EQ(b->text, nullptr);
  EXPECT_EQ(b->lines, nullptr);
  ASSERT_EQ(TELinkFrames(engine, a, b, &updates), TE_OK);
  // Splitting, unlike unlinking, also cuts the text at the first item b shows. The space after
  // "one" belongs to the line in a, so it stays there.
  ASSERT_EQ(SplitChainAt(engine, a, b), TE_OK);
  EXPECT_EQ(TextOf(a->text), "one ");
  EXPECT_EQ(TextOf(b->text), "two");
  EXPECT_EQ(LinesOf(b), (std::vector<std::string>{"two"}));
}

TEST_F(EngineTest, DrawingHandsGlyphRunsToTheHost) {
  // The width of 1,000,000 keeps all 450 glyphs, 270,000 units, on one line. With at most 200
  // glyphs in a run that takes three runs or more.
  TextFrame* frame = NewFrame(1'000'000, 10000);
  Append(frame, std::string(450, 'x'));
  ASSERT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  ASSERT_GE(host.runs.size(), 3u);
  // The pen is carried over from run to run: each run must start exactly where the advances of the
  // one before it ended, with no gap and no overlap.
  int32_t x = frame->lines->x;
  for (const DrawnRun& run : host.runs) {
    EXPECT_LE(run.glyphs.size(), 200u);
    EXPECT_EQ(run.x, x);
    for (const GlyphEntry& glyph : run.glyphs) x += glyph.dx;
  }
  EXPECT_EQ(x, 450 * 600);
  host.runs.clear();
  TextFrame* two = NewFrame(100000, 10000);
  TextSource source = SourceOf("ab", format);
  // The second format starts at item 1, between the two letters. A run has one format, so two
  // glyphs make two runs.
  source.runs.push_back({1, host.AddFormat()});
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEAppendText(engine, two, source, &updates), TE_OK);
  ASSERT_EQ(TEDrawFrame(engine, two, nullptr), TE_OK);
  EXPECT_EQ(host.runs.size(), 2u);
  // The range is reversed, with its first line after its last. That counts as an empty range, not
  // as an error.
  const uint16_t range[2] = {2, 1};
  host.runs.clear();
  ASSERT_EQ(TEDrawFrameLines(engine, frame, range, nullptr), TE_OK);
  EXPECT_TRUE(host.runs.empty());
}

TEST(DrawingCodes, TypedCharactersAndDrawnCharacters) {
  // The two mappings are separate steps. Typed codes become items, where 1 and 13 are translated
  // and 27 passes unchanged; items become drawn characters, where 31 shows as a space and 26 as
  // character 45, the hyphen.
  EXPECT_EQ(MapCharToItem(1), CODE_PERIOD);
  EXPECT_EQ(MapCharToItem(27), 27);
  EXPECT_EQ(MapCharToItem(13), CODE_PARAGRAPH_SPLIT);
  EXPECT_EQ(MapCharToItem(8), CODE_DELETE_BACKWARD);
  EXPECT_EQ(ItemDisplayChar(31), CODE_SPACE);
  EXPECT_EQ(ItemDisplayChar(45), 45);
  EXPECT_EQ(ItemDisplayChar(26), 45);
}

TEST_F(EngineTest, TabLeadersFillTheGap) {
  const FormatHandle tabbed = host.AddFormat();
  // The x ends at 600 and the stop is at 6000. The gap of 5400 holds nine leaders of 600, which
  // gives the nine dots expected below.
  host.Format(tabbed).measures.tabStops = {{6000, 0, 0, '.'}};
  TextFrame* frame = NewFrame(20000, 5000);
  Append(frame, "x\ty", tabbed);
  ASSERT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  std::string drawn;
  for (const DrawnRun& run : host.runs)
    for (const GlyphEntry& glyph : run.glyphs) drawn.push_back(static_cast<char>(glyph.code));
  EXPECT_EQ(drawn, "x.........y");
  // A leader of no width is one blank.
  host.Format(tabbed).advance = 0;
  host.runs.clear();
  // A new frame is used so that its line is composed with the changed advance. The check here is
  // that drawing succeeds; the runs are not compared.
  TextFrame* narrow = NewFrame(20000, 5000);
  Append(narrow, "\t", tabbed);
  ASSERT_EQ(TEDrawFrame(engine, narrow, nullptr), TE_OK);
}

// The glyphs drawn, and the pen position where each 'z' starts.
std::string DrawnText(const FixedPitchHost& host, std::vector<int64_t>* zAt = nullptr) {
  std::string drawn;
  for (const DrawnRun& run : host.runs) {
    int64_t x = run.x;
    for (const GlyphEntry& glyph : run.glyphs) {
      if (zAt && glyph.code == 'z') zAt->push_back(x);
      drawn.push_back(static_cast<char>(glyph.code));
      x += glyph.dx;
    }
  }
  return drawn;
}

TEST_F(EngineTest, TabLeaderComesFromTheStopWhereTheTabEnds) {
  // The second tab runs from 5000 to the leaderless stop at 6000; the stop at 2000 lies behind.
  const FormatHandle tabbed = host.AddFormat();
  // The first tab runs from 600 to 2000: two dots take 1200 of the 1400 units and a blank fills
  // the other 200. The five b's then end at 5000, and the second tab is one blank up to 6000,
  // where the z starts.
  host.Format(tabbed).measures.tabStops = {{2000, 0, 0, '.'}, {6000, 0, 0, 32}};
  TextFrame* frame = NewFrame(20000, 5000);
  Append(frame, "a\tbbbbb\tz", tabbed);
  ASSERT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  std::vector<int64_t> zAt;
  EXPECT_EQ(DrawnText(host, &zAt), "a.. bbbbb z");
  EXPECT_EQ(zAt, std::vector<int64_t>{6000});
}

TEST_F(EngineTest, AlternatingLeadersEndAtTheTabStop) {
  // Kind 1 shifts the leaders of every second line by half a leader; the text after the tab
  // still starts at the stop.
  const FormatHandle tabbed = host.AddFormat();
  host.Format(tabbed).measures.tabStops = {{6000, 0, 1, '.'}};
  // The z ends at 6600 and the next word does not fit within 7000, so the text makes two lines
  // with a tab in each. The first gap of 5400 holds nine dots. In the second line a shift of 300
  // leaves room for eight, with a blank of 300 on either side.
  TextFrame* frame = NewFrame(7000, 5000);
  Append(frame, "y\tz y\tz", tabbed);
  ASSERT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  std::vector<int64_t> zAt;
  EXPECT_EQ(DrawnText(host, &zAt), "y.........z y ........ z");
  EXPECT_EQ(zAt, (std::vector<int64_t>{6000, 6000}));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST_F(EngineTest, JoiningFramesJoinsTheirTexts) {
  TextFrame* a = NewFrame(6000, 1000);
  TextFrame* b = NewFrame(6000, 1000);
  Append(a, "one");
  Append(b, "two");
  const FrameUpdate* updates = nullptr;
  // Nothing is put between the two texts. Both frames then refer to the same text, the one a
  // holds.
  ASSERT_EQ(TEJoinFrames(engine, a, b, &updates), TE_OK);
  EXPECT_EQ(TextOf(a->text), "onetwo");
  EXPECT_EQ(b->text, a->text);
  TextFrame* copy = nullptr;
  ASSERT_EQ(TEDuplicateFrame(engine, a, 9, &copy), TE_OK);
  EXPECT_EQ(TextOf(copy->text), "onetwo");
  // The duplicate gets its own copy of the text, so an edit in one does not show in the other.
  EXPECT_NE(copy->text, a->text);
  EXPECT_EQ(copy->hostData, 9u);
}

TEST_F(EngineTest, VerticalJustificationSpreadsTheLines) {
  // A line value of 0 weighs as 1: no division by zero.
  const FormatHandle flat = host.AddFormat();
  host.Format(flat).measures.lineHeight = 0;
  // Both formats must keep the lines in order and within the frame. How far the lines spread is
  // checked for the ordinary format only.
  for (FormatHandle with : {format, flat}) {
    TextFrame* frame = NewFrame(6000, 20000);
    ASSERT_EQ(TESetVerticalAlignment(engine, frame, VALIGN_JUSTIFY), TE_OK);
    Append(frame, "one\ntwo\nthree four five six seven", with);
    const FrameUpdate* updates = nullptr;
    ASSERT_EQ(TERecomposeFrame(engine, frame, &updates), TE_OK);
    // Starting from the smallest value lets the first line pass. The sums are made in 64 bits, so
    // a wild offset shows up as a failure instead of overflowing.
    int64_t previous = INT64_MIN;
    for (TextLine* line = frame->lines; line; line = line->Next()) {
      EXPECT_GE(line->offset, 0);
      EXPECT_GE(int64_t{line->y} + line->offset, previous);
      previous = int64_t{line->y} + line->offset;
    }
    EXPECT_LE(previous, 20000);
    if (with == format) {
      // Even with one word to a line the seven words would end at 1000 + 6 * 1200 = 8200, so a
      // last baseline beyond 15000 can only come from the spreading.
      EXPECT_GT(previous, 15000);
    }
  }
}

}  // namespace
}  // namespace crv
