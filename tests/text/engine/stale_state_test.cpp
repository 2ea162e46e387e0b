#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

TEST_F(EngineTest, LinesLeftStaleWhileUpdatesAreSuspendedAreReadOnlyOverTheirItems) {
  TextFrame* frame = NewFrame(6000, 5000);
  Append(frame, "alpha beta gamma delta epsilon");
  const TextPosition* position = nullptr;
  ASSERT_EQ(TEPlaceCaretAtPoint(engine, frame, format, &position, 20000, 20000), TE_OK);
  ASSERT_EQ(TESuspendUpdates(engine), TE_OK);
  std::vector<EditOp> deletions(25);
  for (EditOp& op : deletions) op.code = CODE_DELETE_BACKWARD;
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEApplyEdits(engine, &position, deletions, &updates), TE_OK);
  ASSERT_EQ(TextOf(frame->text), "alpha");
  // The lines still show the old ranges; hit tests, moves and highlights keep within the text.
  ASSERT_GT(LastLine(frame)->endItem, 5);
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
  ASSERT_EQ(TEPlaceCaretAtPoint(engine, frame, format, &position, 20000, 0), TE_OK);
  std::vector<EditOp> ops(2);
  ops[0].code = CODE_CARET_LEFT;
  ops[0].flag = 1;  // its caret info names no text
  ops[1].code = 'x';
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEApplyEdits(engine, &position, ops, &updates), TE_OK);
  EXPECT_EQ(ops[0].done, 1);
  EXPECT_EQ(TextOf(frame->text), "abx");
}

}  // namespace
}  // namespace crv
