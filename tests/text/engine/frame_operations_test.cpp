// Frame, chain and paragraph range operations, and the composer at the bounds of a line.
#include "support/text/engine/engine_fixture.h"

namespace crv {

TEST_F(EngineTest, RangeOperationsClampTheirBounds) {
  TextFrame* frame = NewFrame(100000, 10000);
  Append(frame, "abcdefgh");
  TextParagraph* p = frame->text;
  const FormatHandle other = host.AddFormat();
  SetFormatOnRange(engine, p, 5, 5, other);
  // A format change inside the 8 items would leave three runs; two show that the range was cut off
  // at the text's end.
  EXPECT_EQ(p->runs.size(), 2u);
  // These bounds are 2147483647 and -2147483647, far outside the text on both sides, and their sum
  // is 0.
  SetFormatOnRange(engine, p, 0x7FFFFFFF, static_cast<int32_t>(0x80000001), other);
  ASSERT_EQ(p->runs.size(), 2u);
  EXPECT_EQ(p->runs.front().format, other);
  // A start before the text and a length beyond it delete everything, but the paragraph itself
  // stays and can still be read.
  EXPECT_TRUE(DeleteParagraphItems(engine, p, -4, 1000));
  EXPECT_EQ(p->ItemCount(), 0);
}

TEST_F(EngineTest, SplittingBeforeTheFirstParagraphMovesTheWholeText) {
  // With no height not even the first line fits, so `a` holds the head of the text while its lines
  // all lie in `b`.
  TextFrame* a = NewFrame(3000, 0);
  TextFrame* b = NewFrame(3000, 10000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TELinkFrames(engine, a, b, &updates), TE_OK);
  Append(a, "one two");
  ASSERT_EQ(a->lines, nullptr);
  ASSERT_EQ(SplitChainAt(engine, a, b), TE_OK);
  EXPECT_EQ(a->text, nullptr);
  EXPECT_EQ(TextOf(b->text), "one two");
  // `b` now heads its own chain and is numbered from 0 again. The frames are no longer linked, so
  // splitting them a second time finds nothing to split.
  EXPECT_EQ(b->sequence, 0);
  EXPECT_EQ(SplitChainAt(engine, a, b), TE_ERR_MISSING);
}

TEST_F(EngineTest, AutoHeightEndsAtTheLastBaseline) {
  TextFrame* frame = NewFrame(3000, 10);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEEnableAutoHeight(engine, frame, &updates), TE_OK);
  Append(frame, "one two three");
  ASSERT_EQ(LinesOf(frame), (std::vector<std::string>{"one ", "two ", "three"}));
  // The first baseline lies 1000 down and the other two follow at 1200 each, so the frame grows
  // from 10 to 3400, with nothing added for the last line's descent.
  EXPECT_EQ(frame->height, 1000 + 2 * 1200);
}

TEST_F(EngineTest, ABreakCodeAtTheLineEndSetsItsAlignment) {
  TextFrame* frame = NewFrame(1000, 5000);
  Append(frame, "a\x14", host.AddFormat(0));
  ASSERT_NE(frame->lines, nullptr);
  // Format code 0 alone would centre the 600 wide letter at (1000 - 600) / 2 = 200; the break code
  // after it puts the line at the left edge instead.
  EXPECT_EQ(frame->lines->x, 0);
}

TEST_F(EngineTest, AnUnboundedLineTakesTheParagraphAndIsNotJustified) {
  TextFrame* frame = NewFrame(1000, 5000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEEnableAutoWidth(engine, frame, &updates), TE_OK);
  Append(frame, "one two three four", host.AddFormat(3));
  ASSERT_EQ(LinesOf(frame), (std::vector<std::string>{"one two three four"}));
  // Item 3 is the first space. Its advance stays the plain 600 because a line without a width
  // limit has no remainder to spread, although the format asks for justified text.
  EXPECT_EQ(frame->lines->paragraph->items[3].value, 600);
  EXPECT_EQ(frame->width, 18 * 600);
}

TEST_F(EngineTest, DeletingTheHeadOfAChainLeavesTheRestItsText) {
  TextFrame* a = NewFrame(3000, 1000);
  TextFrame* b = NewFrame(3000, 5000);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TELinkFrames(engine, a, b, &updates), TE_OK);
  Append(a, "one two\nsix");
  // Five characters fit the width and one line fits the height, so `b` begins in the middle of the
  // first paragraph. Deleting `a` therefore has to cut that paragraph, and "one " goes with the
  // frame that showed it.
  ASSERT_EQ(LinesOf(a), (std::vector<std::string>{"one "}));
  ASSERT_EQ(TEDeleteFrame(engine, a, &updates), TE_OK);
  EXPECT_EQ(TextOf(b->text), "two\nsix");
  EXPECT_EQ(b->sequence, 0);
  EXPECT_EQ(LinesOf(b), (std::vector<std::string>{"two", "six"}));
  TextFrame* copy = nullptr;
  ASSERT_EQ(TEDuplicateFrame(engine, b, 0, &copy), TE_OK);
  EXPECT_EQ(TextOf(copy->text), "two\nsix");
}

TEST_F(EngineTest, InsertedTextTakesTheParagraphFormatOfItsTarget) {
  host.unifies = true;
  const FormatHandle inserted = host.AddFormat();
  // Inserted at index 2 of "abcd", "xy" keeps one paragraph, "abxycd", while "xy\nzw" splits the
  // target into "abxy" and "zwcd".
  for (const char* pasted : {"xy", "xy\nzw"}) {
    TextFrame* frame = NewFrame(100000, 10000);
    Append(frame, "abcd");
    TextFrame* source = NewFrame(100000, 10000);
    Append(source, pasted, inserted);
    TextParagraph* paragraph = frame->text;
    int32_t index = 2;
    // The paragraph is passed by address and the call may change it, so the checks below start
    // again from frame->text.
    ASSERT_EQ(InsertTextInParagraph(engine, &paragraph, source->text, index), TE_OK);
    // Each paragraph's runs take the format of its lead: the target's for the first, the
    // pasted last paragraph's for the one that receives the target's second half.
    EXPECT_EQ(frame->text->runs.front().format, format);
    for (TextParagraph* p = frame->text; p; p = p->Next())
      EXPECT_EQ(p->RunCount(), 1) << pasted << " " << p->sequence;
    EXPECT_EQ(TextOf(frame->text), std::string("ab") + pasted + "cd");
  }
}

// The two auto bits add up, while a shape and the auto bits replace each other: setting a region
// clears auto height, and setting auto height clears an outline. The value 7 leaves the mode as it
// was.
TEST_F(EngineTest, FrameModesAddAutoBitsAndDropShapes) {
  const struct {
    uint16_t from;
    uint16_t set;
    uint16_t mode;
  } cases[] = {{MODE_AUTO_HEIGHT, MODE_AUTO_WIDTH, MODE_AUTO_BITS},
               {MODE_AUTO_BITS, MODE_RECTANGLE, 0},
               {MODE_OUTLINE, MODE_AUTO_HEIGHT, MODE_AUTO_HEIGHT},
               {MODE_AUTO_HEIGHT, MODE_REGION, MODE_REGION},
               {MODE_AUTO_WIDTH, 7, MODE_AUTO_WIDTH}};
  for (const auto& [from, set, mode] : cases) {
    TextFrame* frame = NewFrame(1000, 1000);
    frame->mode = from;
    // A nonzero start value makes the reset visible: each mode change that takes effect brings it
    // to 0, and only the ignored 7 leaves the 9.
    frame->modeCompanion = 9;
    // The points are filled in by hand so that the check below can tell a dropped outline from one
    // that was never there.
    if (from == MODE_OUTLINE) frame->outline = {{0, 0}, {1000, 0}, {0, 1000}};
    SetFrameMode(frame, set);
    EXPECT_EQ(frame->mode, mode) << from << " " << set;
    EXPECT_EQ(frame->modeCompanion, set == 7 ? 9 : 0) << from << " " << set;
    if (from == MODE_OUTLINE) {
      EXPECT_TRUE(frame->outline.empty());
    }
  }
}

}  // namespace crv
