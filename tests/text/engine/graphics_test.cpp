#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

class GraphicTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    graphic = host.AddFormat();
    host.Format(graphic).measures.ownFont = true;
    host.graphicFormats.push_back(graphic);
  }

  TextParagraph* TextIn(TextFrame* frame) {
    TextParagraph* text = nullptr;
    EXPECT_EQ(TEGetFrameText(engine, frame, &text), TE_OK);
    return text;
  }

  FormatHandle graphic = 0;
};

TEST_F(GraphicTest, ALeadingGraphicIsDrawnAsItsOwnRunBeforeTheText) {
  TextFrame* frame = NewFrame(20000, 5000);
  Append(frame,
         "\x10"
         "ab",
         graphic);
  ASSERT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  ASSERT_EQ(host.runs.size(), 2u);
  ASSERT_EQ(host.runs[0].glyphs.size(), 1u);
  EXPECT_EQ(host.runs[0].glyphs[0].code, CODE_GRAPHIC);
  // The graphic stands in the room the first line leaves for it, at the frame's left; the text
  // starts right of it, where the line and its hit tests begin.
  EXPECT_EQ(host.runs[0].x, 0);
  EXPECT_EQ(host.runs[0].glyphs[0].dx, 2000);  // the glyph box's width at size 1000
  ASSERT_EQ(frame->lines->x, 2000);
  EXPECT_EQ(host.runs[1].x, 2000);
  EXPECT_EQ(LineBox(*frame->lines).width, 3200);
}

TEST_F(GraphicTest, AParagraphOfTheGraphicAloneIsAnEmptyLine) {
  host.glyphBox = {0, -2000, 2000, 1000};
  TextFrame* frame = NewFrame(20000, 5000);
  Append(frame, "\x10", graphic);
  TextParagraph* text = TextIn(frame);
  EXPECT_EQ(text->items[0].flags & ITEM_LEADING_GRAPHIC, 0);
  ASSERT_NE(frame->lines, nullptr);
  EXPECT_EQ(frame->lines->x, 0);
  // The line is as high as the font's em box (-963 to 378), not the graphic's (-2000 to 1000).
  EXPECT_EQ(LineBox(*frame->lines).height, 963 + 378);
}

TEST_F(GraphicTest, ALineOfOnlyTheGraphicDrawsNoHyphen) {
  TextFrame* frame = NewFrame(20000, 5000);
  Append(frame, "\x10", graphic);
  TextParagraph* text = TextIn(frame);
  // A leading graphic broken after it at a requested break.
  text->items[0].flags |= ITEM_LEADING_GRAPHIC | ITEM_HYPHEN_POINT;
  ASSERT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  EXPECT_TRUE(host.runs.empty());

  // With text after it, the break's hyphen follows the text.
  host.runs.clear();
  Append(frame,
         "\x10"
         "ab",
         graphic);
  TextParagraph* second = text->Next();
  second->items[2].flags |= ITEM_HYPHEN_POINT;
  ASSERT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[1].glyphs.back().code, CODE_HYPHEN);
}

TEST_F(GraphicTest, DestroyingAParagraphReleasesTheGraphicOfItsLastFormat) {
  TextFrame* frame = NewFrame(20000, 5000);
  Append(frame,
         "\x10"
         "a\nplain",
         graphic);
  TextParagraph* text = TextIn(frame);
  // The second paragraph's format carries no graphic: only the first is reported.
  TextSource plain = SourceOf("b", format);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEAppendText(engine, frame, plain, &updates), TE_OK);
  ASSERT_EQ(TEDeleteText(engine, text, &updates), TE_OK);
  ASSERT_EQ(host.released.size(), 2u);  // "\x10a" and "plain", both of the graphic format
  EXPECT_EQ(host.released[0], graphic);
  EXPECT_EQ(host.released[1], graphic);
}

TEST_F(GraphicTest, DeletingCode16ItemsWalksOnAfterEachDeletion) {
  const struct {
    Code16Walk walk;
    bool remove;
    const char* after;
  } cases[] = {
      {Code16Walk::FromFirstItem, true, "a\x10"},
      {Code16Walk::AfterFirstItem, true,
       "\x10"
       "a\x10"},
      {Code16Walk::FromFirstItem, false,
       "\x10"
       "a\x10\x10"},
  };
  for (const auto& [walk, remove, after] : cases) {
    TextFrame* frame = NewFrame(20000, 5000);
    Append(frame,
           "\x10"
           "a\x10\x10",
           format);
    TextParagraph* text = TextIn(frame);
    text->stateFlags = 0;
    EXPECT_EQ(DeleteCode16Items(engine, text, remove, walk), 4);
    EXPECT_EQ(TextOf(text), after) << static_cast<int>(walk) << remove;
    EXPECT_TRUE(text->stateFlags & STATE_CHANGED);
  }
}

TEST_F(EngineTest, AFailingHostAnswersTheEnginesCodeInsteadOfThrowing) {
  const struct {
    FixedPitchHost::Failure failure;
    int16_t code;
  } cases[] = {{FixedPitchHost::Failure::OutOfMemory, TE_ERR_MEMORY},
               {FixedPitchHost::Failure::Other, TE_ERR_FAILED}};
  // Each case measures letters not measured before: the width cache would answer otherwise.
  const char* texts[] = {"abcdef", "ghijkl"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& [failure, code] = cases[i];
    TextFrame* frame = NewFrame(20000, 5000);
    host.failure = failure;
    host.extentsBeforeFailure = 3;
    const FrameUpdate* updates = nullptr;
    EXPECT_EQ(TEAppendText(engine, frame, SourceOf(texts[i], format), &updates), code);
    // The instance stays usable once the host recovers.
    host.extentsBeforeFailure = -1;
    EXPECT_EQ(TERecomposeFrame(engine, frame, &updates), TE_OK);
    EXPECT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  }
}

}  // namespace
}  // namespace crv
