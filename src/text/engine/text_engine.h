// The text composition engine's instance and its call interface. Every call takes the instance
// first and answers 0, 1 ("nothing done") or a negative TE_ERR_ code. Records the engine hands
// out (update list, line table, format run list, current position, export) belong to the
// instance and stay valid until the next call on it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/function_ref.h"
#include "text/engine/engine_objects.h"
#include "text/engine/engine_types.h"
#include "text/engine/region/span_region.h"
#include "text/engine/text_host.h"

namespace crv {

struct TextEngine;

// Moves `count` bytes to or from the stream; any answer but `count` is a failure.
using StreamProcedure = uint16_t (*)(TextHost* holder, uintptr_t data, uint8_t* buffer,
                                     uint16_t count);
// Receives one highlight rectangle of a selection, with the frame's host data.
using HighlightProcedure = FunctionRef<void(uintptr_t hostData, const Box& rect)>;

// Text entering or leaving the engine: bytes, and runs of formats over them.
struct TextSource {
  uint16_t word = 0;
  std::vector<uint8_t> characters;
  std::vector<TextRun> runs;  // ascending, the first at 0
};

struct FrameUpdate {
  TextFrame* frame = nullptr;  // null in the entry that ends the list
  uintptr_t hostData = 0;
  int32_t width = 0;
  int32_t height = 0;
  Box textBounds;
  Box removedArea;
  Box redrawArea;
  uint16_t textContinues = 0;
  uint16_t caretChanged = 0;
  uint16_t caretFirstLine = 0;
  uint16_t caretLastLine = 0;
  Box caretBox;
};

struct LineInfo {
  TextLine* line = nullptr;  // null after the last line
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  std::array<uint8_t, 16> host{};
};

struct FormatRunEntry {
  TextParagraph* text = nullptr;
  int32_t paragraphNumber = 0;
  int32_t firstItem = 0;
  FormatHandle format = 0;
};

// The format runs of a text or a selection, in item order; each paragraph's range ends with an
// entry of format 0.
using FormatRunList = std::vector<FormatRunEntry>;

struct TextCaret {
  TextFrame* frame = nullptr;
  TextParagraph* paragraph = nullptr;
  TextLine* line = nullptr;
  int32_t frameValue = -1;
  int32_t paragraphNumber = 0;
  int32_t lineNumber = kBeforeAll;
  int32_t itemIndex = 0;
  int32_t x = kBeforeAll;
  int32_t goalX = kBeforeAll;
  uintptr_t hostData = 0;
  uint16_t afterBreak = 0;
};

inline constexpr uint32_t kPositionMagic = 0xEEDADAFF;

struct TextPosition {
  uint32_t magic = kPositionMagic;
  TextCaret anchor;
  TextCaret active;
};

struct CaretInfo {
  TextParagraph* text = nullptr;
  uintptr_t frameHostData = 0;
  int32_t paragraphNumber = 0;
  int32_t itemIndex = 0;
  uint16_t afterBreak = 0;
  uint16_t codeBefore = 0;
  uint8_t itemKind = 2;
  int32_t itemAdvance = 0;
  FormatHandle format = 0;
  int32_t x = kBeforeAll;
  int32_t goalX = kBeforeAll;
  uintptr_t fontRecord = 0;
  int32_t fontSize = 0;
  int32_t lineTop = kBeforeAll;
  int32_t lineHeight = kBeforeAll;
  int32_t lineDepth = kBeforeAll;
  int32_t spaceAdvance = 0;
};

struct EditOp {
  uint16_t code = 0;
  uint16_t inverse = 0;
  int32_t value = 0;
  FormatHandle format = 0;
  uint16_t done = 0;
  uint16_t flag = 0;
  CaretInfo caret;
};

// The measures of the current format (one per instance).
struct MeasuringState {
  FormatHandle format = 0;
  FormatMeasures measures;
  int32_t size = 0;
  double thousandths = 0;
  int32_t horizontalScale = 1000;
  int16_t slant = 0;
  double extentScale = 1.0;
  int32_t letterSpacing = 0;
  int32_t letterLower = 0;
  int32_t letterUpper = 0;
  int32_t spaceAdvance = 0;
  int32_t spaceMin = 0;
  int32_t spaceNormal = 0;
  int32_t spaceMax = 0;
  int32_t hyphenAdvance = 0;
  uint16_t hyphenChar = 45;
  uint16_t alignment = ALIGN_LEFT;
  bool hyphenation = false;
  int16_t minWordLength = 4;
  int16_t minBefore = 2;
  int16_t minAfter = 2;
  bool lowerCaseRule = true;
  bool capitalRule = true;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leftOverhang = 0;
  int32_t rightOverhang = 0;
  bool kerning = false;
};

inline constexpr int32_t kNotMeasured = static_cast<int32_t>(0x80000001u);

// The composer's view of where it may break a line; the line state is one too.
struct BreakCandidate {
  int32_t number = 0;
  int32_t firstItem = 0;
  int32_t item = 0;
  uint16_t words = 0;
  uint16_t spaces = 0;
  uint16_t pendingSpaces = 0;
  uint16_t characters = 0;
  uint16_t justifyPoints = 0;
  uint8_t depth = 0;
  uint8_t kind = TE_BREAK_WORD;
  int32_t committedMin = 0;
  int32_t committedNormal = 0;
  int32_t committedMax = 0;
  int32_t ink = 0;
  uint16_t formatChanges = 0;
  FormatHandle format = 0;
  int32_t formatRun = -1;  // the paragraph run last recorded in the format table

  int64_t Natural() const { return int64_t{committedNormal} + ink; }
  int64_t Minimum() const { return int64_t{committedMin} + ink; }
};

struct FormatEntry {
  int32_t run = -1;
  int32_t lineSpacing = 0;
  int32_t leftOverhang = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  FormatHandle format = 0;
};

struct LineSlot {
  int32_t x = 0;
  int32_t y = 0;
  int32_t shift = 0;
  int32_t available = 0;
  uint16_t alignment = 0;
  int32_t used = 0;
  int32_t leftOverhang = 0;
  int32_t ascent = 0;
  int32_t rightOverhang = 0;
  int32_t descent = 0;
  int32_t lineSpacing = 0;
  FormatHandle tallest = 0;
  uint8_t flags = 0;
  uint8_t result = 6;
};

struct LeadingGraphic {
  GraphicBox box;  // right != 0 when there is a graphic
};

inline constexpr size_t kMaxCandidates = 99;
inline constexpr size_t kMaxFormatDepth = 49;

struct ComposerState {
  std::array<BreakCandidate, kMaxCandidates + 1> candidates{};
  size_t count = 0;
  BreakCandidate line;
  std::array<FormatEntry, kMaxFormatDepth + 1> formats{};
  TextParagraph* paragraph = nullptr;
  int32_t nextRun = 0;
  int32_t pendingMin = 0;
  int32_t pendingNormal = 0;
  int32_t pendingMax = 0;
  int32_t letterSpacing = 0;
  int32_t spaceWidth = 0;
  int32_t available = 0;
  int32_t startX = 0;
  int32_t markerX = kBeforeAll;
  int32_t leftmost = 0;
  int32_t indent = 0;
  int32_t rightIndent = 0;
  int32_t lineNumber = 0;
  bool afterCommit = false;
  bool breakPending = false;
  bool hyphenationAllowed = false;
  bool bounded = true;
  bool hyphenEnd = false;
  bool autoWidth = false;
  bool graphicActive = false;
  bool markerSeen = false;
  uint16_t alignment = ALIGN_LEFT;
  TextFrame* frame = nullptr;
  LeadingGraphic graphic;
  int32_t previousSlotY = kBeforeAll;
  LineSlot* slot = nullptr;
  // Set while hyphenation or a forced break steps through items: no break is chosen then.
  bool trial = false;
};

// A copy of a line for the comparison after a placement.
struct LineSnapshot {
  bool taken = false;
  std::vector<TextLine> lines;
};

// The numbers an object was stored with, until its links are resolved.
struct StoredLinks {
  uint32_t number = 0;
  uint32_t next = 0;
  uint32_t previous = 0;
  uint32_t text = 0;
  uint32_t defaultFormatKey = 0;
  bool resolved = false;
};

struct TextEngine {
  TextEngine();
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  TextHost* host = nullptr;
  uintptr_t streamData = 0;
  StreamProcedure streamProcedure = nullptr;
  std::unique_ptr<TextSource> exportResult;

  std::vector<FrameUpdate> updates;
  size_t updateCount = 0;
  size_t updateCapacity = 10;
  FormatRunList formatRuns;
  size_t formatRunCapacity = 4;

  TextFrame* frameList = nullptr;
  // Every live object of the instance; a handle is valid only when it is here.
  std::unordered_map<const EngineObjectHeader*, std::unique_ptr<EngineObjectHeader>> objects;
  std::vector<EngineObjectHeader*> indexTable;
  std::unordered_map<const EngineObjectHeader*, StoredLinks> stored;
  bool reading = false;
  uint32_t objectCounter = 0;

  MeasuringState measuring;
  std::vector<GlyphEntry> drawScratch;
  std::vector<int32_t> widthCache;
  // The line composer's scratch, lent to the instance while it composes a paragraph.
  std::unique_ptr<ComposerState> composer;
  LineSnapshot snapshot;

  FormatHandle defaultFormat = 0;
  uint16_t updatesEnabled = 1;
  TextFrame* currentFrame = nullptr;

  // The mouse selection between TEBeginSelection and TEEndSelection.
  int32_t lastPointX = kBeforeAll;
  int32_t lastPointY = kBeforeAll;
  TextParagraph* selectionParagraph = nullptr;
  TextPosition selection;

  std::vector<LineInfo> lineInfo;
  bool stampStarted = false;
  uint32_t stampCounter = 0;
  TextPosition current;
  std::vector<FormatHandle> formatSet;
  uint16_t highlightMode = 0;
  bool initialized = false;
};

// Instance and update control.
int16_t TEInitialize(TextEngine& engine, TextHost* holder);
int16_t TETerminate(TextEngine& engine);
int16_t TESuspendUpdates(TextEngine& engine);
int16_t TEResumeUpdates(TextEngine& engine, const FrameUpdate** updates);
int16_t TERecomposeFrame(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TERecomposeFrameNow(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TESetDefaultFormat(TextEngine& engine, FormatHandle format);
int16_t TESetHighlightMode(TextEngine& engine, uint16_t mode);

// Frames.
int16_t TECreateFrame(TextEngine& engine, uintptr_t hostData, TextFrame** frame, int32_t width,
                      int32_t height);
int16_t TEDuplicateFrame(TextEngine& engine, TextFrame* frame, uintptr_t hostData,
                         TextFrame** copy);
int16_t TESplitOffFrame(TextEngine& engine, TextFrame** frame, const FrameUpdate** updates);
int16_t TEDeleteFrame(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TEDestroyObject(TextEngine& engine, EngineObjectHeader* object);
int16_t TESetFrameSize(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates,
                       int32_t width, int32_t height);
int16_t TEEnableAutoHeight(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TEDisableAutoHeight(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TEEnableAutoWidth(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TEDisableAutoWidth(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TEGetAutoHeight(TextEngine& engine, TextFrame* frame, uint16_t* flag);
int16_t TEGetAutoWidth(TextEngine& engine, TextFrame* frame, uint16_t* flag);
int16_t TESetFrameRegion(TextEngine& engine, TextFrame* frame, const SpanRegion* region,
                         const FrameUpdate** updates);
int16_t TEClearFrameRegion(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TESetVerticalAlignment(TextEngine& engine, TextFrame* frame, int32_t alignment);
int16_t TEGetTextBounds(TextEngine& engine, TextFrame* frame, Box* rect);
int16_t TEGetFrameLines(TextEngine& engine, TextFrame* frame, const LineInfo** lines,
                        uint16_t* count, uint16_t* continues);
// How far the frame's lines reach as composed: `depth` is their lowest baseline before the
// vertical alignment moves them, the least frame height that keeps every one of them; `items`
// counts the items of the text up to the end of its last line, from the text's start.
int16_t TEGetFrameDepth(TextEngine& engine, TextFrame* frame, int32_t* depth, int32_t* items);
int16_t TELinkFrames(TextEngine& engine, TextFrame* frame, TextFrame* next,
                     const FrameUpdate** updates);
int16_t TEJoinFrames(TextEngine& engine, TextFrame* frame, TextFrame* next,
                     const FrameUpdate** updates);
int16_t TEUnlinkFrame(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
int16_t TEGetFrameText(TextEngine& engine, TextFrame* frame, TextParagraph** text);

// Texts.
int16_t TEAppendText(TextEngine& engine, TextFrame* frame, const TextSource& source,
                     const FrameUpdate** updates);
int16_t TEReplaceText(TextEngine& engine, TextParagraph* text, const TextSource& source,
                      const FrameUpdate** updates);
int16_t TEExportText(TextEngine& engine, TextParagraph* text, const TextSource** source);
int16_t TECopyText(TextEngine& engine, TextParagraph* text, TextParagraph** copy);
int16_t TEAttachText(TextEngine& engine, TextFrame* frame, TextParagraph* text,
                     const FrameUpdate** updates);
int16_t TEDeleteText(TextEngine& engine, TextParagraph* text, const FrameUpdate** updates);
int16_t TEGetTextLength(TextEngine& engine, TextParagraph* text, int32_t* count);
int16_t TEGetTextFormats(TextEngine& engine, TextParagraph* text, const FormatRunList** list);
int16_t TEGetSelectionFormats(TextEngine& engine, const TextPosition* position,
                              const FormatRunList** list);
int16_t TESetSelectionFormats(TextEngine& engine, const FormatRunList& list,
                              const FrameUpdate** updates);

// Saving and loading.
int16_t TEBeginWrite(TextEngine& engine);
int16_t TERegisterObject(TextEngine& engine, EngineObjectHeader* object);
int16_t TESaveFrame(TextEngine& engine, TextFrame* frame, StreamProcedure procedure,
                    uintptr_t data);
int16_t TEBeginRead(TextEngine& engine);
int16_t TELoadFrame(TextEngine& engine, uintptr_t hostData, TextFrame** frame,
                    StreamProcedure procedure, uintptr_t data);
int16_t TEResolveObject(TextEngine& engine, EngineObjectHeader* object);
int16_t TEEndRead(TextEngine& engine, const FrameUpdate** updates);
// Destroys every object of an abandoned read and frees the index table.
int16_t TEAbandonRead(TextEngine& engine);

// Drawing.
int16_t TEDrawFrame(TextEngine& engine, TextFrame* frame, void* context);
int16_t TEDrawFrameRect(TextEngine& engine, TextFrame* frame, const Box* rect, void* context);
int16_t TEDrawFrameLines(TextEngine& engine, TextFrame* frame, const uint16_t range[2],
                         void* context);

// Positions and editing.
int16_t TEPlaceCaretAtStart(TextEngine& engine, TextFrame* frame, FormatHandle format,
                            const TextPosition** position);
int16_t TEPlaceCaretAtPoint(TextEngine& engine, TextFrame* frame, FormatHandle format,
                            const TextPosition** position, int32_t x, int32_t y);
int16_t TEBeginSelection(TextEngine& engine, TextFrame* frame, int32_t x, int32_t y,
                         HighlightProcedure highlight, const TextPosition** position);
int16_t TEExtendSelection(TextEngine& engine, TextFrame* frame, int32_t x, int32_t y,
                          HighlightProcedure highlight, const TextPosition** position);
int16_t TEEndSelection(TextEngine& engine, TextFrame* frame, const TextPosition** position);
int16_t TEGetSelectionInfo(TextEngine& engine, const TextPosition* position, CaretInfo* anchor,
                           CaretInfo* active);
int16_t TESetSelectionInfo(TextEngine& engine, const CaretInfo& anchor, const CaretInfo& active,
                           const TextPosition** position);
int16_t TESelectAtPoint(TextEngine& engine, TextFrame* frame, int32_t x, int32_t y, uint16_t unit,
                        const TextPosition** position);
int16_t TEMovePosition(TextEngine& engine, const TextPosition** position, uint16_t code);
int16_t TESelectParagraph(TextEngine& engine, const TextPosition** position, TextParagraph* text,
                          uint16_t index);
int16_t TEShowSelection(TextEngine& engine, const TextPosition* position,
                        HighlightProcedure highlight);
int16_t TEHideSelection(TextEngine& engine, const TextPosition* position,
                        HighlightProcedure highlight);
int16_t TEInvertCaret(TextEngine& engine, const TextPosition* position,
                      HighlightProcedure highlight);
int16_t TEApplyEdits(TextEngine& engine, const TextPosition** position, std::span<EditOp> ops,
                     const FrameUpdate** updates);
int16_t TECutSelection(TextEngine& engine, const TextPosition** position, TextParagraph** text,
                       const FrameUpdate** updates);
int16_t TECopySelection(TextEngine& engine, const TextPosition* position, TextParagraph** text);
int16_t TEPasteText(TextEngine& engine, const TextPosition** position, TextParagraph* text,
                    const FrameUpdate** updates);

}  // namespace crv
