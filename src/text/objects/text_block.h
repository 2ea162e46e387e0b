// The holder of a text body's engine form: the text engine instance, the context it measures
// and draws with, the editor's state, and the engine stream image while one is read or written.
// The bodies of one chain of linked frames share one holder. The holder is the engine's host:
// the engine calls back into it for measures, glyph output, hyphenation and stored formats.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "crvrendr/window.h"
#include "geometry/point_rect.h"
#include "text/engine/text_engine.h"
#include "text/engine/text_host.h"

namespace crv {

struct CElementList;
class CRenderContext;
class CRiffStream;
class CTextBody;

// The empty rectangle that an update rectangle starts as, before anything is added.
inline constexpr LongRect kEmptyUpdateRect{0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000001),
                                           static_cast<int32_t>(0x80000001)};

struct AttributeRecord;
struct CharFormat;
struct FontRecord;
struct ParagraphFormat;
struct RunAttributes;

// What the host's attribute procedure is told while a text is edited.
enum TextEvent : uint16_t {
  // The font, paragraph format or background fill at the caret differs from the last reported.
  kEventCaretFormat = 0,
  // The caret's line lies outside the editing window's client area.
  kEventCaretOutside = 1,
  // The text overflows the frame that holds the caret.
  kEventOverflow = 3,
  // A run of a mouse selection, offered for a change; 4 is the selection's last run.
  kEventLastRun = 4,
  kEventRun = 5,
  // The caret moved into another frame of a chain.
  kEventCaretFrame = 6,
  // A font was refused: it is taller than the frame.
  kEventFontRefused = 7,
};

struct TextNotification {
  uint16_t event = kEventCaretFormat;
  const FontRecord* font = nullptr;
  const ParagraphFormat* paragraphFormat = nullptr;
  const CharFormat* charFormat = nullptr;
  // Events 0 and 3: the fields that differ between the font last reported and the caret's, and
  // between the paragraph formats (the masks of the format comparisons).
  const uint16_t* fontChanges = nullptr;
  const uint16_t* paragraphChanges = nullptr;
  CTextBody* body = nullptr;
  // The attribute slots of the format concerned; for event 1 and 3 only the background fill
  // last reported.
  const AttributeRecord* lineStyle = nullptr;
  const AttributeRecord* fill = nullptr;
  const AttributeRecord* effect = nullptr;
  const AttributeRecord* fourthAttribute = nullptr;
  // Events 4 and 5: copies of the run's values, which the procedure may change; it answers the
  // `RunChange` bits of what to take (kRunUnchanged keeps the run).
  RunAttributes* run = nullptr;
  // Event 6: the index in the chain of the body that shows the caret's frame.
  int32_t chainIndex = 0;
};

// Told of attribute and caret changes while editing, and of areas to redraw. The answer counts
// for events 4 and 5 only.
using AttributeNotifyProc = uint16_t (*)(const TextNotification& note);
using RedrawNotifyProc = void (*)(CTextBody& body, const LongRect& area);

// The engine stream image of a text: the bytes the engine saved, and while it loads them the
// position of the next byte to read.
struct EngineBlob {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  bool present = false;
};

class CTextBlock final : public TextHost {
 public:
  // With `withEngine` the holder gets an engine instance of its own whose host it is.
  CTextBlock(CTextBody* body, bool withEngine);
  CTextBlock(const CTextBlock&) = delete;
  CTextBlock& operator=(const CTextBlock&) = delete;
  // Terminates the engine instance.
  ~CTextBlock() override;

  // Makes the engine instance when the holder has none; false when it cannot be initialised.
  bool CreateEngine();
  bool hasEngine() const { return engine_ != nullptr; }
  TextEngine& engine() const { return *engine_; }

  // The host services (host_services.cpp and the glyph output).
  bool MeasureFormat(FormatHandle format, FormatMeasures& measures) override;
  int32_t CharExtent(FormatHandle format, uint16_t code) override;
  bool GlyphBox(FormatHandle format, GraphicBox& box) override;
  int16_t Hyphenate(const uint16_t* word, int16_t* results) override;
  uint32_t WriteFormat(uint8_t kind, FormatHandle format) override;
  FormatHandle ReadFormat(uint8_t kind, uint32_t key) override;
  FormatHandle UnifyFormat(FormatHandle run, FormatHandle paragraph) override;
  int16_t DrawGlyphRun(void* context, std::span<const GlyphEntry> glyphs, int32_t x, int32_t y,
                       const GlyphRunState& state, const TextLine& line) override;
  void InvertLineSelection(void* context, uint16_t code, int32_t advance, FormatHandle format,
                           int32_t x, int32_t y) override;
  uint32_t GetTime() override;
  bool IsDBCSLeadByte(uint8_t byte) override;
  uintptr_t FrameData(uintptr_t hostData, const TextFrame& frame) override;

  // The fields, in their order; unlisted ones of the editor live in its own state.
  void* spellerSession = nullptr;
  HWND window = nullptr;
  // Set only between a begin and an end of measuring, during a draw or while an editor is bound.
  CRenderContext* measureContext = nullptr;
  LongPoint caretPoint{};
  LongRect caretRect{};
  AttributeNotifyProc attributeNotify = nullptr;
  RedrawNotifyProc redrawNotify = nullptr;
  // Font, background fill, paragraph format and character format last reported.
  const void* reportedAttributes[4] = {};
  LongRect updateRect = kEmptyUpdateRect;
  uint16_t selectionLive = 1;
  const TextPosition* position = nullptr;
  uint16_t overwrite = 0;
  uint16_t highlightOn = 1;
  uint16_t selecting = 0;
  uint16_t keyboardSelecting = 0;
  CTextBody* selectionFrame = nullptr;
  uint16_t trackedCaret = 0;
  // Line direction (3 or 4: vertical text) and progression.
  uint16_t directionWords[2] = {3, 1};
  int32_t pathAnchorGlyph = 0;
  int32_t pathCharsDrawn = 0;
  // While a chain is read: its bodies read so far, and how many it has.
  int32_t bodiesRead = 0;
  int32_t chainLength = 0;
  EngineBlob blob;
  CTextBody* body = nullptr;
  CTextBody* secondBody = nullptr;
  uint32_t untransformed = 0;
  CElementList* drawOverride = nullptr;
  uint16_t drawOverrideFlag = 1;
  uint16_t drawFlags[2] = {};
  uint16_t textKind = 0;
  uint16_t drawDepth = 0;
  uint16_t highlightModeSet = 0;
  uint16_t noFrameTransform = 0;
  // The drawing stream while the engine stream is written, for the format-run groups.
  CRiffStream* stream = nullptr;
  // The last format key given while the engine stream is written; 0 until one is.
  uint32_t lastFormatKey = 0;
  uint16_t plainAttributes = 0;

 private:
  std::unique_ptr<TextEngine> engine_;
};

// The speller session new holders take; nothing in the library sets one.
void* DefaultSpellerSession();

}  // namespace crv
