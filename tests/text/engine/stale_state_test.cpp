/*
 * Compares the lines a text engine shows after edits with those a forced recomposition gives. Two
 * tests edit while updates are suspended, record the lines on resuming, then call
 * TERecomposeFrameNow and require equal records, so the engine's own full composition is the
 * reference. Another reads positions through lines that no longer match the text, and one replays
 * a caret move that has no text to return to. The position pointer is handed on from call to call,
 * so a call works on the selection that the one before it left.
 */
#include <random>
#include <tuple>

#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

using LineRecord = std::tuple<const TextParagraph*, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int16_t>;

// Copies the values out of the list that starts at frame->lines, since a later composition may
// replace the lines. The paragraph is kept as a pointer, so equal records mean the same paragraph
// object and not merely equal text. A frame without lines gives an empty vector.
std::vector<LineRecord> LineRecords(const TextFrame* frame) {
  std::vector<LineRecord> out;
  for (const TextLine* l = frame->lines; l; l = l->Next())
    out.emplace_back(l->paragraph, l->firstItem, l->endItem, l->y, l->x, l->offset, l->usedWidth,
                     l->box.x, l->box.y, l->box.width, l->ascentY, l->descentY, l->lastOfParagraph);
  return out;
}

// Edits made while updates are off are composed on resuming from the first changed paragraph on;
// the lines must come out as composing every frame of the chain again gives them.
TEST_F(EngineTest, ResumingComposesSuspendedEditsAsAWholeRecompositionWould) {
  const FormatHandle tall = host.AddFormat();
  host.Format(tall).measures.lineHeight = 2400;
  // Plain frames; a first frame shaped with a hole, whose rows have two pieces; a second frame
  // too short for the text, which ends cut off.
  enum class Frames { Plain, Shaped, Overflowing };
  for (const Frames frames : {Frames::Plain, Frames::Shaped, Frames::Overflowing})
    for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
      SCOPED_TRACE(static_cast<int>(frames));
      // Each pairing of frame kind and seed starts on a newly initialised engine; the formats
      // belong to the host and stay valid throughout.
      ASSERT_EQ(TEInitialize(engine, &host), TE_OK);
      std::mt19937 random(seed);
      TextFrame* first = NewFrame(5000, 4000);
      TextFrame* second = NewFrame(4000, frames == Frames::Overflowing ? 9000 : 30000);
      const FrameUpdate* updates = nullptr;
      if (frames == Frames::Shaped) {
        // The hole covers x 2000 to 3000 and y 1000 to 3000, so the rows beside it keep two pieces
        // 2000 wide, while the rows above and below stay whole. The subtraction writes its result
        // into its own first operand.
        auto region = CreateSpanRegion(500);
        ASSERT_EQ(MakeRectSpanRegion(region.get(), {0, 0, 5000, 4000}), TE_OK);
        auto hole = CreateSpanRegion(500);
        ASSERT_EQ(MakeRectSpanRegion(hole.get(), {2000, 1000, 1000, 2000}), TE_OK);
        ASSERT_EQ(SubtractSpanRegions(region.get(), hole.get(), region.get()), TE_OK);
        ASSERT_EQ(TESetFrameRegion(engine, first, region.get(), &updates), TE_OK);
      }
      ASSERT_EQ(TELinkFrames(engine, first, second, &updates), TE_OK);
      // i % 3 is 0 for 10 of the 30 pieces, so each tall piece is followed by two in the ordinary
      // format and line heights vary along the chain.
      for (int i = 0; i < 30; ++i) Append(first, "alpha beta gamma\ndelta", i % 3 ? format : tall);
      const TextPosition* position = nullptr;
      // Gives the rounds a valid position to start from; it is then carried through all of them.
      ASSERT_EQ(TEPlaceCaretAtPoint(engine, first, format, &position, 0, 0), TE_OK);
      for (int round = 0; round < 12; ++round) {
        // Nothing is composed between here and the resume, so from the second edit of a round on,
        // points are looked up in lines that may already be out of date.
        ASSERT_EQ(TESuspendUpdates(engine), TE_OK);
        for (int edit = 0; edit < 6; ++edit) {
          TextFrame* frame = random() % 2 ? first : second;
          // The points also fall outside the frames: y runs to 7999 in a first frame 4000 high, x
          // to 4999 in a second frame 4000 wide. A refused point skips this edit only.
          if (TESelectAtPoint(engine, frame, int32_t(random() % 5000), int32_t(random() % 8000),
                              static_cast<uint16_t>(random() % 3), &position) != TE_OK)
            continue;
          if (random() % 4 == 0) {
            const FormatRunList* list = nullptr;
            if (TEGetSelectionFormats(engine, position, &list) != TE_OK || !list) continue;
            // The engine hands out a pointer to a const list, so the change is made on a copy.
            // Entries whose format is 0 stay 0.
            FormatRunList changed = *list;
            for (FormatRunEntry& e : changed)
              if (e.format) e.format = random() % 2 ? tall : format;
            (void)TESetSelectionFormats(engine, changed, &updates);
            continue;
          }
          std::vector<EditOp> ops(1 + random() % 6);
          for (EditOp& op : ops) {
            // Typing, splitting and deleting in both directions are equally likely, so a single
            // batch can change the paragraphs as well as their items.
            const uint16_t codes[] = {'x', ' ', CODE_PARAGRAPH_SPLIT, CODE_DELETE_BACKWARD,
                                      CODE_DELETE_FORWARD};
            op.code = codes[random() % std::size(codes)];
          }
          (void)TEApplyEdits(engine, &position, ops, &updates);
        }
        ASSERT_EQ(TEResumeUpdates(engine, &updates), TE_OK);
        // Must be recorded before the next call composes the lines again. Only the first frame is
        // passed to that call, but the second is compared too, as it shows the rest of the same
        // text.
        const auto resumed = std::make_pair(LineRecords(first), LineRecords(second));
        ASSERT_EQ(TERecomposeFrameNow(engine, first, &updates), TE_OK);
        ASSERT_EQ(resumed, std::make_pair(LineRecords(first), LineRecords(second)))
            << "seed " << seed << " round " << round;
      }
    }
}

TEST_F(EngineTest, LinesLeftStaleWhileUpdatesAreSuspendedAreReadOnlyOverTheirItems) {
  TextFrame* frame = NewFrame(6000, 5000);
  Append(frame, "alpha beta gamma delta epsilon");
  const TextPosition* position = nullptr;
  ASSERT_EQ(TEPlaceCaretAtPoint(engine, frame, format, &position, 20000, 20000), TE_OK);
  ASSERT_EQ(TESuspendUpdates(engine), TE_OK);
  // The text has 30 characters and the caret, placed far beyond the frame, stands at its end: 25
  // deletions backward leave the 5 of "alpha".
  std::vector<EditOp> deletions(25);
  for (EditOp& op : deletions) op.code = CODE_DELETE_BACKWARD;
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEApplyEdits(engine, &position, deletions, &updates), TE_OK);
  ASSERT_EQ(TextOf(frame->text), "alpha");
  // The lines still show the old ranges; hit tests, moves and highlights keep within the text.
  ASSERT_GT(LastLine(frame)->endItem, 5);
  // With 5 items left, 5 is the index behind the last one and the highest a caret may have, though
  // the point hit lies in a line that still claims more items.
  for (uint16_t unit : {0, 1, 4}) {
    ASSERT_EQ(TESelectAtPoint(engine, frame, 5000, 2500, unit, &position), TE_OK) << unit;
    EXPECT_LE(position->active.itemIndex, 5);
  }
  EXPECT_EQ(TEMovePosition(engine, &position, 9), TE_OK);
  EXPECT_EQ(TEShowSelection(engine, position, [](uintptr_t, const Box&) {}), TE_OK);
  ASSERT_EQ(TEResumeUpdates(engine, &updates), TE_OK);
  EXPECT_EQ(LinesOf(frame), std::vector<std::string>{"alpha"});
}

TEST_F(EngineTest, AReplayedMoveFromATextThatIsGoneLeavesThePosition) {
  TextFrame* frame = NewFrame(6000, 5000);
  Append(frame, "ab");
  const TextPosition* position = nullptr;
  // The point lies right of the text, which puts the caret behind "b".
  ASSERT_EQ(TEPlaceCaretAtPoint(engine, frame, format, &position, 20000, 0), TE_OK);
  std::vector<EditOp> ops(2);
  ops[0].code = CODE_CARET_LEFT;
  ops[0].flag = 1;  // its caret info names no text
  ops[1].code = 'x';
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEApplyEdits(engine, &position, ops, &updates), TE_OK);
  // The move counts as done although the caret stayed where it was. Had it gone left, the "x"
  // typed next would have given "axb".
  EXPECT_EQ(ops[0].done, 1);
  EXPECT_EQ(TextOf(frame->text), "abx");
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A paragraph that a full frame cuts off hides everything after it, even a paragraph whose
// first line would fit: composing from a change there, at once or on resuming, shows it no more
// than composing everything does.
TEST_F(EngineTest, ResumingAfterAParagraphCutOffShowsNothingBeyondIt) {
  const FormatHandle tall = host.AddFormat();
  host.Format(tall).measures.lineHeight = 2400;
  const FormatHandle pulledUp = host.AddFormat();
  // The negative space before lifts this paragraph, so its line could find room where the line
  // before it did not.
  host.Format(pulledUp).measures.spaceBefore = -1500;
  TextFrame* frame = NewFrame(3000, 4000);
  Append(frame, "aaa\nbbb bbb\nccc", format);
  const TextPosition* position = nullptr;
  ASSERT_EQ(TEPlaceCaretAtPoint(engine, frame, format, &position, 0, 0), TE_OK);
  const FrameUpdate* updates = nullptr;
  // A failed ASSERT inside the lambda leaves only the lambda, and the test itself runs on.
  // Paragraphs count from 0, so 1 is "bbb bbb" and 2 is "ccc".
  const auto setFormat = [&](uint16_t paragraph, FormatHandle to) {
    ASSERT_EQ(TESelectParagraph(engine, &position, frame->text, paragraph), TE_OK);
    const FormatRunList* list = nullptr;
    ASSERT_EQ(TEGetSelectionFormats(engine, position, &list), TE_OK);
    FormatRunList changed = *list;
    for (FormatRunEntry& e : changed)
      if (e.format) e.format = to;
    ASSERT_EQ(TESetSelectionFormats(engine, changed, &updates), TE_OK);
  };
  setFormat(1, tall);
  setFormat(2, pulledUp);
  // The second line of "bbb bbb" does not fit: the text ends there.
  ASSERT_EQ(LineRecords(frame).size(), 2u);
  ASSERT_EQ(TESuspendUpdates(engine), TE_OK);
  // The edit goes into the paragraph that has no line, so resuming has to start beyond the point
  // where the text was cut off.
  ASSERT_EQ(TESelectParagraph(engine, &position, frame->text, 2), TE_OK);
  std::vector<EditOp> typed(1);
  typed[0].code = 'x';
  ASSERT_EQ(TEApplyEdits(engine, &position, typed, &updates), TE_OK);
  ASSERT_EQ(TEResumeUpdates(engine, &updates), TE_OK);
  const auto resumed = LineRecords(frame);
  // The count is also checked by itself, because the comparison below would pass if both ways of
  // composing showed the same surplus line.
  EXPECT_EQ(resumed.size(), 2u);
  ASSERT_EQ(TERecomposeFrameNow(engine, frame, &updates), TE_OK);
  EXPECT_EQ(resumed, LineRecords(frame));
}

}  // namespace
}  // namespace crv
