// The editor of one text body on one window. It binds the body's holder to the window and a
// render context, gives the engine a current position, and turns keys, characters, mouse drags
// and commands into engine edit operations. Typed operations are collected in a queue and applied
// in one batch when the typing timer fires, when the queue is nearly full, on a paragraph end and
// before every command that needs the engine's state to be current: a burst of keystrokes costs
// one recomposition and one redraw.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/ref_ptr.h"
#include "crvrendr/window.h"
#include "device/font_record.h"
#include "geometry/point_rect.h"
#include "text/engine/text_engine.h"
#include "text/objects/text_block.h"

namespace crv {

class CRenderContext;
class CTextBody;
class CTextBlock;
class CTextFormat;
struct CharFormat;
struct ParagraphFormat;
struct RunAttributes;
struct TextFormatSpec;
struct TextFrameGeometry;

// The editing timer, whose WM_TIMER messages belong to the window's owner, and the typing timer
// that flushes the queue.
inline constexpr uintptr_t TEXT_TIMER_EDIT = 50;
inline constexpr uint32_t kEditTimerPeriod = 175;
inline constexpr uintptr_t TEXT_TIMER_TYPING = 51;
inline constexpr uint32_t kTypingTimerPeriod = 75;
// Operations queued before the queue is flushed; the last of the slots is never filled.
inline constexpr uint16_t TEXT_QUEUE_LIMIT = 49;
inline constexpr size_t kEditQueueSlots = 50;
// What indents are clamped to before a paragraph format is applied.
inline constexpr int32_t TEXT_MAX_COORD = 250'000'000;
// `BeginEdit`'s result when the frame shows no lines and has no overflow.
inline constexpr int16_t kEditNothingShown = -9;

// Edit operation codes of the queue besides typed items.
enum EditCode : uint16_t {
  kEditLeft = 1,
  kEditRight = 2,
  kEditUp = 3,
  kEditDown = 4,
  kEditParagraphEnd = 5,
  kEditBackspace = 6,
  kEditDeleteForward = 12,
};

// Move codes of `TEMovePosition` the editor uses.
inline constexpr uint16_t kMoveLineStart = 10;
inline constexpr uint16_t kMoveLineEnd = 11;
inline constexpr uint16_t kMoveFrameStart = 20;
// `TESelectAtPoint` unit of the whole text.
inline constexpr uint16_t kSelectWholeText = 6;

// Window messages a host forwards to the editor, and the keys it reads.
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_CHAR = 0x0102;
enum VirtualKey : uint16_t {
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
};

// A selection by paragraph and index: item indices, or character indices for text on a path.
struct TextRange {
  int32_t anchorParagraph = 0;
  int32_t anchorIndex = 0;
  int32_t activeParagraph = 0;
  int32_t activeIndex = 0;
};

// A selection kept while the engine's objects change: its text and both ends.
struct StoredSelection {
  TextParagraph* text = nullptr;
  CaretInfo anchor;
  CaretInfo active;
};

struct EditQueue {
  EditQueue();
  EditQueue(const EditQueue&) = delete;
  EditQueue& operator=(const EditQueue&) = delete;
  ~EditQueue();

  std::array<EditOp, kEditQueueSlots> ops{};
  LongPoint extendPoint{};
  uint16_t count = 0;
  // The format new characters take at a caret, and the one handed to the engine with the first
  // operation of the next batch. Held, as the settings may drop formats no run uses.
  RefPtr<CTextFormat> typingFormat;
  RefPtr<CTextFormat> pendingFormat;
  uint16_t mouseSelecting = 0;
  uint16_t batchPending = 0;
  StoredSelection savedSelection;
  StoredSelection paragraphSelection;
  // The moving end of a keyboard selection, and the frame a selection runs in.
  StoredSelection trackedCaret;
  TextFrameGeometry* selectionFrame = nullptr;
};

class CTextEditController {
 public:
  // `result` receives 0 or kEditNothingShown; `point` (world units) is where a click is
  // simulated.
  CTextEditController(HWND window, CRenderContext* context, CTextBody* body, uint32_t reserved,
                      int16_t* result, const LongPoint* point);
  CTextEditController(const CTextEditController&) = delete;
  CTextEditController& operator=(const CTextEditController&) = delete;
  virtual ~CTextEditController();

  // Input (edit_input.cpp).
  virtual int32_t OnKey(unsigned message, uint16_t code, uint16_t repeat, uint16_t high,
                        uint16_t shift);
  virtual int32_t OnMessage(unsigned message, uint16_t code, uint32_t lParam, uint16_t shift);
  virtual int32_t OnButtonDown(LongPoint point);
  virtual int32_t OnButtonUp(LongPoint point);
  virtual int32_t OnMouseMove(LongPoint point);

  bool BeginEdit(HWND window, CTextBody* body, int16_t* result, const LongPoint* point,
                 bool showHighlight);
  // False when the holder has no current position.
  bool QueueEditOp(uint16_t code);
  void FlushEditQueue();

  // Selection (edit_input.cpp).
  bool BeginKeyboardSelection();
  bool ExtendKeyboardSelection(uint16_t op);
  bool ExtendKeyboardSelectionByMove(uint16_t move);
  void EndKeyboardSelection();
  bool BeginPathSelection(LongPoint point);
  bool ExtendPathSelection(LongPoint point);
  bool SelectRange(const TextRange& range);
  bool HideSelection(CRenderContext* context, bool noHighlight);
  bool ShowSelection(CRenderContext* context, bool noHighlight);
  void SelectWholeParagraphs(bool manageHighlight);
  int32_t CurrentParagraph();
  int32_t CountParagraphs();
  bool SelectParagraph(uint32_t index);
  bool GetParagraphFormatAt(ParagraphFormat& format, int32_t index);
  bool InsertText(std::string_view text, bool manageHighlight);
  bool PasteText(TextParagraph* text);

  // Format changes over the selection, or of the typing format at a caret (format_changes.cpp).
  bool ApplyParagraphFormat(const ParagraphFormat& format, const uint8_t* mask);
  bool ApplyCharFormat(const CharFormat& format, const uint8_t* mask);
  bool ApplyFontChanges(const FontRecord& font, const uint8_t* mask);
  void NotifyAttributes();
  // Offers every run of a non-empty selection to the holder's procedure (event 5, 4 for the
  // last run), which may change its values and answers which to take (`RunChange` bits;
  // kRunUnchanged keeps the run).
  void OfferSelectionAttributes();
  // Tells the notification procedure of a refused font.
  void ReportCaretFormat();
  // Gives the caret the format: a space typed and taken back in it.
  void SetTypingFormatAtCaret(CTextFormat* format);
  // Whether a run's format already has the paragraph format's fields.
  static bool RunHasParagraphFormat(const ParagraphFormat& format, const CTextFormat& run);

  CTextBody* body() const { return body_; }
  CRenderContext* context() const { return context_; }
  EditQueue* queue() const { return queue_.get(); }
  CTextBlock& holder() const;

 private:
  void BindContext() const;
  void NormalizePosition();
  // The format in force at the caret, or null.
  CTextFormat* FormatAtCaret() const;
  void TakeCaretFormat();
  TextFrameGeometry* FrameGeometryAt(LongPoint point) const;
  bool StoreSelection(StoredSelection& stored) const;
  bool IsVertical() const;
  bool OnPath() const;
  // The frame rectangle of text on a path or without a frame shape becomes the body's bounds,
  // so that a redraw covers the old extent.
  void RecordBoundsForRedraw();
  // Draws a body under its object's transform.
  void RedrawBody(CTextBody& body);
  // The bounds that the objects of the edited body (all the chain's, for linked frames) measured
  // before the edit go: the page fits the edited text.
  void ForgetMeasuredBounds() const;
  // The lines of an update list drawn again around a hidden selection (mode 1 for text on a path).
  void RedrawUpdatedLines(const FrameUpdate* updates, bool onPath);
  uint16_t KeyOperation(uint16_t code) const;
  int32_t NearestGlyph(LongPoint point) const;
  void FinishRunChange(const FrameUpdate* updates);
  // A notification of the formats last reported.
  TextNotification Reported(uint16_t event) const;
  bool CaretFrameOverflows() const;
  bool ApplyParagraphFormatToRuns(const ParagraphFormat& format, const uint8_t* mask,
                                  bool caretFlag);
  // Every masked field but the font; `fontPending` says whether the mask asks for the font.
  bool ApplyCharFormatToRuns(const CharFormat& format, const uint8_t* mask, bool& fontPending);
  bool ApplyFontChangesToRuns(const FontRecord& font, const uint8_t* mask);
  // The typing formats from the caret's format with one part replaced.
  CTextFormat* NewTypingFormat(const TextFormatSpec& spec);

  CTextBody* body_ = nullptr;
  CRenderContext* context_ = nullptr;
  std::unique_ptr<EditQueue> queue_;
  const LongRect* clip_ = nullptr;
  // What the notification procedure was last told of the caret's format.
  std::optional<FontRecord> reportedFont_;
  std::unique_ptr<ParagraphFormat> reportedParagraph_;
  std::unique_ptr<CharFormat> reportedChars_;
  const AttributeRecord* reportedFourth_ = nullptr;
};

// The typing timer's procedure: flushes the queue of the window's editor, then stops the timer.
uint16_t CHECKTEXTTIMER(HWND window, unsigned message, uintptr_t id, uint32_t time);
// The editor with a batch pending on `window`, or null.
CTextEditController* FindTextEditor(HWND window);

}  // namespace crv
