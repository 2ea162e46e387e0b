#include <random>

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

TEST_F(EngineTest, WiderRandomCallsKeepTheObjectsSound) {
  const FormatHandle justified = host.AddFormat(3);
  const FormatHandle graphic = host.AddFormat();
  host.Format(graphic).measures.ownFont = true;
  host.graphicFormats.push_back(graphic);
  host.Format(justified).measures.tabStops = {{3000, 1, 0, '.'}, {6000, 2, 4, '-'}};
  host.hyphenation["alpha"] = {2, 3};
  host.hyphenation["epsilon"] = {2, 4};
  const FormatHandle formats[] = {format, justified, graphic};
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    ASSERT_EQ(TEInitialize(engine, &host), TE_OK);
    std::mt19937 random(seed);
    std::vector<TextFrame*> frames;
    const TextPosition* position = nullptr;
    const FrameUpdate* updates = nullptr;
    auto pick = [&]() -> TextFrame* {
      return frames.empty() ? nullptr : frames[random() % frames.size()];
    };
    const char* texts[] = {"alpha beta\ngamma\tdelta epsilon zeta",
                           "\x10"
                           "alpha\x1b beta",
                           "\x10", "epsilon\x1a\x19xx\n\n\x17 ab\x18",
                           "a\tb\tc alphaalphaalphaalpha"};
    for (int step = 0; step < 800; ++step) {
      TextFrame* a = pick();
      TextFrame* b = pick();
      const FormatHandle f = formats[random() % 3];
      const uint32_t call = random() % 24;
      switch (call) {
        case 0:
          if (frames.size() < 6) frames.push_back(NewFrame(random() % 9000, random() % 6000));
          break;
        case 1:
          if (a && (!a->text || ChainItemCount(a->text) < 400))
            (void)TEAppendText(engine, a, SourceOf(texts[random() % 5], f), &updates);
          break;
        case 2:
          if (a && b) (void)TELinkFrames(engine, a, b, &updates);
          break;
        case 3:
          if (a) (void)TEUnlinkFrame(engine, a, &updates);
          break;
        case 4:
          if (a && frames.size() > 1 && TEDeleteFrame(engine, a, &updates) == TE_OK)
            std::erase(frames, a);
          break;
        case 5:
          if (a) (void)TESetFrameSize(engine, a, &updates, random() % 9000, random() % 6000);
          break;
        case 6:
          if (a)
            (void)TEPlaceCaretAtPoint(engine, a, f, &position, random() % 6000, random() % 6000);
          break;
        case 7:
          if (position) {
            std::vector<EditOp> ops(1 + random() % 5);
            for (EditOp& op : ops) {
              const uint16_t codes[] = {'x', ' ', 5, 6,  12, 1,  2,  3,  4,     23,
                                        24,  27,  9, 10, 16, 26, 19, 25, 0x8161};
              op.code = codes[random() % std::size(codes)];
              op.value = static_cast<int32_t>(random() % 400) - 200;
              op.format = random() % 2 ? f : 0;
              op.flag = random() % 3 == 0;
            }
            (void)TEApplyEdits(engine, &position, ops, &updates);
            // Undo in reverse.
            std::vector<EditOp> undo;
            for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
              if (!it->inverse) continue;
              EditOp op;
              op.code = it->inverse;
              op.value = it->value;
              op.format = it->format;
              undo.push_back(op);
            }
            if (!undo.empty() && position) (void)TEApplyEdits(engine, &position, undo, &updates);
          }
          break;
        case 8:
          if (position)
            (void)TEMovePosition(engine, &position, static_cast<uint16_t>(random() % 23));
          break;
        case 9:
          if (a) (void)TEDrawFrame(engine, a, nullptr);
          break;
        case 10:
          if (a)
            (void)TESelectAtPoint(engine, a, random() % 6000, random() % 6000,
                                  static_cast<uint16_t>(random() % 7), &position);
          break;
        case 11:
          if (a) {
            switch (random() % 4) {
              case 0: (void)TEEnableAutoHeight(engine, a, &updates); break;
              case 1: (void)TEDisableAutoHeight(engine, a, &updates); break;
              case 2: (void)TEEnableAutoWidth(engine, a, &updates); break;
              default: (void)TEDisableAutoWidth(engine, a, &updates); break;
            }
          }
          break;
        case 12:
          if (position && !IsCaret(*position)) {
            TextParagraph* cut = nullptr;
            (void)TECutSelection(engine, &position, &cut, &updates);
            if (cut && position) (void)TEPasteText(engine, &position, cut, &updates);
          }
          break;
        case 13:
          if (a && a->text && random() % 4 == 0) (void)TEDeleteText(engine, a->text, &updates);
          break;
        case 14:
          if (a) {
            TextFrame* copy = nullptr;
            if (frames.size() < 6 && TEDuplicateFrame(engine, a, 9, &copy) == TE_OK)
              frames.push_back(copy);
          }
          break;
        case 15:
          if (a && b) (void)TEJoinFrames(engine, a, b, &updates);
          break;
        case 16:
          if (position) {
            const FormatRunList* list = nullptr;
            if (TEGetSelectionFormats(engine, position, &list) == TE_OK && list) {
              FormatRunList changed = *list;
              for (FormatRunEntry& e : changed)
                if (e.format) e.format = f;
              (void)TESetSelectionFormats(engine, changed, &updates);
            }
          }
          break;
        case 17:
          if (a && a->text) {
            const TextSource* exported = nullptr;
            if (TEExportText(engine, a->text, &exported) == TE_OK && exported) {
              TextSource again = *exported;
              (void)TEReplaceText(engine, a->text, again, &updates);
            }
          }
          break;
        case 18:
          if (a && a->text && b) {
            TextParagraph* copy = nullptr;
            // Copies attached to their own chain double it: keep the texts short.
            if (ChainItemCount(a->text) < 400 && TECopyText(engine, a->text, &copy) == TE_OK &&
                copy)
              if (TEAttachText(engine, b, copy, &updates) != TE_OK)
                (void)TEDestroyObject(engine, copy);
          }
          break;
        case 19:
          if (a) {
            const TextPosition* p = nullptr;
            if (TEBeginSelection(
                    engine, a, random() % 6000, random() % 6000, [](uintptr_t, const Box&) {},
                    &p) == TE_OK) {
              (void)TEExtendSelection(
                  engine, a, random() % 6000, random() % 6000, [](uintptr_t, const Box&) {}, &p);
              (void)TEEndSelection(engine, a, &p);
              if (p) position = p;
            }
          }
          break;
        case 20:
          if (position) {
            CaretInfo anchor, active;
            if (TEGetSelectionInfo(engine, position, &anchor, &active) == TE_OK)
              (void)TESetSelectionInfo(engine, anchor, active, &position);
            (void)TEShowSelection(engine, position, [](uintptr_t, const Box&) {});
            (void)TEInvertCaret(engine, position, [](uintptr_t, const Box&) {});
          }
          break;
        case 21:
          if (a) {
            const uint16_t range[2] = {static_cast<uint16_t>(random() % 5),
                                       static_cast<uint16_t>(random() % 5)};
            (void)TEDrawFrameLines(engine, a, range, nullptr);
            (void)TESetVerticalAlignment(engine, a, static_cast<int32_t>(random() % 4));
            (void)TERecomposeFrame(engine, a, &updates);
          }
          break;
        case 22:
          if (a && a->text) {
            (void)TESelectParagraph(engine, &position, a->text,
                                    static_cast<uint16_t>(random() % 4));
          }
          break;
        case 23:
          if (random() % 2)
            (void)TESuspendUpdates(engine);
          else
            (void)TEResumeUpdates(engine, &updates);
          break;
      }
      for (TextFrame* frame : frames) {
        int walked = 0;
        for (EngineObjectHeader* p = frame->text; p && walked < 100000; p = p->previous) ++walked;
        for (EngineObjectHeader* p = frame->text; p && walked < 100000; p = p->next) ++walked;
        ASSERT_LT(walked, 100000) << "seed " << seed << " step " << step << " call " << call;
      }
      for (TextFrame* frame : frames)
        for (TextLine* line = frame->lines; line; line = line->Next()) {
          ASSERT_EQ(line->frame, frame);
          ASSERT_TRUE(IsParagraph(engine, line->paragraph));
          ASSERT_EQ(ChainHead(line->paragraph), ChainHead(frame)->text);
          if (engine.updatesEnabled) {
            ASSERT_LE(line->endItem, line->paragraph->ItemCount()) << seed << " " << step;
          }
        }
    }
  }
}

}  // namespace
}  // namespace crv
