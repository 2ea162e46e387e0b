/*
 * These tests drive batch editing through TEApplyEdits and compare the text, the caret and the
 * lines with what each batch should give. EditTest starts every test with one empty frame and a
 * position at its start; its Apply edits at that position, and the engine writes its results back
 * into the ops. The random test sends the same codes through Model, a plain string with a caret,
 * and undoes some batches from those written-back ops. A test that works on a selection first
 * stores it in `position`, since Apply and the cut start from there.
 */
#include <random>

#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

// The text as a string with '\n' between paragraphs, and the caret as an offset in it.
struct Model {
  std::string text;
  size_t caret = 0;

  // A move or deletion at an edge of the text does nothing, so the caret stays within 0 and
  // text.size(). Inserting leaves the caret after the new character, and a paragraph split counts
  // as one character.
  void Apply(uint16_t code) {
    switch (code) {
      case CODE_CARET_LEFT:
        if (caret > 0) --caret;
        break;
      case CODE_CARET_RIGHT:
        if (caret < text.size()) ++caret;
        break;
      case CODE_DELETE_BACKWARD:
        // The caret steps back first, then the character it stands on goes: in "abc" with the
        // caret at 2, index 1 is erased, leaving "ac" and the caret at 1.
        if (caret > 0) text.erase(--caret, 1);
        break;
      case CODE_DELETE_FORWARD:
        if (caret < text.size()) text.erase(caret, 1);
        break;
      case CODE_PARAGRAPH_SPLIT: text.insert(caret++, 1, '\n'); break;
      default: text.insert(caret++, 1, static_cast<char>(code)); break;
    }
  }
};

class EditTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Eight characters of 600 fill a line, so short texts already wrap, while the height has room
    // for over 800 lines at the plain spacing of 1200.
    frame = NewFrame(8 * 600, 1'000'000);
    ASSERT_EQ(TEPlaceCaretAtStart(engine, frame, format, &position), TE_OK);
  }

  // Takes the ops by reference because callers read `done`, `inverse`, `value` and `caret` from
  // them afterwards. A failed ASSERT here leaves only this helper, not the calling test.
  void Apply(std::vector<EditOp>& ops) {
    const FrameUpdate* updates = nullptr;
    ASSERT_EQ(TEApplyEdits(engine, &position, ops, &updates), TE_OK);
    ASSERT_NE(updates, nullptr);
  }

  static EditOp Op(uint16_t code) {
    EditOp op;
    op.code = code;
    return op;
  }

  // Turns the engine's paragraph and item index into an offset in Model's string. Each paragraph
  // before the caret's adds its items plus one for the '\n': in "ab\nc", the caret after 'c' is 2
  // + 1 + 1 = 4. This holds while one item stands for one character.
  size_t CaretOffset() const {
    size_t offset = 0;
    const TextCaret& caret = position->active;
    for (TextParagraph* p = frame->text; p && p != caret.paragraph; p = p->Next())
      offset += static_cast<size_t>(p->ItemCount()) + 1;
    return offset + static_cast<size_t>(caret.itemIndex);
  }

  TextFrame* frame = nullptr;
  const TextPosition* position = nullptr;
};

TEST_F(EditTest, TypingAndMovingBuildTheText) {
  std::vector<EditOp> ops{Op('a'), Op('b'), Op(CODE_CARET_LEFT), Op('c')};
  Apply(ops);
  EXPECT_EQ(TextOf(frame->text), "acb");
  EXPECT_EQ(position->active.itemIndex, 2);
  // The op records the caret from before its move: 2, after "ab", although the move itself led to
  // 1.
  EXPECT_EQ(ops[2].caret.itemIndex, 2);
  EXPECT_EQ(ops[2].inverse, CODE_CARET_RIGHT);
  // Every op is done or recorded: replaying a batch of done ops changes nothing.
  for (EditOp& op : ops) op.done = 1;
  Apply(ops);
  EXPECT_EQ(TextOf(frame->text), "acb");
}

TEST_F(EditTest, EdgesOfTheTextMarkOpsDone) {
  std::vector<EditOp> ops{Op(CODE_DELETE_BACKWARD), Op(CODE_DELETE_FORWARD)};
  Apply(ops);
  EXPECT_EQ(ops[0].done, 1);
  EXPECT_EQ(ops[1].done, 1);
}

// The second offset meets the first with a sum of 100 - 100 = 0, so no offset item stays in the
// text and only "x" is left.
TEST_F(EditTest, OffsetsThatCancelLeaveNoItem) {
  EditOp up = Op(CODE_OFFSET), down = Op(CODE_OFFSET);
  up.value = 100;
  down.value = -100;
  std::vector<EditOp> ops{Op('x'), up, down};
  Apply(ops);
  EXPECT_EQ(TextOf(frame->text), "x");
  EXPECT_EQ(ops[1].inverse, CODE_OFFSET);
  // Undoing the first offset means applying the opposite amount, so the recorded value is -100 and
  // not the 100 that was passed in.
  EXPECT_EQ(ops[1].value, -100);
}

TEST_F(EditTest, EnterThenDeleteRestoresTheParagraphAndItsRuns) {
  const FormatHandle bold = host.AddFormat();
  EditOp boldB = Op('b');
  boldB.format = bold;
  std::vector<EditOp> typing{Op('a'), boldB, Op('c')};
  Apply(typing);
  const auto runs = frame->text->runs;
  std::vector<EditOp> ops{Op(CODE_CARET_LEFT), Op(CODE_PARAGRAPH_SPLIT)};
  Apply(ops);
  EXPECT_EQ(TextOf(frame->text), "ab\nc");
  std::vector<EditOp> back{Op(CODE_DELETE_BACKWARD)};
  Apply(back);
  EXPECT_EQ(TextOf(frame->text), "abc");
  // Joining the paragraphs must also join their runs again; a run left over from the split would
  // show here even though the text matches.
  EXPECT_EQ(frame->text->runs.size(), runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(frame->text->runs[i].start, runs[i].start);
    EXPECT_EQ(frame->text->runs[i].format, runs[i].format);
  }
}

TEST_F(EditTest, TypingOverASelectionReplacesIt) {
  std::vector<EditOp> typing{Op('a'), Op('b'), Op('c'), Op('d')};
  Apply(typing);
  const TextPosition* selected = nullptr;
  ASSERT_EQ(TESelectParagraph(engine, &selected, frame->text, 0), TE_OK);
  position = selected;
  std::vector<EditOp> ops{Op('x')};
  Apply(ops);
  EXPECT_EQ(TextOf(frame->text), "x");
}

TEST_F(EditTest, RandomBatchesMatchAStringModelAndUndo) {
  // The fixed seed gives the same batches on every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(5);
  const uint16_t codes[] = {'a',
                            'b',
                            'c',
                            ' ',
                            ' ',
                            'e',
                            'f',
                            CODE_PARAGRAPH_SPLIT,
                            CODE_DELETE_BACKWARD,
                            CODE_DELETE_FORWARD,
                            CODE_CARET_LEFT,
                            CODE_CARET_RIGHT};
  Model model;
  // The text grows from round to round, so later batches edit across several paragraphs and
  // wrapped lines.
  for (int round = 0; round < 150; ++round) {
    const std::string before = model.text;
    const size_t caretBefore = model.caret;
    std::vector<EditOp> ops;
    for (int n = 1 + static_cast<int>(random() % 12); n > 0; --n) {
      ops.push_back(Op(codes[random() % std::size(codes)]));
      model.Apply(ops.back().code);
    }
    Apply(ops);
    ASSERT_EQ(TextOf(frame->text), model.text) << round;
    ASSERT_EQ(CaretOffset(), model.caret) << round;
    // The lines are those of a fresh composition of the same text.
    TextFrame* fresh = NewFrame(frame->width, frame->height);
    // A source's last paragraph end starts no paragraph of its own.
    Append(fresh, model.text + (model.text.ends_with('\n') ? "\n" : ""));
    ASSERT_EQ(LinesOf(frame), LinesOf(fresh)) << round;
    // LinesOf has already matched in number and content, so stopping at the end of either chain
    // skips no line.
    for (TextLine *a = frame->lines, *b = fresh->lines; a && b; a = a->Next(), b = b->Next())
      ASSERT_EQ(a->y, b->y);
    const FrameUpdate* updates = nullptr;
    ASSERT_EQ(TEDeleteFrame(engine, fresh, &updates), TE_OK);
    // Every third batch is undone by its inverse ops, newest first.
    if (round % 3 == 2) {
      std::vector<EditOp> undo;
      // Newest first, since each op's caret and text are those the ops before it left behind. Ops
      // marked done had no effect, such as a deletion at an edge, and undoing them would change
      // text they never touched.
      for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
        if (op->done) continue;
        EditOp inverse = Op(op->inverse);
        inverse.value = op->value;
        inverse.format = op->format;
        // Deleting forward leaves the caret where it was, so putting the character back must not
        // move it either: with "ab" and the caret at 1, deleting and restoring 'b' has to end at
        // 1, not 2. The flag marks this case.
        inverse.flag = op->code == CODE_DELETE_FORWARD ? 1 : 0;
        undo.push_back(inverse);
      }
      Apply(undo);
      ASSERT_EQ(TextOf(frame->text), before) << round;
      ASSERT_EQ(CaretOffset(), caretBefore) << round;
      model.text = before;
      model.caret = caretBefore;
    }
  }
}

TEST_F(EditTest, CutAndPasteMoveText) {
  std::vector<EditOp> typing{Op('a'), Op('b'), Op(CODE_PARAGRAPH_SPLIT), Op('c'), Op('d')};
  Apply(typing);
  const TextPosition* all = nullptr;
  ASSERT_EQ(TESelectAtPoint(engine, frame, 0, 0, 6, &all), TE_OK);
  TextParagraph* cut = nullptr;
  const FrameUpdate* updates = nullptr;
  position = all;
  ASSERT_EQ(TECutSelection(engine, &position, &cut, &updates), TE_OK);
  EXPECT_EQ(TextOf(cut), "ab\ncd");
  EXPECT_EQ(TextOf(frame->text), "");
  ASSERT_EQ(TEPasteText(engine, &position, cut, &updates), TE_OK);
  // The same cut text is pasted again, so the first paste must leave it intact. The last paragraph
  // of one paste joins the first of the next, which gives the middle paragraph "cdab".
  ASSERT_EQ(TEPasteText(engine, &position, cut, &updates), TE_OK);
  EXPECT_EQ(TextOf(frame->text), "ab\ncdab\ncd");
}

}  // namespace
}  // namespace crv
