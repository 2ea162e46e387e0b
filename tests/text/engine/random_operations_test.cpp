/*
 * Runs long random sequences of engine calls from fixed seeds on a handful of frames, and checks
 * the links between frames, lines and paragraphs after each step. The frame list and the current
 * position carry over from step to step, so a call meets whatever state the calls before it left.
 * Most results are thrown away, since a refusal is a fair answer to a random call; asserts stand
 * where a call has to succeed.
 */
#include <random>

#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

// Random calls of the interface on a few frames: whatever the order, nothing is used after it
// is freed and every frame's lines show its chain's text.
TEST_F(EngineTest, RandomCallsKeepTheObjectsSound) {
  const FormatHandle justified = host.AddFormat(3);
  const FormatHandle graphic = host.AddFormat();
  host.Format(graphic).measures.ownFont = true;
  host.graphicFormats.push_back(graphic);
  host.Format(justified).measures.tabStops = {{3000, 1, 0, '.'}, {6000, 2, 4, '-'}};
  // Both words occur in the texts below, so narrow frames also exercise breaks inside words.
  host.hyphenation["alpha"] = {2, 3};
  host.hyphenation["epsilon"] = {2, 4};
  const FormatHandle formats[] = {format, justified, graphic};
  // \020 is an inline graphic: in octal, so that the escape ends before the "a".
  const char* texts[] = {"alpha beta\ngamma\tdelta epsilon zeta", "\020alpha\x1b beta", "\x10",
                         "epsilon\x1a\x19xx\n\n\x17 ab\x18", "a\tb\tc alphaalphaalphaalpha"};
  // Fixed seeds make a failing sequence repeatable. The frames, the position and the update
  // pointer are declared inside the loop, because objects from before the new TEInitialize must
  // not be used after it.
  for (uint32_t seed : {3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u, 144u, 233u, 377u, 610u}) {
    ASSERT_EQ(TEInitialize(engine, &host), TE_OK);
    std::mt19937 random(seed);
    std::vector<TextFrame*> frames;
    const TextPosition* position = nullptr;
    const FrameUpdate* updates = nullptr;
    // Null until the first frame is made, hence the tests of a and b in the cases. Two picks may
    // return the same frame, so linking or joining a frame with itself is tried too.
    auto pick = [&]() -> TextFrame* {
      return frames.empty() ? nullptr : frames[random() % frames.size()];
    };
    for (int step = 0; step < 1500; ++step) {
      TextFrame* a = pick();
      TextFrame* b = pick();
      const FormatHandle f = formats[random() % 3];
      // The cases run from 0 to 28, though not in order. A new case needs a larger divisor here,
      // or it is not reached.
      switch (random() % 29) {
        case 0:
          // This case and the duplicating one stop at six frames, and splitting off swaps one for
          // one, so the list does not grow beyond that.
          if (frames.size() < 6)
            frames.push_back(NewFrame(3000 + random() % 6000, 1000 + random() % 5000));
          break;
        case 1:
          if (a) Append(a, "alpha beta\ngamma delta epsilon zeta");
          break;
        case 2:
          if (a && b) (void)TELinkFrames(engine, a, b, &updates);
          break;
        case 3:
          if (a) (void)TEUnlinkFrame(engine, a, &updates);
          break;
        case 4:
          // One frame is left in place, so the list does not become empty again once it has a
          // frame.
          if (a && frames.size() > 1) {
            ASSERT_EQ(TEDeleteFrame(engine, a, &updates), TE_OK);
            // The deleted frame has to leave the list at once: pick could return it later, and the
            // check after the switch walks all the listed frames.
            std::erase(frames, a);
          }
          break;
        case 5:
          // The width runs from 1000 to 8999, but the height may be 0, so a frame may have no room
          // for a line.
          if (a) (void)TESetFrameSize(engine, a, &updates, 1000 + random() % 8000, random() % 6000);
          break;
        case 6:
          // Carets are placed through the head of a chain only; later frames are skipped here.
          if (a && !a->previous)
            (void)TEPlaceCaretAtPoint(engine, a, format, &position, random() % 6000,
                                      random() % 6000);
          break;
        case 7:
          if (position) {
            // One to four edits go in as one batch. The call takes the address of the position and
            // may change it, so later cases test the pointer again.
            std::vector<EditOp> ops(1 + random() % 4);
            for (EditOp& op : ops) {
              const uint16_t codes[] = {'x',
                                        ' ',
                                        CODE_PARAGRAPH_SPLIT,
                                        CODE_DELETE_BACKWARD,
                                        CODE_DELETE_FORWARD,
                                        CODE_CARET_LEFT,
                                        CODE_CARET_DOWN};
              op.code = codes[random() % std::size(codes)];
            }
            (void)TEApplyEdits(engine, &position, ops, &updates);
          }
          break;
        case 8:
          if (position)
            (void)TEMovePosition(engine, &position, static_cast<uint16_t>(random() % 22));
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
          if (a && random() % 2)
            (void)TEEnableAutoHeight(engine, a, &updates);
          else if (a)
            (void)TEDisableAutoHeight(engine, a, &updates);
          break;
        case 12:
          // Cutting needs a range. The cut paragraphs are pasted straight back at the position the
          // cut left behind, which exercises both directions.
          if (position && !IsCaret(*position)) {
            TextParagraph* cut = nullptr;
            (void)TECutSelection(engine, &position, &cut, &updates);
            if (cut) (void)TEPasteText(engine, &position, cut, &updates);
          }
          break;
        case 14:
          if (a) {
            // The shape is a square of 4000 with a hole from 1500 to 2500 across and 1000 to 2500
            // down, so a row can offer two separate pieces. Both regions end with this block while
            // the frame lives on.
            auto region = CreateSpanRegion(500);
            ASSERT_EQ(MakeRectSpanRegion(region.get(), {0, 0, 4000, 4000}), TE_OK);
            auto hole = CreateSpanRegion(500);
            ASSERT_EQ(MakeRectSpanRegion(hole.get(), {1500, 1000, 1000, 1500}), TE_OK);
            ASSERT_EQ(SubtractSpanRegions(region.get(), hole.get(), region.get()), TE_OK);
            (void)TESetFrameRegion(engine, a, region.get(), &updates);
          }
          break;
        case 15:
          if (a && b) (void)TEJoinFrames(engine, a, b, &updates);
          break;
        case 16:
          if (a && frames.size() > 1) {
            // The call takes the address of the pointer and may put another frame there. After a
            // success the old pointer is dropped from the list and the returned one takes its
            // place; after a failure the list stays as it is.
            TextFrame* split = a;
            if (TESplitOffFrame(engine, &split, &updates) == TE_OK) {
              std::erase(frames, a);
              frames.push_back(split);
            }
          }
          break;
        case 17:
          if (a) {
            // A save of the chain loads into another instance.
            TestStream stream;
            // Writing has to begin before the head is registered, and the head is registered
            // before it is saved. The reading side mirrors this: begin, load, resolve, end, and
            // only then is the text compared.
            ASSERT_EQ(TEBeginWrite(engine), TE_OK);
            TextFrame* head = ChainHead(a);
            ASSERT_EQ(TERegisterObject(engine, head), TE_OK);
            ASSERT_EQ(
                TESaveFrame(engine, head, WriteTestStream, reinterpret_cast<uintptr_t>(&stream)),
                TE_OK);
            TextEngine other;
            ASSERT_EQ(TEInitialize(other, &host), TE_OK);
            ASSERT_EQ(TEBeginRead(other), TE_OK);
            TextFrame* loaded = nullptr;
            // The head is the one object registered here, and it is loaded under number 1.
            ASSERT_EQ(TELoadFrame(other, 1, &loaded, ReadTestStream,
                                  reinterpret_cast<uintptr_t>(&stream)),
                      TE_OK);
            ASSERT_EQ(TEResolveObject(other, loaded), TE_OK);
            ASSERT_EQ(TEEndRead(other, &updates), TE_OK);
            ASSERT_EQ(TextOf(loaded->text), TextOf(head->text));
          }
          break;
        case 13:
          // Whole texts are deleted in one of four draws, so that the other cases find some text
          // to work on more often.
          if (a && a->text && random() % 4 == 0) {
            (void)TEDeleteText(engine, a->text, &updates);
          }
          break;
        case 18:
          // Texts of 400 items or more are not extended here, which keeps 1500 steps from piling
          // up ever longer chains.
          if (a && (!a->text || ChainItemCount(a->text) < 400))
            (void)TEAppendText(engine, a, SourceOf(texts[random() % 5], f), &updates);
          break;
        case 19:
          if (a) {
            TextFrame* copy = nullptr;
            // The size is tested first: with six frames no copy is made, so no frame exists that
            // the list does not know.
            if (frames.size() < 6 && TEDuplicateFrame(engine, a, 9, &copy) == TE_OK)
              frames.push_back(copy);
          }
          break;
        case 20:
          if (position) {
            const FormatRunList* list = nullptr;
            if (TEGetSelectionFormats(engine, position, &list) == TE_OK && list) {
              // The engine hands out a const list, so the change is made in a copy. Entries whose
              // format is 0 keep it.
              FormatRunList changed = *list;
              for (FormatRunEntry& e : changed)
                if (e.format) e.format = f;
              (void)TESetSelectionFormats(engine, changed, &updates);
            }
          }
          break;
        case 21:
          if (a && a->text) {
            const TextSource* exported = nullptr;
            if (TEExportText(engine, a->text, &exported) == TE_OK && exported) {
              // The source is copied before it goes back in, so the replacement does not read from
              // the engine's own export while the text is being replaced.
              TextSource again = *exported;
              (void)TEReplaceText(engine, a->text, again, &updates);
            }
          }
          break;
        case 22:
          if (a && a->text && b) {
            TextParagraph* copy = nullptr;
            // Copies attached to their own chain double it: keep the texts short.
            if (ChainItemCount(a->text) < 400 && TECopyText(engine, a->text, &copy) == TE_OK &&
                copy)
              if (TEAttachText(engine, b, copy, &updates) != TE_OK)
                (void)TEDestroyObject(engine, copy);
          }
          break;
        case 23:
          if (a) {
            const TextPosition* p = nullptr;
            if (TEBeginSelection(
                    engine, a, random() % 6000, random() % 6000, [](uintptr_t, const Box&) {},
                    &p) == TE_OK) {
              (void)TEExtendSelection(
                  engine, a, random() % 6000, random() % 6000, [](uintptr_t, const Box&) {}, &p);
              (void)TEEndSelection(engine, a, &p);
              // The selection works on its own pointer, and the shared position changes only if
              // there is a result. An extension that fails leaves the last good one.
              if (p) position = p;
            }
          }
          break;
        case 24:
          if (position) {
            CaretInfo anchor, active;
            if (TEGetSelectionInfo(engine, position, &anchor, &active) == TE_OK)
              (void)TESetSelectionInfo(engine, anchor, active, &position);
            (void)TEShowSelection(engine, position, [](uintptr_t, const Box&) {});
            (void)TEInvertCaret(engine, position, [](uintptr_t, const Box&) {});
          }
          break;
        case 25:
          if (a) {
            // The two ends are drawn independently, so a reversed range such as 4 to 1 occurs as
            // well.
            const uint16_t range[2] = {static_cast<uint16_t>(random() % 5),
                                       static_cast<uint16_t>(random() % 5)};
            (void)TEDrawFrameLines(engine, a, range, nullptr);
            (void)TESetVerticalAlignment(engine, a, static_cast<int32_t>(random() % 4));
            (void)TERecomposeFrame(engine, a, &updates);
          }
          break;
        case 26:
          if (a && a->text) {
            (void)TESelectParagraph(engine, &position, a->text,
                                    static_cast<uint16_t>(random() % 4));
          }
          break;
        case 27:
          // A suspension can last over many steps, until a later draw resumes, so the other cases
          // also run on frames that are waiting to be composed.
          if (random() % 2)
            (void)TESuspendUpdates(engine);
          else
            (void)TEResumeUpdates(engine, &updates);
          break;
        case 28:
          if (position) {
            std::vector<EditOp> ops(1 + random() % 5);
            for (EditOp& op : ops) {
              const uint16_t codes[] = {'x', ' ', 5, 6,  12, 1,  2,  3,  4,     23,
                                        24,  27,  9, 10, 16, 26, 19, 25, 0x8161};
              op.code = codes[random() % std::size(codes)];
              // The cast comes before the subtraction because random() is unsigned: 0 - 200 would
              // wrap to a huge number instead of giving -200. The range is -200 to 199.
              op.value = static_cast<int32_t>(random() % 400) - 200;
              op.format = random() % 2 ? f : 0;
              op.flag = random() % 3 == 0;
            }
            (void)TEApplyEdits(engine, &position, ops, &updates);
            // Undo in reverse.
            std::vector<EditOp> undo;
            // Each applied edit may come back with the code of its inverse, and 0 means there is
            // none. The inverses run from last to first, since each one fits the state its own
            // edit left behind. Value and format are taken from the edit as it stands after the
            // call.
            for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
              if (!it->inverse) continue;
              EditOp op;
              op.code = it->inverse;
              op.value = it->value;
              op.format = it->format;
              undo.push_back(op);
            }
            // The first batch may have changed the position, so it is tested again before the
            // undo.
            if (!undo.empty() && position) (void)TEApplyEdits(engine, &position, undo, &updates);
          }
          break;
      }
      // Runs after every step, whichever case was drawn. A line must name the frame that holds it,
      // its paragraph must still be a valid object of this engine, and the head of that
      // paragraph's chain must be the text held by the head of the frame chain.
      for (TextFrame* frame : frames)
        for (TextLine* line = frame->lines; line; line = line->Next()) {
          ASSERT_EQ(line->frame, frame);
          ASSERT_TRUE(IsParagraph(engine, line->paragraph));
          ASSERT_EQ(ChainHead(line->paragraph), ChainHead(frame)->text);
          // Lines go stale while updates are suspended.
          if (engine.updatesEnabled) {
            ASSERT_LE(line->endItem, line->paragraph->ItemCount());
          }
        }
    }
  }
}

}  // namespace
}  // namespace crv
