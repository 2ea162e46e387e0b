// The editing controller: typing collected into batches that the typing timer applies, the
// forms of a body around an edit, and a drawing edited, drawn and stored.
#include "text/objects/editing/edit_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/scope_guard.h"
#include "crvrendr/system.h"
#include "model/object_geometry.h"
#include "model/primitives/rect_primitive.h"
#include "render/context/render_context.h"
#include "support/device/described_attributes.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"
#include "support/text/objects/framed_texts.h"
#include "support/text/objects/test_texts.h"
#include "support/text/objects/text_streams.h"
#include "text/objects/body_drawing.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

constexpr LongRect kFrame{2000, 2000, 38000, 12000};

class EditControllerTest : public ::testing::Test {
 protected:
  EditControllerTest() : context(canvas.dc()) {
    context.SetViewMatrix({0.01, 0, 0, 0.01, 0, 0});
    EXPECT_TRUE(context.SetFill(false, &black));
  }
  void Type(CTextEditController& editor, std::string_view text) {
    for (char c : text) (void)editor.OnKey(WM_CHAR, static_cast<uint8_t>(c), 1, 0, 0);
  }
  void FireTimers() { (void)PumpTimers(GetTickCount() + 1000); }

  const ScopedRegistry registry;
  ScopedTextEngine engine;
  Canvas canvas{400, 150};
  CRenderContext context;
  const DescribedFill black = SolidFill(kBlackColor);
  HWND window = GetDesktopWindow();
};

TEST_F(EditControllerTest, TypingWaitsForTheTimerOrAFullQueue) {
  const auto body = TestFramedText("Start", 3000, kFrame);
  int16_t result = 1;
  CTextEditController editor(window, &context, body.get(), 0, &result, nullptr);
  EXPECT_EQ(result, 0);
  Type(editor, std::string(48, 'a'));
  // Queued, not applied: the engine still holds the old text.
  EXPECT_EQ(editor.queue()->count, 48);
  EXPECT_EQ(FindTextEditor(window), &editor);
  EXPECT_EQ(EngineTextOf(*body), "Start");
  FireTimers();
  EXPECT_EQ(editor.queue()->count, 0);
  EXPECT_EQ(EngineTextOf(*body), std::string(48, 'a') + "Start");
  EXPECT_EQ(FindTextEditor(window), nullptr);

  // The 49th operation flushes at once; the timer's next firing only stops it.
  Type(editor, std::string(49, 'b'));
  EXPECT_EQ(editor.queue()->count, 0);
  EXPECT_EQ(EngineTextOf(*body).size(), 48u + 49u + 5u);
  EXPECT_EQ(FindTextEditor(window), &editor);
  FireTimers();
  EXPECT_EQ(FindTextEditor(window), nullptr);
}

TEST_F(EditControllerTest, AParagraphEndAndBackspacesReachTheEngine) {
  const auto body = TestFramedText("xy", 3000, kFrame);
  CTextEditController editor(window, &context, body.get(), 0, nullptr, nullptr);
  Type(editor, "ab\r");
  EXPECT_EQ(editor.queue()->count, 0);
  // Two backspaces first in a batch each delete one character before the caret: the paragraph
  // end, then the b.
  Type(editor, "\b\b");
  EXPECT_EQ(editor.queue()->count, 2);
  FireTimers();
  EXPECT_EQ(EngineTextOf(*body), "axy");
  // A repeat count queues the item that many times; Delete removes the next character.
  (void)editor.OnKey(WM_CHAR, 'z', 3, 0, 0);
  (void)editor.OnKey(WM_KEYDOWN, VK_DELETE, 1, 0, 0);
  FireTimers();
  EXPECT_EQ(EngineTextOf(*body), "azzzy");
}

TEST_F(EditControllerTest, APlainBodyIsEditedAsEngineTextAndTurnsPlainAgain) {
  const FontRecord font = TestFont(600);
  const auto body =
      MakeRef<CTextBody>("one line", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  body->settings().anchor = {1000, 1000};
  {
    CTextEditController editor(window, &context, body.get(), 0, nullptr, nullptr);
    ASSERT_FALSE(body->isPlain());
    EXPECT_EQ(EngineTextOf(*body), "one line");
    // The caret is at the line start: typed text goes first.
    Type(editor, "just ");
    FireTimers();
    EXPECT_EQ(EngineTextOf(*body), "just one line");
    body->holder()->textKind = 0;
  }
  EXPECT_TRUE(body->isPlain());
  EXPECT_EQ(body->settings().text, "just one line");
}

// A text measured before it is edited measures anew after: the page fits the edited text. What
// it measures is what a copy that never measured before measures, and the edit makes it larger.
TEST_F(EditControllerTest, TextEditedAfterItWasMeasuredMeasuresAnew) {
  const ScopedTextClasses classes;
  // Either typed at the start, or the first word in a taller font.
  const struct {
    const char* edit;
    const char* typed;
    int32_t tallerFont;
  } cases[] = {{"typing", "a much longer ", 0}, {"a taller font", "", 3000}};
  const auto area = [](const LongRect& r) {
    return int64_t(r.right - r.left) * (r.bottom - r.top);
  };
  for (const auto& [edit, typed, tallerFont] : cases) {
    const FontRecord font = TestFont(600);
    auto object = MakeRef<CTextObject>(MakeRef<CTextBody>("one line", &font, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr, nullptr));
    object->GetBody()->settings().anchor = {1000, 1000};
    const LongRect before = object->GetDrawnBounds(&context);
    ASSERT_FALSE(IsEmptyLongRect(before)) << edit;
    {
      CTextEditController editor(window, &context, object->GetBody(), 0, nullptr, nullptr);
      Type(editor, typed);
      FireTimers();
      if (tallerFont) {
        ASSERT_TRUE(editor.SelectRange({0, 0, 0, 3}));
        const uint8_t heightOnly[2] = {0x01, 0};
        EXPECT_TRUE(editor.ApplyFontChanges(TestFont(tallerFont), heightOnly));
      }
    }
    const LongRect after = object->GetDrawnBounds(&context);
    const RefPtr<CDrawingObject> fresh = object->CloneObject();
    fresh->InvalidateBounds();
    EXPECT_EQ(after, fresh->GetDrawnBounds(&context)) << edit;
    EXPECT_GT(area(after), area(before)) << edit;
  }
}

TEST_F(EditControllerTest, AnEditedDrawingRedrawsAndStoresUnchanged) {
  const ScopedTextClasses classes;
  auto object = MakeRef<CTextObject>(TestFramedText("Hello world", 3000, kFrame));
  CTextBody& body = *object->GetBody();
  {
    CTextEditController editor(window, &context, &body, 0, nullptr, nullptr);
    Type(editor, "Big  ");
    Type(editor, "\b");
    (void)editor.OnKey(WM_KEYDOWN, VK_DELETE, 1, 0, 0);
    FireTimers();
    EXPECT_EQ(EngineTextOf(body), "Big ello world");
    // The first word in a font twice as tall.
    ASSERT_TRUE(editor.SelectRange({0, 0, 0, 3}));
    FontRecord tall = TestFont(6000);
    const uint8_t heightOnly[2] = {0x01, 0};
    EXPECT_TRUE(editor.ApplyFontChanges(tall, heightOnly));
  }
  EXPECT_EQ(EngineTextOf(body), "Big ello world");
  canvas.Fill(0xFFFFFF);
  ASSERT_TRUE(object->Draw(context, 0, 0));
  canvas.Save("edited-text");
  // Ink of the tall word reaches higher than that of the rest of the line.
  auto topOfInk = [&](int from, int to) {
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = from; x < to; ++x)
        if (canvas.At(x, y) != 0xFFFFFF) return y;
    return canvas.height();
  };
  const int tallTop = topOfInk(20, 70);
  const int restTop = topOfInk(140, 380);
  EXPECT_LT(tallTop + 15, restTop);

  // Written as its only holder keeps it: unshared.
  std::vector<RefPtr<CDrawingObject>> objects;
  objects.push_back(std::move(object));
  const Bytes items = WriteObjectItems(objects);
  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(WriteObjectItems(read), items);
  auto* reloaded = dynamic_cast<CTextObject*>(read[0].get());
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(EngineTextOf(*reloaded->GetBody()), "Big ello world");
}

struct Told {
  uint16_t event;
  uint16_t fontChanges;
  bool withBody;
  int32_t fontHeight;
};
std::vector<Told> told;

uint16_t Record(const TextNotification& note) {
  told.push_back({note.event, note.fontChanges ? *note.fontChanges : uint16_t{0xFFFF},
                  note.body != nullptr, note.font ? note.font->height : -1});
  return 0;
}

std::vector<uint16_t> EventsTold() {
  std::vector<uint16_t> events;
  for (const Told& t : told) events.push_back(t.event);
  told.clear();
  return events;
}

TEST_F(EditControllerTest, TheHostIsToldOfCaretFormatsOverflowAndRefusedFonts) {
  // A frame one line high, far right of what the window shows at this scale.
  const auto body = TestFramedText("ab", 3000, {2000, 2000, 38000, 6000});
  CTextEditController editor(window, &context, body.get(), 0, nullptr, nullptr);
  body->holder()->attributeNotify = &Record;
  told.clear();
  // The first report names the caret's font; a second one is not made for the same format.
  ASSERT_EQ(editor.OnButtonDown({2500, 3000}), 1);
  (void)editor.OnButtonUp({2500, 3000});
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0].event, kEventCaretFormat);
  EXPECT_NE(told[0].fontChanges, 0);
  EXPECT_EQ(told[0].fontHeight, 3000);
  EXPECT_FALSE(told[0].withBody);
  EXPECT_EQ(EventsTold(), std::vector<uint16_t>{kEventCaretFormat});
  (void)editor.OnButtonDown({2600, 3000});
  (void)editor.OnButtonUp({2600, 3000});
  EXPECT_EQ(EventsTold(), std::vector<uint16_t>{});
  // Nor for a paragraph format the host gave the selection itself.
  ASSERT_TRUE(editor.SelectRange({0, 0, 0, 2}));
  ParagraphFormat indented;
  indented.leftIndent = 500;
  const uint8_t leftOnly[2] = {0x02, 0};
  ASSERT_TRUE(editor.ApplyParagraphFormat(indented, leftOnly));
  told.clear();
  (void)editor.OnButtonDown({2600, 3000});
  (void)editor.OnButtonUp({2600, 3000});
  EXPECT_EQ(EventsTold(), std::vector<uint16_t>{});
  // A character font taller than the frame is refused, and the procedure told with the body.
  ASSERT_TRUE(editor.SelectRange({0, 0, 0, 1}));
  told.clear();
  CharFormat tall;
  const FontRecord tallFont = TestFont(9000);
  SetCharFormatFont(tall, &tallFont);
  const uint8_t fontOnly[2] = {0x08, 0};
  EXPECT_FALSE(editor.ApplyCharFormat(tall, fontOnly));
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().event, kEventFontRefused);
  EXPECT_TRUE(told.back().withBody);
  EXPECT_EQ(body->settings().charFormat->charFont, nullptr);
  // Two more lines do not fit: the text overflows its frame.
  ASSERT_TRUE(editor.SelectRange({0, 1, 0, 1}));
  told.clear();
  Type(editor, "\r\r");
  const std::vector<uint16_t> events = EventsTold();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), kEventOverflow);
}

TEST_F(EditControllerTest, ACaretOutsideTheWindowIsReported) {
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  // Device units are a hundredth of world units: a frame beyond the client area's right edge.
  const int32_t left = (client.right + 100) * 100;
  const auto body = TestFramedText("ab", 3000, {left, 2000, left + 36000, 12000});
  CTextEditController editor(window, &context, body.get(), 0, nullptr, nullptr);
  body->holder()->attributeNotify = &Record;
  told.clear();
  ASSERT_EQ(editor.OnButtonDown({left + 500, 3000}), 1);
  (void)editor.OnButtonUp({left + 500, 3000});
  const std::vector<uint16_t> events = EventsTold();
  EXPECT_NE(std::find(events.begin(), events.end(), kEventCaretOutside), events.end());
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The flushes that move the hidden caret of a keyboard selection draw no line over its highlight:
// on a cleared window only what the highlight inverts would change.
TEST_F(EditControllerTest, ExtendingAKeyboardSelectionDrawsNoLines) {
  const auto body = TestFramedText("Hello", 3000, kFrame);
  CTextEditController editor(window, &context, body.get(), 0, nullptr, nullptr);
  ASSERT_TRUE(editor.SelectRange({0, 0, 0, 0}));
  canvas.Fill(0xFFFFFF);
  for (int i = 0; i < 3; ++i) (void)editor.OnKey(WM_KEYDOWN, VK_RIGHT, 1, 0, 1);
  ASSERT_EQ(body->holder()->keyboardSelecting, 1);
  canvas.Save("keyboard-selection");
  int inked = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) inked += canvas.At(x, y) != 0xFFFFFF;
  EXPECT_EQ(inked, 0);
  (void)editor.OnKey(WM_KEYDOWN, 0x10, 1, 0, 0);
  EXPECT_EQ(body->holder()->keyboardSelecting, 0);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// What the holder and the queue looked like each time the flush told the host of a redrawn area.
struct RedrawState {
  bool live = false;
  bool saved = false;
};
const CTextEditController* watchedEditor = nullptr;
std::vector<RedrawState>& RedrawStates() {
  static std::vector<RedrawState> states;
  return states;
}
void RecordRedrawState(CTextBody& body, const LongRect&) {
  RedrawStates().push_back({body.holder()->selectionLive == 1,
                            watchedEditor && watchedEditor->queue()->savedSelection.text});
}

// A flush redraws the lines it changed with the selection put aside, and puts it back after: the
// lines are drawn while the selection is not live and saved, and it is live again, at the caret
// the typing left, once the flush is over. A keyboard selection's flushes draw no line.
TEST_F(EditControllerTest, AFlushRedrawsItsLinesWithTheSelectionHidden) {
  const auto body = TestFramedText("Hello", 3000, kFrame);
  CTextEditController editor(window, &context, body.get(), 0, nullptr, nullptr);
  watchedEditor = &editor;
  const ScopeExit unwatch([] { watchedEditor = nullptr; });
  CTextBlock& holder = *body->holder();
  holder.redrawNotify = &RecordRedrawState;
  RedrawStates().clear();
  ASSERT_EQ(holder.selectionLive, 1);
  Type(editor, "ab");
  FireTimers();
  EXPECT_EQ(EngineTextOf(*body), "abHello");
  ASSERT_FALSE(RedrawStates().empty());
  for (const RedrawState& state : RedrawStates()) {
    EXPECT_FALSE(state.live);
    EXPECT_TRUE(state.saved);
  }
  EXPECT_EQ(holder.selectionLive, 1);
  EXPECT_EQ(editor.queue()->savedSelection.text, nullptr);
  CaretInfo anchor, active;
  ASSERT_EQ(TEGetSelectionInfo(holder.engine(), holder.position, &anchor, &active), TE_OK);
  EXPECT_EQ(anchor.itemIndex, 2);
  EXPECT_EQ(active.itemIndex, 2);

  // Extending a keyboard selection flushes the moves of its hidden caret: no line is redrawn, and
  // the selection is live again, not left saved, after each.
  RedrawStates().clear();
  for (int i = 0; i < 2; ++i) {
    (void)editor.OnKey(WM_KEYDOWN, VK_RIGHT, 1, 0, 1);
    ASSERT_EQ(holder.keyboardSelecting, 1);
    EXPECT_EQ(holder.selectionLive, 1) << i;
    EXPECT_EQ(editor.queue()->savedSelection.text, nullptr) << i;
  }
  EXPECT_TRUE(RedrawStates().empty());
  (void)editor.OnKey(WM_KEYDOWN, 0x10, 1, 0, 0);
  ASSERT_EQ(TEGetSelectionInfo(holder.engine(), holder.position, &anchor, &active), TE_OK);
  EXPECT_EQ(anchor.itemIndex, 2);
  EXPECT_EQ(active.itemIndex, 4);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The bottom rows of the bands of ink down a canvas, one band to a line of text.
std::vector<int> InkBandBottoms(const Canvas& canvas) {
  std::vector<int> bottoms;
  bool previous = false;
  for (int y = 0; y < canvas.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < canvas.width() && !inked; ++x) inked = canvas.At(x, y) != 0xFFFFFF;
    if (!inked && previous) bottoms.push_back(y);
    previous = inked;
  }
  return bottoms;
}

// A later paragraph that begins with a larger word stands that word's line spacing below the
// paragraph before, and the paragraph after it one plain spacing further. The spacing of a
// Liberation Sans font is its ascent plus its descent, 1854 + 434 of its 2048 units: 3352 at
// 3000 units and 6703 at 6000; the first baseline lies one font size below the frame's top.
TEST_F(EditControllerTest, ALargerWordStartingALaterParagraphMovesItsLineDown) {
  const auto body = TestFramedText("HH\rBB HH\rHH", 3000, {2000, 0, 38000, 14000});
  {
    CTextEditController editor(window, &context, body.get(), 0, nullptr, nullptr);
    ASSERT_TRUE(editor.SelectRange({1, 0, 1, 2}));
    const uint8_t heightOnly[2] = {0x01, 0};
    ASSERT_TRUE(editor.ApplyFontChanges(TestFont(6000), heightOnly));
  }
  canvas.Fill(0xFFFFFF);
  ASSERT_TRUE(body->Draw(context, 0, 1));
  canvas.Save("larger-word-paragraph");
  const double small = 3000.0 * (1854 + 434) / 2048, large = 6000.0 * (1854 + 434) / 2048;
  const double baselines[] = {3000.0, 3000.0 + large, 3000.0 + large + small};
  const std::vector<int> bottoms = InkBandBottoms(canvas);
  ASSERT_EQ(bottoms.size(), 3u);
  // Flat-bottomed letters: a band ends on the row below the baseline, 100 units a pixel.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(bottoms[i], baselines[i] / 100, 1.0) << i;
}

}  // namespace
}  // namespace crv
