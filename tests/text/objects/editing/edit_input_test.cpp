// Keys, characters and selections of the editor.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "crvrendr/system.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "render/context/render_context.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"
#include "support/text/objects/framed_texts.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/editing/edit_controller.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {
namespace {

constexpr LongRect kFrame{0, 0, 40000, 20000};

class EditInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    body = TestFramedText("abcdef\rsecond", 3000, kFrame);
    editor = std::make_unique<CTextEditController>(GetDesktopWindow(), &context, body.get(), 0,
                                                   nullptr, nullptr);
  }
  void TearDown() override { editor.reset(); }
  CaretInfo End(bool active) {
    CaretInfo anchor;
    CaretInfo end;
    EXPECT_EQ(TEGetSelectionInfo(body->holder()->engine(), body->holder()->position, &anchor, &end),
              TE_OK);
    return active ? end : anchor;
  }
  EditOp LastQueued() { return editor->queue()->ops[editor->queue()->count - 1]; }

  const ScopedRegistry registry;
  ScopedTextEngine engine;
  Canvas canvas{400, 200};
  CRenderContext context{canvas.dc()};
  RefPtr<CTextBody> body;
  std::unique_ptr<CTextEditController> editor;
};

TEST_F(EditInputTest, ArrowKeysQueueMovesThatTurnWithVerticalText) {
  const struct {
    uint16_t key;
    uint16_t horizontal;
    uint16_t vertical;
  } cases[] = {{VK_LEFT, 1, 4}, {VK_UP, 3, 1}, {VK_RIGHT, 2, 3}, {VK_DOWN, 4, 2}};
  for (const auto& [key, horizontal, vertical] : cases) {
    // The holder's progression word says whether lines run down the page.
    for (uint16_t direction : {uint16_t{1}, uint16_t{3}}) {
      body->holder()->directionWords[1] = direction;
      ASSERT_EQ(editor->OnKey(WM_KEYDOWN, key, 1, 0, 0), 1);
      EXPECT_EQ(LastQueued().code, direction == 3 ? vertical : horizontal) << key;
      editor->FlushEditQueue();
    }
  }
  body->holder()->directionWords[1] = 1;
  // Other keys queue nothing; a tab without tab stops is ignored.
  EXPECT_EQ(editor->OnKey(WM_KEYDOWN, 0x41, 1, 0, 0), 0);
  EXPECT_EQ(editor->OnKey(WM_CHAR, '\t', 1, 0, 0), 0);
  EXPECT_EQ(editor->queue()->count, 0);
  // A repeat of 0 or 1 queues once, 3 three times.
  (void)editor->OnKey(WM_CHAR, 'x', 0, 0, 0);
  EXPECT_EQ(editor->queue()->count, 1);
  (void)editor->OnMessage(WM_CHAR, 'y', 3, 0);
  EXPECT_EQ(editor->queue()->count, 4);
}

TEST_F(EditInputTest, ShiftWithArrowsSelectsByKeyboard) {
  // The caret at the start; Shift+Right three times.
  for (int i = 0; i < 3; ++i) (void)editor->OnKey(WM_KEYDOWN, VK_RIGHT, 1, 0, 1);
  EXPECT_EQ(body->holder()->keyboardSelecting, 1);
  (void)editor->OnKey(WM_KEYDOWN, 0x10, 1, 0, 0);
  EXPECT_EQ(body->holder()->keyboardSelecting, 0);
  EXPECT_EQ(body->holder()->highlightOn, 1);
  EXPECT_EQ(End(false).itemIndex, 0);
  EXPECT_EQ(End(true).itemIndex, 3);
}

TEST_F(EditInputTest, OverwriteReplacesTheNextCharacter) {
  (void)editor->OnKey(WM_KEYDOWN, VK_INSERT, 1, 0, 0);
  EXPECT_EQ(body->holder()->overwrite, 1);
  (void)editor->OnKey(WM_CHAR, 'X', 1, 0, 0);
  editor->FlushEditQueue();
  EXPECT_EQ(EngineTextOf(*body).substr(0, 6), "Xbcdef");
  (void)editor->OnKey(WM_KEYDOWN, VK_INSERT, 1, 0, 0);
  EXPECT_EQ(body->holder()->overwrite, 0);
}

TEST_F(EditInputTest, DeletingASelectionRemovesItAlone) {
  const struct {
    uint16_t message;
    uint16_t code;
  } keys[] = {{WM_CHAR, '\b'}, {WM_KEYDOWN, VK_DELETE}};
  for (const auto& [message, code] : keys) {
    editor.reset();
    body = TestFramedText("abcdef", 3000, kFrame);
    editor = std::make_unique<CTextEditController>(GetDesktopWindow(), &context, body.get(), 0,
                                                   nullptr, nullptr);
    ASSERT_TRUE(editor->SelectRange({0, 2, 0, 4}));
    (void)editor->OnKey(message, code, 1, 0, 0);
    editor->FlushEditQueue();
    EXPECT_EQ(EngineTextOf(*body), "abef") << code;
    // At the caret that is left, the key deletes one character.
    (void)editor->OnKey(message, code, 1, 0, 0);
    editor->FlushEditQueue();
    EXPECT_EQ(EngineTextOf(*body), code == '\b' ? "aef" : "abf") << code;
  }
}

TEST_F(EditInputTest, ParagraphsAreCountedSelectedAndRead) {
  ASSERT_TRUE(editor->SelectRange({0, 1, 0, 2}));
  EXPECT_EQ(editor->CountParagraphs(), 2);
  // Counting leaves the selection as it was.
  EXPECT_EQ(End(false).itemIndex, 1);
  EXPECT_EQ(End(true).itemIndex, 2);
  EXPECT_EQ(editor->CurrentParagraph(), 0);
  ASSERT_TRUE(editor->SelectParagraph(1));
  EXPECT_EQ(editor->CurrentParagraph(), 1);
  EXPECT_FALSE(editor->SelectParagraph(2));
  ParagraphFormat format;
  EXPECT_TRUE(editor->GetParagraphFormatAt(format, 1));
  EXPECT_EQ(format.graphicKind, 15);
  EXPECT_FALSE(editor->GetParagraphFormatAt(format, 3));
  // A range beyond the text is refused.
  EXPECT_FALSE(editor->SelectRange({0, 0, 5, 0}));
  // Without a current position there is no current paragraph.
  body->holder()->position = nullptr;
  EXPECT_EQ(editor->CurrentParagraph(), -1);
}

TEST_F(EditInputTest, AShownSelectionIsClampedIntoTheText) {
  ASSERT_TRUE(editor->SelectRange({1, 2, 1, 6}));
  ASSERT_TRUE(editor->HideSelection(nullptr, false));
  EXPECT_EQ(body->holder()->selectionLive, 0);
  // Delete the second paragraph's last characters behind the saved selection.
  ASSERT_TRUE(editor->SelectRange({1, 6, 1, 6}));
  (void)editor->OnKey(WM_CHAR, '\b', 3, 0, 0);
  editor->FlushEditQueue();
  EXPECT_EQ(EngineTextOf(*body), "abcdef\x12sec");
  ASSERT_TRUE(editor->ShowSelection(nullptr, false));
  EXPECT_EQ(End(false).itemIndex, 2);
  EXPECT_EQ(body->holder()->selectionLive, 1);
  EXPECT_EQ(End(true).paragraphNumber, 1);
  EXPECT_EQ(End(true).itemIndex, 3);
}

std::vector<uint16_t> offeredEvents;
const AttributeRecord kOfferedFill{.code = 194, .data = {7, 7}};

uint16_t TakeFill(const TextNotification& note) {
  if (!note.run) return 0;
  offeredEvents.push_back(note.event);
  note.run->fill = kOfferedFill;
  return kRunFill;
}

TEST_F(EditInputTest, AMouseDragSelectsAndOffersItsRuns) {
  body->holder()->attributeNotify = &TakeFill;
  offeredEvents.clear();
  ASSERT_EQ(editor->OnButtonDown({100, 1500}), 1);
  EXPECT_EQ(GetCapture(), body->holder()->window);
  EXPECT_EQ(editor->OnMouseMove({9000, 1500}), 1);
  EXPECT_EQ(editor->OnButtonUp({9000, 1500}), 1);
  EXPECT_EQ(body->holder()->selecting, 0);
  EXPECT_EQ(End(false).itemIndex, 0);
  EXPECT_GT(End(true).itemIndex, 0);
  ASSERT_FALSE(offeredEvents.empty());
  EXPECT_EQ(offeredEvents.back(), 4);
  size_t filled = 0;
  for (const auto& format : *body->settings().formats) filled += format->fill == kOfferedFill;
  EXPECT_EQ(filled, offeredEvents.size());
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Puts the text on a line from left to right and draws it, which lays out its glyphs.
bool RunAlongLine(CTextBody& body, CRenderContext& context) {
  const auto path = MakeRef<CLinePrimitive>(LongPoint{2000, 20000}, LongPoint{30000, 20000});
  // With the flip flag a left-to-right line keeps its direction.
  return body.SetFrameGeometry(path, 0, 1, 0, kDefaultObjectTransform, 1, 0) &&
         body.Draw(context, 0, 1);
}

TEST(PathSelection, ClicksSelectByTheNearestGlyph) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  Canvas canvas{400, 250};
  CRenderContext context{canvas.dc()};
  context.SetViewMatrix({0.01, 0, 0, 0.01, 0, 0});
  const RefPtr<CTextBody> body = TestPointText("HILL", 3000);
  ASSERT_TRUE(RunAlongLine(*body, context));
  const std::vector<CMatrix> matrices = body->settings().glyphMatrices;
  ASSERT_EQ(matrices.size(), 4u);
  CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
  CTextBlock& holder = *body->holder();
  auto activeIndex = [&] {
    CaretInfo anchor;
    CaretInfo active;
    EXPECT_EQ(TEGetSelectionInfo(holder.engine(), holder.position, &anchor, &active), TE_OK);
    return active.itemIndex;
  };
  const LongPoint second{static_cast<int32_t>(matrices[2].tx) + 10,
                         static_cast<int32_t>(matrices[2].ty)};
  ASSERT_TRUE(editor.BeginPathSelection(second));
  EXPECT_EQ(holder.pathAnchorGlyph, 2);
  EXPECT_EQ(activeIndex(), 2);
  // Past the end of the last glyph, whichever way the text runs: after it.
  const double dx = matrices[3].tx - matrices[2].tx;
  const LongPoint beyond{static_cast<int32_t>(matrices[3].tx + 1.2 * dx),
                         static_cast<int32_t>(matrices[3].ty)};
  ASSERT_TRUE(editor.ExtendPathSelection(beyond));
  EXPECT_EQ(holder.pathAnchorGlyph, 2);
  EXPECT_EQ(activeIndex(), 4);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// An unlinked frame takes every click, however far from it: a click beyond the 32-bit range of
// its frame's coordinates lands on the nearest end of the text.
TEST(FarClicks, AClickFarFromAnUnlinkedFrameSelectsTheNearestEnd) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  Canvas canvas{400, 200};
  CRenderContext context{canvas.dc()};
  constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
  const struct {
    LongRect frame;
    LongPoint click;
    int32_t item;
  } cases[] = {{{1000, 1000, 41000, 21000}, {kLowest, kLowest}, 0},
               {{-1000, -1000, 39000, 19000}, {kHighest, kHighest}, 6}};
  for (const auto& [frame, click, item] : cases) {
    const auto body = TestFramedText("abcdef", 3000, frame);
    CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
    ASSERT_EQ(editor.OnButtonDown(click), 1) << item;
    EXPECT_EQ(editor.OnMouseMove(click), 1) << item;
    EXPECT_EQ(editor.OnButtonUp(click), 1) << item;
    CaretInfo anchor, active;
    ASSERT_EQ(
        TEGetSelectionInfo(body->holder()->engine(), body->holder()->position, &anchor, &active),
        TE_OK);
    EXPECT_EQ(anchor.itemIndex, item);
    EXPECT_EQ(active.itemIndex, item);
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Point text is a frame two thousand million units wide around its anchor, so a click far from
// its text is a frame point far from every line, left or right of it, above or below: it lands on
// the nearer end of the one line, for each alignment and for text on a path, and nothing on the
// way overflows.
TEST(FarClicks, AClickFarFromPointTextSelectsTheNearerEnd) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  Canvas canvas{400, 200};
  CRenderContext context{canvas.dc()};
  context.SetViewMatrix({0.01, 0, 0, 0.01, 0, 0});
  enum Kind { kLeft, kCentred, kRight, kOnPath };
  for (const Kind kind : {kLeft, kCentred, kRight, kOnPath})
    for (const int32_t far : {1'500'000'000, 2'000'000'000})
      for (const LongPoint click :
           {LongPoint{-far, -far}, LongPoint{-far, 5000}, LongPoint{-far, far},
            LongPoint{far, -far}, LongPoint{far, 5000}, LongPoint{far, far}}) {
        const RefPtr<CTextBody> body = TestPointText("abcdef", 3000);
        if (kind == kCentred || kind == kRight)
          body->PlaceFrame({20000, 5000}, int16_t(kind == kCentred ? 0 : 2), 1);
        if (kind == kOnPath) {
          ASSERT_TRUE(RunAlongLine(*body, context));
        }
        CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
        ASSERT_EQ(editor.OnButtonDown(click), 1) << kind << " " << click.x << ", " << click.y;
        (void)editor.OnMouseMove(click);
        (void)editor.OnButtonUp(click);
        CaretInfo anchor, active;
        ASSERT_EQ(TEGetSelectionInfo(body->holder()->engine(), body->holder()->position, &anchor,
                                     &active),
                  TE_OK);
        const int32_t expected = click.x < 0 ? 0 : 6;
        EXPECT_EQ(anchor.itemIndex, expected) << kind << " " << click.x << ", " << click.y;
        EXPECT_EQ(active.itemIndex, expected) << kind << " " << click.x << ", " << click.y;
      }
}

}  // namespace
}  // namespace crv
