// The engine's own operations behind its call interface, by subsystem: objects, items and runs,
// measuring, paragraphs, composition, flow, frames, regions, drawing, positions and edits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "text/engine/text_engine.h"

namespace crv {

// Runs one call of the interface. No exception may leave the engine: memory that runs out inside
// a call answers TE_ERR_MEMORY, and anything else a host callback throws answers TE_ERR_FAILED.
template <class Call>
int16_t GuardedCall(Call&& call) noexcept {
  try {
    // Whatever the call changed before an exception stays changed; nothing here rolls back.
    // Callers write their lambda's return type out as int16_t, so that its several returns agree
    // on one type.
    return call();
  } catch (const std::bad_alloc&) {
    return TE_ERR_MEMORY;
  } catch (const std::length_error&) {
    // A standard vector or string throws this when asked to grow past its maximum size, so it
    // counts as a lack of memory too.
    return TE_ERR_MEMORY;
  } catch (...) {
    // Has to come last, as it takes whatever the handlers above did not. An exception passing a
    // noexcept function would end the process.
    return TE_ERR_FAILED;
  }
}

// The items a line shows, within its paragraph. A line goes stale while updates are suspended
// and its paragraph changes: it is then read only over the items that are still there.
inline int32_t ShownFirst(const TextLine& line) {
  // If a line starts at item 40 and its paragraph has shrunk to 25 items, this gives 25.
  return std::clamp(line.firstItem, 0, line.paragraph->ItemCount());
}
inline int32_t ShownEnd(const TextLine& line) {
  // The lower bound is the clamped start, so the range cannot run backwards. A line of items 40 to
  // 60 in a paragraph now 25 long gives 25 to 25, an empty range.
  return std::clamp(line.endItem, ShownFirst(line), line.paragraph->ItemCount());
}

// ---- Objects of the instance.
template <class T>
T* NewObject(TextEngine& engine) {
  // Held by a unique_ptr until the engine's table takes it, so a failed insertion frees the object
  // and does not leak it.
  auto object = std::make_unique<T>();
  // Taken before the move below, which empties the unique_ptr.
  T* raw = object.get();
  // The table owns the object under its own address. Pointers handed around elsewhere, such as a
  // caret's line, only borrow it.
  engine.objects.emplace(raw, std::move(object));
  return raw;
}
void FreeObject(TextEngine& engine, EngineObjectHeader* object);
// Tests a pointer together with the kind expected of it. ShowSelection and MarkSelectionLines
// depend on this for both end lines before they walk from one to the other.
bool IsLive(const TextEngine& engine, const EngineObjectHeader* object, uint16_t kind);
bool IsParagraph(const TextEngine& engine, const EngineObjectHeader* object);
void AddFrame(TextEngine& engine, TextFrame* frame);
bool RemoveFrame(TextEngine& engine, TextFrame* frame);
// Interface calls use this to check a frame pointer from the host before reading through it; a
// null answer becomes TE_ERR_BAD_OBJECT.
TextFrame* FindFrame(const TextEngine& engine, const TextFrame* frame);
TextFrame* FirstFrame(const TextEngine& engine);
// The walk ends at null. It also meets frames that continue a chain, so a caller wanting each text
// once has to pass over those with a nonzero sequence, as MarkFormatChanged does.
TextFrame* NextFrame(const TextFrame* frame);
// Null means no frame holds the text, and callers then have nothing to compose.
TextFrame* FindFrameOfText(const TextEngine& engine, TextParagraph* paragraph);
// Null detaches the text without destroying it. PlaceCaret detaches first and then destroys the
// chain.
void SetFrameText(TextFrame* frame, TextParagraph* text);
void DestroyFrameLines(TextEngine& engine, TextFrame* frame, bool recordAreas);
void FreeFrameShape(TextFrame* frame);
void FreeFrame(TextEngine& engine, TextFrame* frame);
void DestroyText(TextEngine& engine, TextFrame* frame);
// Where DeleteCode16Items starts: at item 0, or at item 1, which keeps a leading graphic.
enum class Code16Walk : uint8_t { FromFirstItem, AfterFirstItem };
// Deletes each code-16 item (or, without `remove`, re-measures from it), walking on after a
// deletion without stepping back, so that the second of two adjacent ones stays; answers the
// item count it started with.
int32_t DeleteCode16Items(TextEngine& engine, TextParagraph* paragraph, bool remove,
                          Code16Walk walk = Code16Walk::FromFirstItem);

// ---- Character classes and case.
inline constexpr uint16_t CLASS_PLAIN = 0x0001;
// Each class from here to CLASS_GRAPHIC is one bit, so classes combine with OR and are tested with
// AND.
inline constexpr uint16_t CLASS_SPACE = 0x0002;
inline constexpr uint16_t CLASS_PUNCTUATION = 0x0004;
inline constexpr uint16_t CLASS_DIGIT = 0x0008;
inline constexpr uint16_t CLASS_LETTER = 0x0010;
inline constexpr uint16_t CLASS_GRAVE = 0x0020;
inline constexpr uint16_t CLASS_SYMBOL = 0x0040;
inline constexpr uint16_t CLASS_LOWER = 0x0080;
inline constexpr uint16_t CLASS_UPPER = 0x0100;
inline constexpr uint16_t CLASS_JOINING = 0x2000;
inline constexpr uint16_t CLASS_GRAPHIC = 0x4000;
// The sum of joining 0x2000, letter 0x0010 and digit 0x0008: a character in any of the three
// belongs to a word.
inline constexpr uint16_t CLASS_WORD = 0x2018;
// Answers a mask, not a single class, so compare it with AND and not with equality.
uint16_t CharClass(uint16_t code);
// The class test with codes of 256 and above counted as letters and word characters.
bool HasClass(uint16_t code, uint16_t bits);
uint16_t PlainCode(uint16_t code);
uint16_t TECharToLower(uint16_t code);
uint16_t TECharToUpper(uint16_t code);
uint16_t TECharToggleCase(uint16_t code);

// ---- Format runs.
FormatHandle TEFindRunFormat(std::span<const TextRun> runs, int32_t index);
size_t FindRun(std::span<const TextRun> runs, int32_t index);
// Run arrays end in an entry that searches by format leave out. Code that steps back from the end
// of the array relies on it, so an array must not be left empty.
void InitRunArray(std::vector<TextRun>& runs, FormatHandle format);
void SetRunFormat(std::vector<TextRun>& runs, int32_t& capacity, int32_t length, int32_t start,
                  int32_t end, FormatHandle format);
void NormaliseRuns(std::vector<TextRun>& runs, int32_t length);
void DeleteRunRange(std::vector<TextRun>& runs, int32_t from, int32_t to, int32_t length);
void InsertRuns(std::vector<TextRun>& runs, int32_t& capacity, int32_t newLength,
                std::span<const TextRun> inserted, int32_t insertedLength, int32_t at);
void ShiftRuns(std::vector<TextRun>& runs, int32_t from, int32_t delta);
std::vector<TextRun> CopyRuns(std::span<const TextRun> source, int32_t length);
std::vector<TextRun> ExtractRuns(std::span<const TextRun> runs, int32_t from, int32_t to);
// The product is 32-bit: 3 runs give 24 bytes, and a count above 268435455 would not fit.
inline int32_t RunArrayBytes(int32_t count) { return 8 * count; }
// The needed size is 64-bit so that a caller can add two 32-bit counts without overflow before the
// comparison.
void GrowCapacity(int32_t& capacity, int64_t needed, int32_t increment);

// ---- Items.
void DeleteItems(std::vector<TextItem>& items, int32_t from, int32_t to);
void InsertItems(std::vector<TextItem>& items, int32_t& capacity, std::span<const TextItem> source,
                 int32_t at);
std::vector<TextItem> CopyItems(const std::vector<TextItem>& source);
std::vector<TextItem> ExtractItems(const std::vector<TextItem>& items, int32_t from, int32_t to);
struct ItemInfo {
  uint16_t code = 0;
  int32_t advance = 0;
  FormatHandle format = 0;
  uint8_t kind = 2;
};
ItemInfo GetItemInfo(TextEngine& engine, const TextParagraph& paragraph, int32_t index);
int32_t FindSpaceAdvance(const TextParagraph& paragraph, int32_t index);
// With the default bits a word is a run of letters, digits and joining characters, which is how
// SelectWordAt takes it. Pass other bits to bound a run of another class.
int32_t WordStart(const TextParagraph& paragraph, int32_t index, uint16_t bits = CLASS_WORD);
// Use the same bits as for WordStart, or the two ends bound different runs.
int32_t WordEnd(const TextParagraph& paragraph, int32_t index, uint16_t bits = CLASS_WORD);
int32_t SpaceBefore(const TextParagraph& paragraph, int32_t index);
int32_t SpaceAfter(const TextParagraph& paragraph, int32_t index);
struct VariantPreset {
  int32_t shift = 0;
  int32_t xScale = 10000;
  int32_t yScale = 10000;
};
VariantPreset VariantOf(uint16_t variant);
void ApplyCaseOrVariant(std::vector<TextItem>& items, int32_t from, int32_t to, int operation,
                        uint16_t startingVariant);
// The end is exclusive: 0 and the item count cover the whole paragraph. When a format's widths
// change this has to run before the lines are composed, because composing works from the advances.
void MeasureItems(TextEngine& engine, TextParagraph& paragraph, int32_t from, int32_t to);
void RemeasureAround(TextEngine& engine, TextParagraph& paragraph, int32_t index);
void RemeasureChange(TextEngine& engine, TextParagraph& paragraph, int32_t first, int32_t last);
int32_t StoredItemsSize(const TextParagraph& paragraph);

// ---- Measuring.
int16_t TESelectFormat(TextEngine& engine, FormatHandle format);
// Call this before measuring again with a format the host has changed, as MarkFormatChanged does.
void ForgetFormat(TextEngine& engine, FormatHandle format);
FormatMeasures MeasuresOf(TextEngine& engine, FormatHandle format);
int32_t CharAdvance(TextEngine& engine, uint16_t code);
int32_t CharAdvanceWhole(TextEngine& engine, uint16_t code);
int32_t CharAdvanceHalf(TextEngine& engine, uint16_t code);
int32_t KernPair(TextEngine& engine, uint16_t left, uint16_t right, double scale);
int32_t ScaleBySize(int32_t size, int32_t value);
bool IntersectTextRect(const Box& a, const Box& b, Box& result);
bool PointInTextRect(const Box& box, int32_t x, int32_t y);
TabStopEntry FindTabStop(TextEngine& engine, FormatHandle format, int32_t position);
void FormatTabLeader(TextEngine& engine, FormatHandle format, uint16_t& leader, uint8_t& kind);
uintptr_t FormatFontRecord(TextEngine& engine, FormatHandle format);
int32_t FormatFirstIndent(TextEngine& engine, FormatHandle format);
int32_t FormatIndent(TextEngine& engine, FormatHandle format);
int32_t FormatFontSize(TextEngine& engine, FormatHandle format);
int32_t FormatLineValue(TextEngine& engine, FormatHandle format);
int32_t FormatIndentSum(TextEngine& engine, FormatHandle format);
int32_t SpacingAfter(const FormatMeasures& measures);
bool MeasureInlineGraphicItem(TextEngine& engine, int32_t x, int32_t y, FormatHandle format,
                              GraphicBox& box);
int16_t InitWidthCache(TextEngine& engine);
void FreeWidthCache(TextEngine& engine);

// ---- Paragraphs.
TextParagraph* CreateParagraph(TextEngine& engine, FormatHandle format, TextParagraph* previous,
                               int32_t number);
// Takes one paragraph; DestroyParagraphChain takes a chain by its first.
void DestroyParagraph(TextEngine& engine, TextParagraph* paragraph);
TextParagraph* CopyParagraphRange(TextEngine& engine, const TextParagraph& paragraph, int32_t from,
                                  int32_t to);
TextParagraph* CopyParagraph(TextEngine& engine, const TextParagraph& paragraph);
// The index is a reference because the caret may move with the split; a copy of the old value kept
// by the caller can be out of date afterwards.
TextParagraph* SplitParagraph(TextEngine& engine, TextParagraph* paragraph, int32_t& index);
// As with a split, read the index again after the call, together with the paragraph it now counts
// in.
void JoinParagraphs(TextEngine& engine, TextParagraph* first, TextParagraph* second,
                    int32_t& index);
void UnifyParagraphFormats(TextEngine& engine, TextParagraph* paragraph);
void AppendParagraph(TextEngine& engine, TextParagraph* paragraph, const TextParagraph& other,
                     int32_t& index);

// ---- Plain text and sources.
using ByteReader = FunctionRef<bool(uint8_t& byte)>;
using ByteWriter = FunctionRef<bool(std::span<const uint8_t> bytes)>;
void ReadParagraphBytes(TextEngine& engine, ByteReader read, TextParagraph& paragraph,
                        FormatHandle format, bool& ended);
int16_t WriteParagraphBytes(const TextParagraph& paragraph, ByteWriter write, bool separator);
int16_t ImportPlainText(TextEngine& engine, TextParagraph** text, FormatHandle format,
                        std::string_view string);
int16_t ExportPlainText(TextEngine& engine, TextParagraph* text, std::vector<uint8_t>& block,
                        bool lastSeparator);
void ParagraphToSource(TextSource& source, const TextParagraph& paragraph);
// The two cursors belong to the caller and move on with each call, so reading a chain means
// passing the same pair for each paragraph in turn.
void ParagraphFromSource(TextEngine& engine, const TextSource& source, size_t& at, size_t& run,
                         TextParagraph& paragraph);
int16_t BuildChainFromSource(TextEngine& engine, TextParagraph** first, const TextSource& source);

// ---- Chains.
int16_t AppendParagraphChain(TextParagraph* first, TextParagraph* other);
int16_t CopyParagraphChain(TextEngine& engine, TextParagraph** copy, TextParagraph* first);
int32_t ChainItemCount(TextParagraph* first);
// Whatever holds the first paragraph, such as a frame, must let go of it before this call, since
// it becomes a dangling pointer.
void DestroyParagraphChain(TextEngine& engine, TextParagraph* first);
int16_t FindFrameByHostData(TextEngine& engine, uintptr_t hostData, TextFrame** frame);
int16_t AddFormatToSet(TextEngine& engine, FormatHandle format);
void CollectTextFormats(TextEngine& engine, TextParagraph* first);
// The engine's current position and its selection hold plain pointers to paragraphs. They do not
// keep a paragraph alive, so they need clearing when it goes.
void ClearPositionsOf(TextEngine& engine, TextParagraph* paragraph);

// ---- Line records.
TextLine* CreateLine(TextEngine& engine, TextParagraph* paragraph, TextFrame* frame,
                     TextLine* previous);
void DestroyLine(TextEngine& engine, TextLine* line);
// Copies the record, keeping the destination's links.
void CopyLineRecord(TextLine& destination, const TextLine& source);
TextLine* CloneLine(TextEngine& engine, const TextLine& line, TextLine* previous);
bool LineIsLastOfParagraph(const TextLine& line);
void UnlinkLine(TextEngine& engine, TextLine* line);
TextLine* PreviousLine(const TextLine* line);
// The selection walks step through this until the last line or null. Lines on the way may lie in
// different frames, which is why ShowSelection reads the host data from each line's own frame.
TextLine* NextLine(const TextLine* line);
TextLine* LastLine(TextFrame* frame);
bool LinesEqual(const TextLine& a, const TextLine& b);
void PlaceLineHorizontally(TextEngine& engine, TextLine* line, int32_t available);
// Flags are passed on as given by MarkSelectionLines, for each line a selection touches.
void MarkLine(TextLine* line, uint16_t flags);
void SetLineOffset(TextLine* line, int32_t offset);
// SelectLineAt asks this to settle on which side of the break the end caret belongs.
bool LineEndsAtBreak(const TextLine& line);
// LinePart keeps the vertical extent of this box and replaces only x and width.
Box LineBox(const TextLine& line);
int32_t LineCount(const TextFrame* frame);

// ---- Update list.
void InitUpdateList(TextEngine& engine);
void FreeUpdateList(TextEngine& engine);
std::span<LineInfo> ReserveLineInfo(TextEngine& engine, size_t count);
// The first step of a change that reports to the host. The order is reset, change and compose,
// then hand out UpdateList.
void ResetUpdateList(TextEngine& engine);
int16_t SetUpdateEntry(TextEngine& engine, TextFrame* frame);
// MarkFormatChanged closes the list itself after its loop, as it may have composed several chains,
// or none while updates are off.
void EndUpdateList(TextEngine& engine);
// The list stays the engine's. The host's pointer is good for reading until a later call resets
// the list.
const FrameUpdate* UpdateList(TextEngine& engine);
int16_t MarkCaretUpdate(TextEngine& engine, TextFrame* frame, uint16_t first, uint16_t last);
Box TextBoundsOf(const TextFrame& frame);
uint16_t TextContinues(const TextFrame& frame);

// ---- Composition.

// Lends an instance the composer's scratch (some kilobytes) while it composes one paragraph.
// Each paragraph's first line sets up all that the composer reads, so the scratch need not stay
// with the instance between paragraphs; one is kept back for the next composition. A composition
// begun inside another, of another instance, gets a scratch of its own.
class ComposerLease {
 public:
  // The loan lasts as long as this object, so the scratch comes back at the end of the scope, also
  // when an exception leaves the composition.
  explicit ComposerLease(TextEngine& engine);
  // A copy would return the same scratch a second time, so leases are not copied.
  ComposerLease(const ComposerLease&) = delete;
  ComposerLease& operator=(const ComposerLease&) = delete;
  ~ComposerLease();

 private:
  // A reference, so the engine has to outlive the lease.
  TextEngine& engine_;
  // Starts false, so that a lease which lent nothing has nothing to take back.
  bool lent_ = false;
};

// Most results come back through the references. The hyphen count, run index and current format
// carry over from line to line, so one set of variables has to serve the lines of a paragraph in
// order.
uint8_t ComposeLine(TextEngine& engine, TextParagraph& paragraph, int32_t firstItem,
                    int32_t& itemsOnLine, LineSlot& slot, int32_t lineNumber,
                    int32_t& hyphenatedLines, int32_t& runIndex, FormatHandle& currentFormat,
                    Box& lineBox, int32_t& letterSpacing);
enum class StepResult { CONTINUE, BREAK, FITS };
StepResult StepItem(TextEngine& engine);
void RecordBreak(TextEngine& engine, uint8_t kind);
void AppendCandidate(TextEngine& engine, const BreakCandidate& candidate);
uint16_t ChooseBreak(TextEngine& engine);
uint16_t RestoreBreak(TextEngine& engine, size_t candidate);
void LineEndAlignment(TextEngine& engine);
int32_t AlignLine(TextEngine& engine);
void JustifyLine(TextEngine& engine);
bool DistributeSpaces(std::vector<TextItem>& items, int32_t first, int32_t end, int32_t total);
int32_t ItemAdvance(TextEngine& engine, const TextItem& item);
void CommitPending(ComposerState& composer);
int32_t FindHyphenPoints(TextEngine& engine, int32_t start, int32_t end,
                         std::vector<std::pair<uint16_t, uint16_t>>& points);

// ---- Vertical placement.
int16_t PlaceLinesInFrame(TextEngine& engine, TextFrame* frame);
int16_t SnapshotLines(TextEngine& engine, TextFrame* frame);
void CompareLines(TextEngine& engine, TextFrame* frame);
int16_t PlaceWithHeight(TextEngine& engine, TextFrame* frame, int32_t height);

// ---- Flow.
int16_t RecomposeChain(TextEngine& engine, TextFrame* frame, TextParagraph* paragraph);
// Takes no paragraph, where RecomposeChain is given the first one changed.
int16_t RecomposeFrameChain(TextEngine& engine, TextFrame* frame);
// With neither a frame nor a paragraph, the position's paragraph is recomposed.
int16_t RecomposeFrom(TextEngine& engine, TextFrame* frame, TextParagraph* paragraph,
                      const TextPosition* position);
TextParagraph* MarkFrameParagraphs(TextFrame* frame);
int16_t RecomposeAndReport(TextEngine& engine, TextFrame* frame, const FrameUpdate** updates);
// While updates are off, changes leave marks on frames and paragraphs instead of composing.
// Nothing is returned here, so a caller cannot learn of a failure from this call.
void RecomposeMarked(TextEngine& engine);

// ---- Frames and ranges.
int16_t CreateFrame(TextEngine& engine, uintptr_t hostData, TextFrame** frame, int32_t width,
                    int32_t height);
void SetFrameMode(TextFrame* frame, uint16_t mode);
// Without `recompose` the lines are left as they are, which lets a caller make several links and
// compose once.
int16_t LinkFrames(TextEngine& engine, TextFrame* frame, TextFrame* next, bool recompose);
int16_t UnlinkFrame(TextEngine& engine, TextFrame* frame);
int16_t DeleteFrame(TextEngine& engine, TextFrame* frame);
int16_t DuplicateFrame(TextEngine& engine, TextFrame* frame, uintptr_t hostData, TextFrame** copy);
int16_t SplitChainAt(TextEngine& engine, TextFrame* frame, TextFrame* next);
void ClearModeBits(TextFrame* frame, uint16_t bits);
bool SetWidthHeight(TextFrame* frame, int32_t width, int32_t height);
bool SetWidthOnly(TextFrame* frame, int32_t width);
bool SetHeightOnly(TextFrame* frame, int32_t height);
// Takes the size a frame's mode lets it take; true when that is to be recomposed.
bool SetFrameSize(TextFrame* frame, int32_t width, int32_t height);
int16_t SetFrameRegion(TextEngine& engine, TextFrame* frame, const SpanRegion* region);
// Ownership passes to the caller through the unique_ptr; compare CopyFrameRegion, which takes a
// const frame and so leaves it its region.
std::unique_ptr<SpanRegion> TakeFrameRegion(TextEngine& engine, TextFrame* frame);
std::unique_ptr<SpanRegion> CopyFrameRegion(const TextFrame& frame);
int16_t ClearFrameRegion(TextEngine& engine, TextFrame* frame);
int16_t DuplicateFrameWithText(TextEngine& engine, TextFrame* frame, uintptr_t hostData,
                               TextFrame** copy);
int16_t DuplicateFrameShape(TextEngine& engine, TextFrame* frame, uintptr_t hostData,
                            TextFrame** copy);
int16_t DestroyFrame(TextEngine& engine, TextFrame* frame);
int16_t SplitOffFrame(TextEngine& engine, TextFrame** frame);
// Index 0 is the paragraph start (code 18); flags 2 there and past the end.
ItemInfo ItemInfoAt(TextEngine& engine, const TextParagraph& paragraph, int32_t index,
                    uint8_t& flags);
uint16_t ItemCodeAt(const TextParagraph& paragraph, int32_t index);
int32_t LineIndexOfPosition(const TextEngine& engine, const TextPosition& position);
void LinesBox(TextFrame* frame, FrameUpdate& range);
bool DeleteParagraphItems(TextEngine& engine, TextParagraph* paragraph, int32_t start, int32_t end);
// Only changes the items' format. SetSelectionFormat marks the lines itself and composes once
// after the last paragraph.
void SetFormatOnRange(TextEngine& engine, TextParagraph* paragraph, int32_t start, int32_t end,
                      FormatHandle format);
// The variant matters with the operation: SetSelectionCase gives 0xFA for operation 17 and 0 for
// the others.
void ApplyVariantOnRange(TextEngine& engine, TextParagraph* paragraph, int32_t start, int32_t end,
                         int operation, uint16_t variant);
// Paragraph and index are both updated, because inserted text of several paragraphs can leave the
// caret in another paragraph than it started in.
int16_t InsertTextInParagraph(TextEngine& engine, TextParagraph** paragraph, TextParagraph* text,
                              int32_t& index);
// The range is in items, not lines, with an exclusive end: 0 to the item count marks the lines of
// the whole paragraph.
void MarkLinesOfRange(TextParagraph* paragraph, int32_t start, int32_t end);
// At a line boundary the index alone does not tell the end of one line from the start of the next.
// Pass a pointer to learn it, or null if it does not matter.
TextLine* LineOfItem(TextParagraph* paragraph, int32_t index, bool* atLineEnd = nullptr);
TextLine* LastLineOfParagraph(TextParagraph* paragraph);
void UnlinkParagraph(TextEngine& engine, TextParagraph* paragraph);
void ReleaseParagraphLines(TextEngine& engine, TextParagraph* paragraph);
// The bytes a save writes: a paragraph with its items and runs; a frame with its region's
// stored spans, its text when it is the first of its chain, and the end record.
int32_t StoredParagraphSize(const TextParagraph& paragraph);
// 64-bit, unlike a paragraph's size, because the first frame of a chain counts the whole text and
// the sum can pass the 32-bit range.
int64_t StoredFrameSize(const TextFrame& frame);

// ---- Drawing.
int16_t DrawLine(TextEngine& engine, TextLine& line, void* context, uint16_t direction);
int16_t DrawLineThroughHost(TextEngine& engine, TextLine& line, void* context);
uint16_t MapCharToItem(uint16_t character);
uint16_t ItemDisplayChar(uint16_t code);
// A null `from` means the line's start and a null `to` its end, so two nulls invert a whole line
// in the middle of a selection.
void InvertLineRange(TextEngine& engine, TextLine& line, const TextCaret* from, const TextCaret* to,
                     void* context);

// ---- Positions.
TextPosition EmptyPosition();
// Callers here drop the result and hand out the address of the engine's current position, so this
// has to run before they do.
const TextPosition* SetCurrentPosition(TextEngine& engine, const TextPosition& position);
// Swaps in place, which loses the direction of a drag. Callers that must keep it, such as
// LiveSelection, pass a copy.
void NormalisePosition(TextPosition& position);
void ResolveCaret(TextEngine& engine, TextCaret& caret);
void AdjustPosition(TextEngine& engine, TextPosition& position, int32_t delta, int mode);
// Needed after composing, as the line and x in the current carets may no longer match the new
// lines. MarkFormatChanged skips it when composing failed.
void RefreshCurrentPosition(TextEngine& engine);
// On false the caret is not to be used. Callers answer TE_ERR_NO_POSITION or TE_ERR_NO_HIT and
// leave the current position alone.
bool FindPositionAtPoint(TextEngine& engine, TextFrame* frame, int32_t x, int32_t y,
                         TextCaret& caret);
struct LineHit {
  int32_t index = 0;
  int32_t x = 0;
  double distance = 0;
};
LineHit HitTestLine(TextEngine& engine, TextLine& line, int32_t x, int32_t y);
// The index and the flag together name a place: at a break the same index can stand for two spots
// on the page.
int32_t CaretX(TextEngine& engine, TextLine& line, int32_t index, bool afterBreak);
// TEInvertCaret uses this to turn ranges away.
bool IsCaret(const TextPosition& position);
TextCaret CaretAt(TextEngine& engine, TextParagraph* paragraph, int32_t index,
                  bool afterBreak = false);
// Visits each paragraph of the selection with its item range; false for a damaged position.
bool ForEachSelectedParagraph(TextEngine& engine, const TextPosition& position,
                              FunctionRef<void(TextParagraph*, int32_t, int32_t)> visit);
// Changes the position it is given, so pass a copy when a failure must leave the original intact.
int16_t MovePosition(TextEngine& engine, TextPosition& position, uint16_t code);
CaretInfo GetCaretInfo(TextEngine& engine, const TextCaret& caret);
// The way back from GetCaretInfo: the host can keep the two infos of a selection and have the
// carets rebuilt from them later.
TextCaret SetCaretFromInfo(TextEngine& engine, const CaretInfo& info);
int16_t SelectParagraphByIndex(TextEngine& engine, TextPosition& position, TextParagraph* text,
                               int32_t index);
// Calls that receive a position from the host ask this before they read its carets.
bool PositionValid(const TextEngine& engine, const TextPosition* position);
TextPosition SelectWordAt(TextEngine& engine, const TextCaret& hit);
TextPosition SelectParagraphAt(TextEngine& engine, const TextCaret& hit);
TextPosition SelectLineAt(TextEngine& engine, const TextCaret& hit);
TextPosition SelectWholeText(TextEngine& engine, const TextCaret& hit);
// The procedure is used only while the engine's highlight mode is off; otherwise InvertLineRange
// does the drawing.
void ShowSelection(TextEngine& engine, const TextPosition& position, HighlightProcedure highlight);
void MarkSelectionLines(TextEngine& engine, const TextPosition& position, uint16_t flags);

// ---- Edits.
// One op of a batch at (paragraph, index): a join or split moves the caret there, an item edit
// hands back the caret's delta.
int16_t ApplyEditOp(TextEngine& engine, TextParagraph*& paragraph, int32_t& index, EditOp& op,
                    int32_t& delta, bool& structureChanged, bool deletedSelection);
int16_t ApplyEditBatch(TextEngine& engine, TextPosition& position, std::span<EditOp> ops);
// Without `recompose` the lines are stale afterwards, and the caller has to compose once its own
// edits are done.
int16_t DeleteSelection(TextEngine& engine, TextPosition& position, bool recompose);
int16_t CopySelection(TextEngine& engine, const TextPosition& position, TextParagraph** text);
int16_t CutSelection(TextEngine& engine, TextPosition& position, TextParagraph** text);
int16_t InsertTextAt(TextEngine& engine, TextPosition& position, TextParagraph* text);

// ---- Word replacement and chain streams.
// Answers 0 or 2 with a replacement to replace the word; 2 also ends the walk.
using WordProcedure =
    FunctionRef<int16_t(const uint16_t* word, std::vector<uint16_t>& replacement)>;
int32_t LetterRunStart(const TextParagraph& paragraph, int32_t index);
int32_t LetterRunEnd(const TextParagraph& paragraph, int32_t index);
// The end is a reference because replacements change the item count: with an end of 20, a word of
// 4 items replaced by one of 6 moves it to 22.
int16_t ReplaceWords(TextEngine& engine, TextParagraph* paragraph, WordProcedure procedure,
                     int32_t from, int32_t& to);
int16_t ReplaceWordsInSelection(TextEngine& engine, const TextPosition& position,
                                WordProcedure procedure, const FrameUpdate** updates);
int16_t BuildChainFromStream(TextEngine& engine, TextParagraph** first, FormatHandle format,
                             ByteReader read);
int16_t AppendChainFromStream(TextEngine& engine, TextParagraph* text, FormatHandle format,
                              ByteReader read);
int16_t WriteChainBytes(TextEngine& engine, TextParagraph* first, ByteWriter write,
                        bool lastSeparator);
void WriteChainToSource(TextEngine& engine, TextSource& source, TextParagraph* first);
int16_t DetachParagraphs(TextEngine& engine, TextParagraph* text, TextParagraph* from);
void SetFramesValue(TextEngine& engine, uintptr_t hostData, uintptr_t value);
void CollectLineFormats(TextEngine& engine, const TextLine& line);
int16_t GetTextFormatRuns(TextEngine& engine, TextParagraph* text, const FormatRunList** list);
int16_t GetSelectionFormatRuns(TextEngine& engine, const TextPosition* position,
                               const FormatRunList** list);
int16_t CollectSelectionFormats(TextEngine& engine, const TextPosition& position);
int16_t SetSelectionFormat(TextEngine& engine, const TextPosition& position, FormatHandle format,
                           const FrameUpdate** updates);
int16_t SetSelectionCase(TextEngine& engine, const TextPosition& position, int operation,
                         const FrameUpdate** updates);
// Works by difference, so `before` must be exactly what is highlighted now; otherwise parts of the
// old highlight stay or are inverted wrongly.
void UpdateHighlight(TextEngine& engine, const TextPosition& before, const TextPosition& after,
                     HighlightProcedure highlight);
// The bits of `how` combine: 1 measures the items again, 2 flags the paragraph as changed and 4
// marks its lines, so 5 measures and marks. With 0, paragraphs using the format are still composed
// again.
int16_t MarkFormatChanged(TextEngine& engine, FormatHandle format, uint16_t how,
                          const FrameUpdate** updates);

// ---- Stream.
// A region stores its capacity's spans, and never fewer than it holds.
int32_t StoredSpanCount(const SpanRegion& region);
// Set this before StreamRead or StreamWrite, which take no procedure of their own.
void SetCurrentStream(TextEngine& engine, StreamProcedure procedure, uintptr_t data);
// The bytes the stream procedure moved; anything but `count` is a failure.
uint16_t StreamRead(TextEngine& engine, uint8_t* buffer, uint16_t count);
// One call moves at most 65535 bytes, the limit of the count. A block of 100000 has to go as 65535
// and then 34465, with the result checked each time.
uint16_t StreamWrite(TextEngine& engine, const uint8_t* buffer, uint16_t count);
int16_t RegisterParagraphChain(TextEngine& engine, TextParagraph* first);

}  // namespace crv
