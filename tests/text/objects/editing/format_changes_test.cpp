// Format changes of a whole text and of a selection.
#include "text/objects/editing/format_changes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/primitives/line_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "render/context/render_context.h"
#include "support/device/described_attributes.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"
#include "support/text/objects/framed_texts.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/editing/edit_controller.h"
#include "text/objects/frame_reference.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {
namespace {

// The height of 10000 sets the limit that the tall font below runs into: its 20000 does not fit,
// while the 3000 used by the other framed texts does.
constexpr LongRect kFrame{0, 0, 40000, 10000};

// The format of every run of the body's text.
std::vector<const CTextFormat*> RunFormats(CTextBody& body) {
  // Collects borrowed pointers in reading order, paragraph by paragraph and run by run, so an
  // index or back() in a test refers to a position in the text. The list is a snapshot: after a
  // format change or typing it has to be fetched again, since runs may have been split or given
  // other formats.
  std::vector<const CTextFormat*> formats;
  TextParagraph* text = nullptr;
  // A failure gives an empty list, over which a range-for check passes without testing anything.
  // That is why some tests first assert that the list is not empty.
  if (TEGetFrameText(body.holder()->engine(), body.engineFrame(), &text) != TE_OK) return formats;
  for (const TextParagraph* p = text; p; p = p->Next())
    for (int32_t r = 0; r < p->RunCount(); ++r)
      formats.push_back(CTextFormat::FromHandle(p->runs[static_cast<size_t>(r)].format));
  return formats;
}

class FormatChangesTest : public ::testing::Test {
 protected:
  // The members are built in this order and destroyed in reverse. The context draws on the
  // canvas's device context, so it has to be declared after the canvas and go before it. Bodies
  // and editors are locals of the tests and are gone before any of these.
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  Canvas canvas{200, 100};
  CRenderContext context{canvas.dc()};
};

TEST_F(FormatChangesTest, ParagraphFormatsReachTheDefaultsAndEveryRun) {
  const auto body = TestFramedText("two\rparagraphs", 3000, kFrame);
  CTextSettings& settings = body->settings();
  ParagraphFormat format;
  // Far beyond what the engine accepts, so that the stored value shows the clamp to TEXT_MAX_COORD
  // in the defaults as well as in the runs.
  format.leftIndent = 300'000'000;
  format.spaceAfter = 0;
  // Bits of the mask choose which paragraph fields are taken from the format: 0x02 is the left
  // indent and 0x10 the space after. In later tests 0x04 is the alignment. Fields whose bit is
  // clear are not applied.
  const uint8_t mask[2] = {0x02 | 0x10, 0};
  ASSERT_TRUE(ApplyParagraphFormat(*body->holder(), settings, format, mask, true, false));
  EXPECT_EQ(settings.paragraphFormat->leftIndent, TEXT_MAX_COORD);
  const auto runs = RunFormats(*body);
  ASSERT_FALSE(runs.empty());
  for (const CTextFormat* run : runs) {
    EXPECT_EQ(run->paragraphFormat->leftIndent, TEXT_MAX_COORD);
    // A space after of 0 is stored as the format's line height.
    EXPECT_EQ(run->paragraphFormat->spaceAfter, run->lineHeight);
    EXPECT_GT(run->lineHeight, 0);
  }
  // Changing the whole text leaves no current position behind in the holder.
  EXPECT_EQ(body->holder()->position, nullptr);
}

TEST_F(FormatChangesTest, PointTextTakesOnlyItsAlignments) {
  // An alignment of 3 is not kept for point text and becomes the default, while 4 and 1 are stored
  // as given. The same result is expected in the settings and in the runs.
  const struct {
    int16_t alignment;
    int16_t stored;
  } cases[] = {{3, kDefaultAlignment}, {4, 4}, {1, 1}};
  for (const auto& [alignment, stored] : cases) {
    const auto body = TestPointText("point", 600);
    // The runs checked below are read from the engine's text, so it is built before the format is
    // applied.
    body->BuildEngineText();
    ParagraphFormat format;
    format.alignment = alignment;
    const uint8_t mask[2] = {0x04, 0};
    ASSERT_TRUE(ApplyParagraphFormat(*body->holder(), body->settings(), format, mask, true, false));
    EXPECT_EQ(body->settings().paragraphFormat->alignment, stored) << alignment;
    for (const CTextFormat* run : RunFormats(*body))
      EXPECT_EQ(run->paragraphFormat->alignment, stored) << alignment;
  }
}

TEST_F(FormatChangesTest, AFontTallerThanTheFrameIsRefused) {
  const auto body = TestFramedText("some text", 3000, kFrame);
  CharFormat format;
  // Twice the frame's height of 10000.
  FontRecord tall = TestFont(20000);
  format.charFont = std::make_unique<FontRecord>(tall);
  // For a CharFormat the bits have their own meaning: 0x08 selects charFont, and 0x01 in a later
  // test the space width.
  const uint8_t mask[2] = {0x08, 0};
  EXPECT_FALSE(ApplyCharFormat(*body->holder(), body->settings(), format, mask, true, false));
  // A refusal is complete: neither the defaults nor a run may have taken the font by the time the
  // call returns false.
  EXPECT_EQ(body->settings().charFormat->charFont, nullptr);
  for (const CTextFormat* run : RunFormats(*body)) EXPECT_EQ(run->ownFont, 0);
}

TEST_F(FormatChangesTest, TheEditorChangesTheSelectionOrTheTypingFormat) {
  const auto body = TestFramedText("abcdef", 3000, kFrame);
  CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
  // Differs from the body's font in weight alone, 700 against 400.
  const FontRecord bold = [] {
    FontRecord f = TestFont(3000);
    f.weight = 700;
    return f;
  }();
  // In a font mask 0x04 stands for the weight and 0x01, used further down, for the height.
  const uint8_t weightOnly[2] = {0x04, 0};
  // Items 2 to 4 cover "cd", so the single run of "abcdef" is split into "ab", "cd" and "ef", with
  // weights 400, 700 and 400.
  ASSERT_TRUE(editor.SelectRange({0, 2, 0, 4}));
  ASSERT_TRUE(editor.ApplyFontChanges(bold, weightOnly));
  std::vector<uint16_t> weights;
  for (const CTextFormat* run : RunFormats(*body)) weights.push_back(run->font->weight);
  EXPECT_EQ(weights, (std::vector<uint16_t>{400, 700, 400}));
  // The settings' font takes the new weight too, although just a part of the text was selected.
  EXPECT_EQ(body->settings().attributes.font->weight, 700);

  // At a caret only the typing format changes; typed text takes it.
  ASSERT_TRUE(editor.SelectRange({0, 6, 0, 6}));
  FontRecord light = TestFont(3000);
  light.weight = 300;
  ASSERT_TRUE(editor.ApplyFontChanges(light, weightOnly));
  // The pending format lives in the edit queue until a character is typed.
  ASSERT_NE(editor.queue()->typingFormat.get(), nullptr);
  EXPECT_EQ(editor.queue()->typingFormat->font->weight, 300);
  (void)editor.OnKey(WM_CHAR, 'g', 1, 0, 0);
  // OnKey merely queues the character; the text and its runs change when the queue is flushed.
  editor.FlushEditQueue();
  weights.clear();
  for (const CTextFormat* run : RunFormats(*body)) weights.push_back(run->font->weight);
  EXPECT_EQ(weights.back(), 300);
}

TEST_F(FormatChangesTest, RunsTakeTheirNewMeasuresWithTheContextOnlyMeasuring) {
  const auto body = TestFramedText("two\rparagraphs", 3000, kFrame);
  CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
  CTextBlock& holder = *body->holder();
  // ChangeSelectionRuns works on the holder's current position, so the whole text is selected
  // first.
  ASSERT_EQ(TESelectAtPoint(holder.engine(), body->engineFrame(), 0, 0, kSelectWholeText,
                            &holder.position),
            TE_OK);
  const uint16_t before = context.GetRenderFlags();
  // The flags are recorded from inside the callback, because they are set for the duration of the
  // change and put back afterwards.
  std::vector<uint16_t> during;
  const FrameUpdate* updates = nullptr;
  ASSERT_TRUE(ChangeSelectionRuns(
      holder, body->settings(),
      [&](const CTextFormat&, CTextFormat&) {
        during.push_back(holder.measureContext->GetRenderFlags());
        return 1;
      },
      &updates));
  // Without this the loop below would also pass if the callback had never been called.
  ASSERT_FALSE(during.empty());
  for (uint16_t flags : during) EXPECT_EQ(flags, before | RF_DEVICE_COORDS);
  // The measuring flag must not outlast the call, or later drawing with this context would still
  // run with it.
  EXPECT_EQ(context.GetRenderFlags(), before);
}

// RecordArea is a plain function and cannot capture a local, so the areas gather in this shared
// list. A test has to clear it before the change it watches.
std::vector<LongRect> redrawn;
void RecordArea(CTextBody&, const LongRect& area) { redrawn.push_back(area); }

TEST_F(FormatChangesTest, ANewAlignmentPlacesPointTextAgainAndRedrawsBothPlaces) {
  const DescribedFill black = SolidFill(kBlackColor);
  ASSERT_TRUE(context.SetFill(false, &black));
  const LongPoint anchor{20000, 5000};
  for (const bool bySelection : {false, true}) {
    const auto body = TestPointText("point", 600);
    // Alignment 5 makes the text start at the anchor, as the check of left.left below confirms.
    body->PlaceFrame(anchor, 5, 2);
    CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
    CTextBlock& holder = *body->holder();
    LongRect left = kEmptyLongRect;
    // The old bounds have to be taken before the change, since they are one half of the expected
    // redraw area.
    body->GetBounds(&context, left, BoundsMode::Drawn, 0);
    ASSERT_NEAR(left.left, anchor.x, 100);
    // Installed after the first placing and measuring, so that the first recorded area belongs to
    // the alignment change.
    holder.redrawNotify = &RecordArea;
    redrawn.clear();
    ParagraphFormat centred;
    centred.alignment = 0;
    const uint8_t alignmentOnly[2] = {0x04, 0};
    // The same change is made by two routes: through the editor with all five letters selected,
    // and directly on the whole text. Both must place and redraw alike.
    if (bySelection) {
      ASSERT_TRUE(editor.SelectRange({0, 0, 0, 5}));
      ASSERT_TRUE(editor.ApplyParagraphFormat(centred, alignmentOnly));
    } else {
      ASSERT_TRUE(
          ApplyParagraphFormat(holder, body->settings(), centred, alignmentOnly, true, false));
    }
    LongRect middle = kEmptyLongRect;
    body->GetBounds(&context, middle, BoundsMode::Drawn, 0);
    // Centred on the anchor now.
    EXPECT_NEAR((middle.left + middle.right) / 2, anchor.x, 100) << bySelection;
    ASSERT_FALSE(redrawn.empty()) << bySelection;
    // For a text of width w the old place runs from 20000 to 20000 + w and the new one from 20000
    // - w/2 to 20000 + w/2. The first redraw has to cover 20000 - w/2 to 20000 + w, or remains of
    // the old drawing would stay visible.
    LongRect both;
    ASSERT_TRUE(UnionLongRect(left, middle, both));
    EXPECT_EQ(redrawn.front(), both) << bySelection;
  }
}

TEST_F(FormatChangesTest, AttributeSettersGiveRunsNewFormatsThatCopiesDoNotShare) {
  const AttributeRecord red{.code = 194, .data = {1, 2}};
  // Each case pairs a setter with the format slot it fills. SetFourthAttribute is the exception
  // that leaves the runs alone; ApplyFourthAttribute writes the same slot and does reach them.
  const struct {
    void (CTextBody::*set)(const AttributeRecord*);
    std::optional<AttributeRecord> CTextFormat::*slot;
    bool runsChange;
  } cases[] = {{&CTextBody::SetFill, &CTextFormat::fill, true},
               {&CTextBody::SetLineStyle, &CTextFormat::lineStyle, true},
               {&CTextBody::SetEffect, &CTextFormat::effect, true},
               {&CTextBody::ApplyFourthAttribute, &CTextFormat::fourthAttribute, true},
               {&CTextBody::SetFourthAttribute, &CTextFormat::fourthAttribute, false}};
  for (const auto& [set, slot, runsChange] : cases) {
    const auto original = TestFramedText("two\rparagraphs", 3000, kFrame);
    const RefPtr<CTextBody> copy = CTextBody::Clone(*original);
    (copy.get()->*set)(&red);
    // An optional without a value compares unequal to red, so the same expression also covers runs
    // that never had the attribute.
    for (const CTextFormat* run : RunFormats(*copy))
      EXPECT_EQ(run->*slot == red, runsChange) << runsChange;
    // The original's runs keep their attributes.
    for (const CTextFormat* run : RunFormats(*original)) EXPECT_FALSE(run->*slot == red);
    EXPECT_EQ(copy->holder()->position, nullptr);
  }
}

TEST_F(FormatChangesTest, TextOnAPathIsLaidOutAgainInItsNewFont) {
  const auto body = TestPointText("HILL", 3000);
  const auto path = MakeRef<CLinePrimitive>(LongPoint{2000, 20000}, LongPoint{30000, 20000});
  ASSERT_TRUE(body->SetFrameGeometry(path, 0, 1, 0, kDefaultObjectTransform, 1, 0));
  // Reads the rectangle anew at each call, so the second use sees the frame as laid out after the
  // font change.
  const auto frameHeight = [&] {
    LongRect r{};
    body->settings().frameRef->GetFrameRect(r);
    return r.bottom - r.top;
  };
  // The frame of text on a path is twice its tallest font high.
  EXPECT_EQ(frameHeight(), 6000);
  const FontRecord taller = TestFont(5000);
  const uint8_t heightOnly[2] = {0x01, 0};
  ASSERT_TRUE(ApplyFontChanges(*body->holder(), body->settings(), taller, heightOnly, true, false));
  // Twice the new height of 5000; a frame still sized for the old font would give 6000.
  EXPECT_EQ(frameHeight(), 10000);
  // The new layout must keep the text on its path and not turn it back into plain point text.
  EXPECT_TRUE(body->settings().HasPath());
}

TEST_F(FormatChangesTest, SetAlignmentChangesTheRunsOfACopyAloneAndPlacesPointTextAgain) {
  const auto original = TestFramedText("two\rparagraphs", 3000, kFrame);
  const RefPtr<CTextBody> copy = CTextBody::Clone(*original);
  // The runs of the clone have to get formats of their own here; writing into shared ones would
  // show up in the original, checked next.
  copy->settings().SetAlignment(copy->holder(), 2);
  for (const CTextFormat* run : RunFormats(*copy)) EXPECT_EQ(run->paragraphFormat->alignment, 2);
  for (const CTextFormat* run : RunFormats(*original))
    EXPECT_EQ(run->paragraphFormat->alignment, kDefaultAlignment);

  const DescribedFill black = SolidFill(kBlackColor);
  ASSERT_TRUE(context.SetFill(false, &black));
  const auto point = TestPointText("point", 600);
  point->PlaceFrame({20000, 5000}, 5, 2);
  // No PlaceFrame call follows: changing the alignment has to move the text by itself, from
  // starting at 20000 to being centred on it.
  point->settings().SetAlignment(point->holder(), 0);
  LongRect bounds = kEmptyLongRect;
  point->GetBounds(&context, bounds, BoundsMode::Drawn, 0);
  EXPECT_NEAR((bounds.left + bounds.right) / 2, 20000, 100);
}

TEST_F(FormatChangesTest, RunsBeyondParagraph450DoNotChange) {
  // Paragraphs count from 0, so 451 of them end with number 450 and still change. With 452 the
  // last is number 451, and then no run changes at all, not even those in the earlier paragraphs.
  const struct {
    size_t paragraphs;
    bool changes;
  } cases[] = {{451, true}, {452, false}};
  for (const auto& [paragraphs, changes] : cases) {
    std::string text;
    // The break goes before every paragraph but the first, so n paragraphs have n - 1 breaks and
    // no empty one at the end.
    for (size_t i = 0; i < paragraphs; ++i) text += i ? "\rp" : "p";
    // A point text placed anew, and a framed text given a paragraph format.
    const auto point = TestPointText(text.c_str(), 600);
    // The first placing gives the runs alignment 5 for both lengths. The second asks for 4, and
    // the longer text is expected to stay at 5.
    point->PlaceFrame({0, 0}, 5, 2);
    point->PlaceFrame({0, 0}, 4, 2);
    for (const CTextFormat* run : RunFormats(*point))
      EXPECT_EQ(run->paragraphFormat->alignment, changes ? 4 : 5) << paragraphs;
    // The frame is tall enough for 452 lines of a 600 high font, which need 271200 before any
    // extra spacing.
    const auto framed = TestFramedText(text.c_str(), 600, {0, 0, 40000, 400000});
    ParagraphFormat indented;
    indented.leftIndent = 700;
    const uint8_t leftOnly[2] = {0x02, 0};
    EXPECT_EQ(ApplyParagraphFormat(*framed->holder(), framed->settings(), indented, leftOnly, true,
                                   false),
              changes);
    // The defaults take the indent even when the call returns false for the longer text, unlike
    // the refused font, which leaves them as they were.
    EXPECT_EQ(framed->settings().paragraphFormat->leftIndent, 700);
    for (const CTextFormat* run : RunFormats(*framed))
      EXPECT_EQ(run->paragraphFormat->leftIndent, changes ? 700 : 0) << paragraphs;
  }
}

TEST_F(FormatChangesTest, AZeroSpaceWidthMeasuresTheSpaceAndIsStoredOnlyByTheEditorsFullCopy) {
  const auto body = TestFramedText("two words", 3000, kFrame);
  CharFormat given;
  given.spaceWidth = 123;
  const uint8_t spaceOnly[2] = {0x01, 0};
  // Gives the runs a known width of 123 first, so that a stored zero can be told from a width that
  // was kept.
  ASSERT_TRUE(ApplyCharFormat(*body->holder(), body->settings(), given, spaceOnly, true, false));
  for (const CTextFormat* run : RunFormats(*body)) EXPECT_EQ(run->charFormat->spaceWidth, 123);
  given.spaceWidth = 0;
  const struct {
    bool byEditor;
    int32_t stored;
  } cases[] = {{false, 123}, {true, 0}};
  // Both cases work on the same body, so their order matters: the direct call must find 123 and
  // keep it, and the editor then replaces it with 0. The other way round the 123 would already be
  // gone.
  for (const auto& [byEditor, stored] : cases) {
    if (byEditor) {
      CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
      ASSERT_TRUE(editor.SelectRange({0, 0, 0, 9}));
      ASSERT_TRUE(editor.ApplyCharFormat(given, nullptr));
    } else {
      // A null mask names no single field, in contrast to spaceOnly above.
      ASSERT_TRUE(ApplyCharFormat(*body->holder(), body->settings(), given, nullptr, true, false));
    }
    for (const CTextFormat* run : RunFormats(*body)) {
      EXPECT_EQ(run->charFormat->spaceWidth, stored) << byEditor;
      // The format's own space width is the font's space.
      EXPECT_GT(run->spaceWidth, 0) << byEditor;
    }
  }
}

// Setting the settings' fourth attribute touches nothing else; the setters that change the runs
// also start drawing text on a path afresh.
TEST_F(FormatChangesTest, OnlyTheSettersThatChangeRunsRestartPathText) {
  const AttributeRecord red{.code = 194, .data = {1, 2}};
  const struct {
    void (CTextBody::*set)(const AttributeRecord*);
    int32_t drawnAfter;
  } cases[] = {{&CTextBody::SetFourthAttribute, 2},
               {&CTextBody::ApplyFourthAttribute, 0},
               {&CTextBody::SetFill, 0}};
  for (const auto& [set, drawnAfter] : cases) {
    const RefPtr<CTextBody> body = TestPointText("HHLL", 3000);
    const auto path = MakeRef<CLinePrimitive>(LongPoint{2000, 20000}, LongPoint{30000, 20000});
    ASSERT_TRUE(body->SetFrameGeometry(path, 0, 1, 0, kDefaultObjectTransform, 0, 0));
    // Set after the path is in place, so that it stands for text partly drawn. A setter that
    // restarts the drawing brings it back to 0, and one that does not leaves the 2.
    body->holder()->pathCharsDrawn = 2;
    (body.get()->*set)(&red);
    EXPECT_EQ(body->holder()->pathCharsDrawn, drawnAfter);
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

FontRecord Weighted(uint16_t weight) {
  FontRecord font = TestFont(3000);
  font.weight = weight;
  return font;
}

// At a caret in a text of one character the font goes to what is typed next, as in any other
// text; only a text with nothing in it, or only a paragraph's start mark, changes its runs and its
// defaults as a whole.
TEST_F(FormatChangesTest, AFontChangeOnAnEmptyTextChangesItsRunsAndAOneLetterTextTypesInIt) {
  const uint8_t weightOnly[2] = {0x04, 0};
  {
    const auto body = TestFramedText("a", 3000, kFrame);
    CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
    // The caret stands after the "a", with nothing selected.
    ASSERT_TRUE(editor.SelectRange({0, 1, 0, 1}));
    ASSERT_TRUE(editor.ApplyFontChanges(Weighted(700), weightOnly));
    for (const CTextFormat* run : RunFormats(*body)) EXPECT_EQ(run->font->weight, 400);
    ASSERT_NE(editor.queue()->typingFormat.get(), nullptr);
    EXPECT_EQ(editor.queue()->typingFormat->font->weight, 700);
    (void)editor.OnKey(WM_CHAR, 'b', 1, 0, 0);
    editor.FlushEditQueue();
    std::vector<uint16_t> weights;
    for (const CTextFormat* run : RunFormats(*body)) weights.push_back(run->font->weight);
    // The typed "b" opens a second run in the pending weight, and the "a" keeps its 400.
    EXPECT_EQ(weights, (std::vector<uint16_t>{400, 700}));
  }
  for (const char* empty : {"", "\x10"}) {
    const auto body = TestFramedText(empty, 3000, kFrame);
    CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
    ASSERT_TRUE(editor.SelectRange({0, 0, 0, 0}));
    ASSERT_TRUE(editor.ApplyFontChanges(Weighted(700), weightOnly));
    // With nothing to type after, the change goes to the defaults and the existing runs at once.
    EXPECT_EQ(body->settings().attributes.font->weight, 700);
    const auto runs = RunFormats(*body);
    // Even an empty text has a run that carries its format, and the typed letter takes its weight
    // from there.
    ASSERT_FALSE(runs.empty());
    for (const CTextFormat* run : runs) EXPECT_EQ(run->font->weight, 700);
    (void)editor.OnKey(WM_CHAR, 'b', 1, 0, 0);
    editor.FlushEditQueue();
    // The letter goes in before the mark, so the second case gives "b" followed by the mark.
    EXPECT_EQ(EngineTextOf(*body), std::string("b") + empty);
    for (const CTextFormat* run : RunFormats(*body)) EXPECT_EQ(run->font->weight, 700);
  }
}

}  // namespace
}  // namespace crv
