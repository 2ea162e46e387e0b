#include <random>

#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

// Random calls of the interface on a few frames: whatever the order, nothing is used after it
// is freed and every frame's lines show its chain's text.
TEST_F(EngineTest, RandomCallsKeepTheObjectsSound) {
  for (uint32_t seed : {3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u}) {
    ASSERT_EQ(TEInitialize(engine, &host), TE_OK);
    std::mt19937 random(seed);
    std::vector<TextFrame*> frames;
    const TextPosition* position = nullptr;
    const FrameUpdate* updates = nullptr;
    auto pick = [&]() -> TextFrame* {
      return frames.empty() ? nullptr : frames[random() % frames.size()];
    };
    for (int step = 0; step < 1500; ++step) {
      TextFrame* a = pick();
      TextFrame* b = pick();
      switch (random() % 18) {
        case 0:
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
          if (a && frames.size() > 1) {
            ASSERT_EQ(TEDeleteFrame(engine, a, &updates), TE_OK);
            std::erase(frames, a);
          }
          break;
        case 5:
          if (a) (void)TESetFrameSize(engine, a, &updates, 1000 + random() % 8000, random() % 6000);
          break;
        case 6:
          if (a && !a->previous)
            (void)TEPlaceCaretAtPoint(engine, a, format, &position, random() % 6000,
                                      random() % 6000);
          break;
        case 7:
          if (position) {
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
          if (position && !IsCaret(*position)) {
            TextParagraph* cut = nullptr;
            (void)TECutSelection(engine, &position, &cut, &updates);
            if (cut) (void)TEPasteText(engine, &position, cut, &updates);
          }
          break;
        case 14:
          if (a) {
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
            ASSERT_EQ(TELoadFrame(other, 1, &loaded, ReadTestStream,
                                  reinterpret_cast<uintptr_t>(&stream)),
                      TE_OK);
            ASSERT_EQ(TEResolveObject(other, loaded), TE_OK);
            ASSERT_EQ(TEEndRead(other, &updates), TE_OK);
            ASSERT_EQ(TextOf(loaded->text), TextOf(head->text));
          }
          break;
        case 13:
          if (a && a->text && random() % 4 == 0) {
            (void)TEDeleteText(engine, a->text, &updates);
          }
          break;
      }
      for (TextFrame* frame : frames)
        for (TextLine* line = frame->lines; line; line = line->Next()) {
          ASSERT_EQ(line->frame, frame);
          ASSERT_TRUE(IsParagraph(engine, line->paragraph));
          ASSERT_EQ(ChainHead(line->paragraph), ChainHead(frame)->text);
        }
    }
  }
}

}  // namespace
}  // namespace crv
