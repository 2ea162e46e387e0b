/*
 * Turns points into text positions and moves, extends, saves and highlights them across two linked
 * frames. The fixture's text composes to four lines, two in each frame: "one two ", "three",
 * "four" and "five six". Tests expect item numbers within a paragraph, so "three" starts at item 8
 * of paragraph 0 although it begins a line. A position has an anchor and an active end, and the
 * two agree for a caret.
 */
#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

class PositionTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, as NewFrame and Append work on what it sets up.
    EngineTest::SetUp();
    // A height of 2500 has room for the baselines at 1000 and 2200 but not for one at 3400, hence
    // two lines a frame.
    first = NewFrame(6000, 2500, 1);
    second = NewFrame(6000, 2500, 2);
    const FrameUpdate* updates = nullptr;
    ASSERT_EQ(TELinkFrames(engine, first, second, &updates), TE_OK);
    Append(first, "one two three\nfour\nfive six");
  }

  // Asks for unit 0, a plain caret, in the first frame unless another is given. After a failed
  // call the result may be null, and the EXPECT does not stop the test.
  const TextPosition* At(int32_t x, int32_t y, TextFrame* frame = nullptr) {
    const TextPosition* position = nullptr;
    EXPECT_EQ(TESelectAtPoint(engine, frame ? frame : first, x, y, 0, &position), TE_OK);
    return position;
  }

  TextFrame* first = nullptr;
  TextFrame* second = nullptr;
};

TEST_F(PositionTest, PointsFindTheNearestCaret) {
  // The point 1300 lies between the glyph edges 1200 and 1800. The nearer one is 1200, in front of
  // item 2.
  const TextPosition* position = At(2 * 600 + 100, 1000);
  EXPECT_EQ(position->anchor.itemIndex, 2);
  EXPECT_EQ(position->anchor.x, 1200);
  // Far right of a line that does not end its paragraph: before its last space.
  position = At(50000, 1000);
  // The line has eight items, 0 to 7, and the last is the space, so the caret stops at 7 and not
  // at 8, where the next line starts.
  EXPECT_EQ(position->anchor.itemIndex, 7);
  // Below everything: the last line.
  position = At(0, 100000, second);
  EXPECT_EQ(position->anchor.paragraph->sequence, 2);
}

TEST_F(PositionTest, SelectionUnits) {
  const TextPosition* position = nullptr;
  // Unit 1 takes the word around the point: 700 lies in "one", so the selection is items 0 to 3,
  // without the space.
  ASSERT_EQ(TESelectAtPoint(engine, first, 700, 1000, 1, &position), TE_OK);
  EXPECT_EQ(position->anchor.itemIndex, 0);
  EXPECT_EQ(position->active.itemIndex, 3);
  // The whole text, from any point of either linked frame.
  const struct {
    TextFrame* frame;
    int32_t x, y;
  } wholeText[] = {{first, 700, 1000}, {first, 0, 0}, {second, 50000, 100000}, {second, -9, -9}};
  for (const auto& [frame, x, y] : wholeText) {
    ASSERT_EQ(TESelectAtPoint(engine, frame, x, y, 6, &position), TE_OK) << x << ", " << y;
    EXPECT_EQ(position->anchor.paragraphNumber, 0);
    EXPECT_EQ(position->anchor.itemIndex, 0);
    EXPECT_EQ(position->active.paragraphNumber, 2);
    // Paragraph 2 is "five six", whose eight items end at 8.
    EXPECT_EQ(position->active.itemIndex, 8);
  }
  // A frame without text has nothing to select, whichever unit is asked for.
  TextFrame* empty = NewFrame(100, 100);
  for (const uint16_t unit : {1, 6})
    EXPECT_EQ(TESelectAtPoint(engine, empty, 0, 0, unit, &position), TE_ERR_NO_HIT) << unit;
}

TEST_F(PositionTest, MoveCodes) {
  const TextPosition* position = At(600, 1000);
  EXPECT_EQ(TEMovePosition(engine, &position, 0), TE_NOTHING_DONE);
  // From item 1 the move selects the next word, "two", which is items 4 to 7.
  ASSERT_EQ(TEMovePosition(engine, &position, 1), TE_OK);
  EXPECT_EQ(position->anchor.itemIndex, 4);
  EXPECT_EQ(position->active.itemIndex, 7);
  ASSERT_EQ(TEMovePosition(engine, &position, 7), TE_OK);
  EXPECT_EQ(position->anchor.line, first->lines->Next());
  // From the last line of a frame into the first line of the next one.
  ASSERT_EQ(TEMovePosition(engine, &position, 7), TE_OK);
  EXPECT_EQ(position->anchor.frame, second);
  ASSERT_EQ(TEMovePosition(engine, &position, 17), TE_OK);
  EXPECT_EQ(position->anchor.paragraphNumber, 2);
  const TextPosition* last = At(0, 100000, second);
  // There is no line below the last one, and 99 is not a known move. Both answer that nothing was
  // done, which is not an error.
  EXPECT_EQ(TEMovePosition(engine, &last, 7), TE_NOTHING_DONE);
  EXPECT_EQ(TEMovePosition(engine, &last, 99), TE_NOTHING_DONE);
  ASSERT_EQ(TEMovePosition(engine, &last, 14), TE_OK);
  EXPECT_EQ(last->anchor.itemIndex, 0);
  ASSERT_EQ(TEMovePosition(engine, &last, 18), TE_OK);
  EXPECT_EQ(last->anchor.frame, first);
}

TEST_F(PositionTest, PositionsAreNormalisedAndChecked) {
  TextPosition position = EmptyPosition();
  position.anchor.paragraphNumber = 1;
  position.anchor.itemIndex = 2;
  position.active.paragraphNumber = 1;
  position.active.itemIndex = 2;
  // The two ends name the same item but differ in the side of the line break. Normalising gives
  // the anchor the side of the active end, so the pair is one caret.
  position.active.afterBreak = 1;
  NormalisePosition(position);
  EXPECT_EQ(position.anchor.afterBreak, 1);
  TextPosition bad;
  bad.magic = 0;
  CaretInfo anchor, active;
  EXPECT_EQ(TEGetSelectionInfo(engine, &bad, &anchor, &active), TE_ERR_BAD_OBJECT);
  const TextPosition* start = At(0, 1000);
  ASSERT_EQ(TEGetSelectionInfo(engine, start, &anchor, &active), TE_OK);
  // No item stands before the start of the text. The code before it is reported as a paragraph
  // end, and its advance is 0.
  EXPECT_EQ(anchor.codeBefore, CODE_PARAGRAPH_END);
  EXPECT_EQ(anchor.itemAdvance, 0);
  EXPECT_EQ(anchor.format, format);
  EXPECT_EQ(anchor.spaceAdvance, 600);
  const TextPosition* restored = nullptr;
  // The infos carry enough to rebuild the position, including the line it stood on.
  ASSERT_EQ(TESetSelectionInfo(engine, anchor, active, &restored), TE_OK);
  EXPECT_EQ(restored->anchor.line, first->lines);
}

TEST_F(PositionTest, HighlightCoversTheSelectedLines) {
  const TextPosition* position = nullptr;
  ASSERT_EQ(TESelectAtPoint(engine, first, 0, 1000, 6, &position), TE_OK);
  std::vector<Box> boxes;
  ASSERT_EQ(
      TEShowSelection(engine, position, [&](uintptr_t, const Box& box) { boxes.push_back(box); }),
      TE_OK);
  // One box for each of the four lines, over both frames. The caret call then does nothing,
  // because this position is a range.
  EXPECT_EQ(boxes.size(), 4u);
  EXPECT_EQ(TEInvertCaret(engine, position, [&](uintptr_t, const Box&) {}), TE_NOTHING_DONE);
}

TEST_F(PositionTest, MouseSelectionExtends) {
  const TextPosition* position = nullptr;
  auto ignore = [](uintptr_t, const Box&) {};
  ASSERT_EQ(TEBeginSelection(engine, first, 0, 1000, ignore, &position), TE_OK);
  // The point 1900 on the line "three" is nearest to the edge at 1800, three items into the line,
  // so the active end is 8 + 3 = 11.
  ASSERT_EQ(TEExtendSelection(engine, first, 1900, 2200, ignore, &position), TE_OK);
  ASSERT_EQ(TEEndSelection(engine, first, &position), TE_OK);
  EXPECT_EQ(position->anchor.itemIndex, 0);
  EXPECT_EQ(position->active.itemIndex, 11);
}

}  // namespace
}  // namespace crv
