/*
 * Holds a text body's settings in two forms: a plain one, where the text and its attributes are
 * ordinary members, and an engine form, where a frame in the holder's text engine carries the text
 * and a list of formats belongs to its runs. Methods test plainForm, the frame and the engine
 * before they touch engine text, and otherwise work on the members alone. Edits follow one path:
 * an engine call fills a list of frame updates, and ApplyFrameUpdates then brings the holder and
 * its window in step. Formats can be shared between copies of a body, so a change meant for one
 * body makes new formats instead of editing the listed ones. Point text has no frameShape and
 * grows its frame by steps, while text on a path is composed in a straight rectangle and keeps a
 * separate path layout.
 */
#include "text/objects/text_settings.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "geometry/elements/element_list.h"
#include "model/drawing_object.h"
#include "model/primitives/rect_primitive.h"
#include "text/objects/body_drawing.h"
#include "text/objects/editing/format_changes.h"
#include "text/objects/frame_reference.h"
#include "text/objects/frame_shapes.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/path_layout.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {
namespace {

// The live count goes up in the constructor and down in the destructor, the highest count only
// goes up. Making three settings, destroying two and making one more leaves 2 and 3.
uint16_t gLiveSettings = 0;
uint16_t gHighestSettings = 0;

void CountSettings() {
  ++gLiveSettings;
  gHighestSettings = std::max(gHighestSettings, gLiveSettings);
}

// Height of a frame made before the text is placed, and the default font's height.
constexpr int32_t kDefaultFontHeight = 25400;
constexpr int32_t kPointFrameHeight = 100;
// The largest coordinate the frame of point text may grow to.
constexpr int64_t kTextMaxCoord = 250'000'000;
// Font heights a point frame grows by, per step, on each growing side.
constexpr int64_t kGrowthSteps = 10;
// Steps of that size before the steps double.
constexpr int kEvenGrowthSteps = 8;

// Gives 0 where no font is set. EnlargePointFrame takes 0 as a reason not to grow, since its steps
// are multiples of this height.
int32_t FontHeight(const CTextSettings& settings) {
  return settings.attributes.font ? settings.attributes.font->height : 0;
}

// The result points into the optional itself, so it holds only while that optional lives and is
// not assigned again. An empty optional becomes null.
const AttributeRecord* Slot(const std::optional<AttributeRecord>& slot) {
  return slot ? &*slot : nullptr;
}

// The sum is made in 64 bits and then held to the 32-bit range, so a frame edge near the limit
// stops there and does not wrap to a negative coordinate: 2147483000 + 1000 gives 2147483647.
int32_t ClampedSum(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// The list must hold at least one element, which Initialize checks before it calls this. An
// element without points gives the zero point.
LongPoint FirstPoint(const CElementList& elements) {
  const CGraphicElement& first = elements[0];
  return first.points.empty() ? LongPoint{} : first.points.data()[0];
}

// Null both without a frame reference and where the reference has no frame, so callers test the
// one result.
TextFrame* FrameOf(const CTextSettings& settings) {
  return settings.frameRef ? settings.frameRef->frame() : nullptr;
}

// Text after a frame break, and lines that indents leave no width, overflow any height.
bool TextCanFit(CTextSettings& settings, CTextBlock& holder) {
  // The export also writes the engine's present characters to settings.text, which the search for
  // a frame break then reads. A negative count means that the text could not be read, and growing
  // is then not tried.
  if (settings.ExportText(holder) < 0) return false;
  if (settings.text.find(static_cast<char>(CODE_FRAME_BREAK)) != std::string::npos) return false;
  bool fits = true;
  // The indents must sum to less than the width, and a negative first line indent counts as 0.
  // With a width of 1000, indents of 300 left, 200 right and 400 for the first line leave 100; a
  // first line indent of 500 leaves nothing, and the answer is false.
  const int64_t width = settings.sizeLimit;
  const auto leavesWidth = [&](const ParagraphFormat& format) {
    return int64_t{format.leftIndent} + format.rightIndent +
               std::max<int64_t>(0, format.firstLinesIndent) <
           width;
  };
  if (settings.paragraphFormat) fits = leavesWidth(*settings.paragraphFormat);
  settings.ForEachFormat([&](CTextFormat& format) {
    if (format.paragraphFormat && !leavesWidth(*format.paragraphFormat)) fits = false;
  });
  return fits;
}

// The depth the whole text of `frame` is expected to need, from the share of its items that the
// frame's lines take; 0 when they tell nothing.
int64_t ExpectedDepth(TextEngine& engine, TextFrame* frame) {
  int32_t depth = 0, items = 0, total = 0;
  TextParagraph* text = nullptr;
  if (TEGetFrameDepth(engine, frame, &depth, &items) != TE_OK || depth <= 0 || items <= 0 ||
      TEGetFrameText(engine, frame, &text) != TE_OK || !text ||
      TEGetTextLength(engine, text, &total) != TE_OK)
    return 0;
  return int64_t{depth} * total / items;
}

// Whether the shape could add its elements is not reported, so a caller that needs one has to look
// at the list itself, as Initialize does.
CElementList ElementsOf(const CPathPrimitive& shape) {
  CElementList elements;
  (void)shape.AppendElements(elements, false, 0);
  return elements;
}

}  // namespace

CTextSettings::CTextSettings() { CountSettings(); }

// The order is fixed here and does not depend on how the members are declared: the formats and the
// path layout go while the frame reference still exists, and that reference goes last.
CTextSettings::~CTextSettings() {
  frameShape.reset();
  formats.reset();
  pathLayout.reset();
  frameRef.reset();
  --gLiveSettings;
}

uint16_t CTextSettings::liveCount() { return gLiveSettings; }
uint16_t CTextSettings::highestCount() { return gHighestSettings; }

// Leaves the settings plain or builds the engine form in a fixed order: engine, formats, frame,
// text, and last the placement of point text, which needs the frame and its text in place.
void CTextSettings::Initialize(CTextBody& body, CTextBlock& holder,
                               const TextSettingsValues& values) {
  if (values.text) text = values.text;
  if (values.font) attributes.font = *values.font;
  if (values.fill) attributes.fill = *values.fill;
  if (values.lineStyle) attributes.lineStyle = *values.lineStyle;
  if (values.effect) attributes.effect = *values.effect;
  // A font, fill, line style or effect alone does not need the engine. One paragraph format,
  // character format or frame shape is enough to leave the plain form.
  if (!values.paragraphFormat && !values.charFormat && !values.frameShape) {
    plainForm = 1;
    return;
  }
  (void)holder.CreateEngine();
  const ScopedMeasuring measuring(&holder);
  formats.emplace();
  plainForm = 0;
  // The engine form has both a paragraph and a character format from here on, default ones where
  // the caller gives none.
  paragraphFormat = values.paragraphFormat
                        ? std::make_unique<ParagraphFormat>(*values.paragraphFormat)
                        : std::make_unique<ParagraphFormat>();
  charFormat = std::make_unique<CharFormat>();
  if (values.charFormat) *charFormat = *values.charFormat;

  // Without a shape the text gets a rectangle at the origin, as wide as sizeLimit and three font
  // heights high: the default 25400 gives 76200. The product is held to the 32-bit maximum.
  // frameShape stays null for it, which is how EnlargePointFrame knows point text.
  const int32_t fontHeight = values.font ? values.font->height : kDefaultFontHeight;
  RefPtr<CPathPrimitive> outline = values.frameShape;
  const bool temporary = !outline;
  if (temporary)
    outline = MakeRef<CRectPrimitive>(
        LongRect{0, 0, sizeLimit,
                 static_cast<int32_t>(std::min<int64_t>(int64_t{fontHeight} * 3, INT32_MAX))},
        0);
  else
    frameShape = outline;
  CElementList elements = ElementsOf(*outline);
  // The frame has to exist before the text is appended below, because the body's text goes into
  // it.
  frameRef = std::make_unique<TextFrameRef>(holder, elements, transform.matrix, values.frameResult);

  if (!text.empty()) {
    body.AppendText(text, Slot(attributes.fill), Slot(attributes.fourthAttribute));
    body.FlushAppendedText();
  }
  // Only the makeshift rectangle is replaced by a placed frame; a shape given by the caller stays
  // where it is. The first point of the rectangle serves as the anchor.
  if (temporary && !values.noPlace && !elements.empty()) {
    const LongPoint start = FirstPoint(elements);
    PlacePointText(holder, start, paragraphFormat->alignment, GetVerticalAlignment(), nullptr, 0);
  }
}

// Copies the plain members first and is done if the source is plain. Otherwise it builds a frame,
// formats and path layout of its own in this holder's engine; `copyText` is handed to the new
// frame reference, and CopyMovingText passes false there because it brings the text over itself.
void CTextSettings::CopyFrom(CTextBody& body, CTextBlock& holder, const CTextSettings& source,
                             const CTextBlock* sourceHolder, bool shareFormats,
                             int16_t* frameResult, bool copyText) {
  hyphenate = source.hyphenate;
  plainForm = source.plainForm;
  verticalAlignment = source.verticalAlignment;
  alignment = source.alignment;
  pathAdjust = source.pathAdjust;
  transform = source.transform;
  text = source.text;
  sizeLimit = source.sizeLimit;
  anchor = source.anchor;
  savedTransform = source.savedTransform;
  pathShift[1] = source.pathShift[1];
  versionCode = source.versionCode;
  attributes = source.attributes;
  if (plainForm) return;

  (void)holder.CreateEngine();
  const ScopedMeasuring measuring(&holder);
  formats.emplace();
  // Paragraph and character formats are cloned, so that a later change here leaves the source as
  // it is. The frame shape below is shared by reference instead.
  if (source.paragraphFormat)
    paragraphFormat = std::make_unique<ParagraphFormat>(*source.paragraphFormat);
  charFormat = source.charFormat ? std::make_unique<CharFormat>(*source.charFormat)
                                 : std::make_unique<CharFormat>();
  frameShape = source.frameShape;
  // Without a source holder no frame is made. FrameOf then gives null, and the steps below that
  // need a frame leave the engine alone.
  if (source.frameRef && sourceHolder)
    frameRef = std::make_unique<TextFrameRef>(holder, *source.frameRef,
                                              const_cast<CTextBlock&>(*sourceHolder),
                                              sourceHolder->body, copyText, frameResult);
  if (shareFormats) ShareFormatsOf(source);
  // The source is in engine form here, so this value comes from its frame and not from the member
  // copied above. 0 is also what a source without a frame reference answers, and there is then
  // nothing to set.
  const int16_t vertical = source.GetVerticalAlignment();
  if (vertical != 0 && vertical != kDefaultVerticalAlignment)
    SetVerticalAlignment(holder, vertical);
  CopyFrameModes(holder, source, sourceHolder);
  holder.textKind = sourceHolder ? sourceHolder->textKind : 0;
  // The path layout is not copied but worked out again from the shape, in this holder's engine.
  // SetPathGeometry does not take a start point, so the source's is put in afterwards, and only if
  // a layout came about.
  if (source.pathLayout && source.frameShape) {
    const LongPoint start = source.pathStartPoint;
    if (SetPathGeometry(holder, source.frameShape, source.pathLayoutMode,
                        source.pathVerticalMode[0], source.pathShift[0], source.pathFlags,
                        source.pathElementIndex, false) &&
        pathLayout) {
      pathStartPoint = start;
      SetPathStartPoint(start, *pathLayout);
    }
  }
  (void)body;
}

// Copies the settings without the text, then takes the text out of the source frame and appends it
// to the new one. With plain settings, or a frame or engine lacking on either side, it ends as a
// copy and the source keeps its text.
void CTextSettings::CopyMovingText(CTextBody& body, CTextBlock& holder, CTextSettings& source,
                                   CTextBlock& sourceHolder, bool shareFormats,
                                   int16_t* frameResult, bool select) {
  CopyFrom(body, holder, source, &sourceHolder, shareFormats, frameResult, false);
  TextFrame* from = FrameOf(source);
  TextFrame* to = FrameOf(*this);
  if (plainForm || !from || !to || !sourceHolder.hasEngine() || !holder.hasEngine()) return;
  TextEngine& sourceEngine = sourceHolder.engine();
  TextParagraph* paragraph = nullptr;
  const TextSource* exported = nullptr;
  if (TEGetFrameText(sourceEngine, from, &paragraph) != TE_OK || !paragraph ||
      TEExportText(sourceEngine, paragraph, &exported) != TE_OK || !exported)
    return;
  // `exported` points at data that belongs to the engine side, so the value is copied before the
  // delete changes the paragraph it came from.
  const TextSource moved = *exported;
  (void)TEDeleteText(sourceEngine, paragraph, nullptr);
  const FrameUpdate* updates = nullptr;
  if (TEAppendText(holder.engine(), to, moved, &updates) == TE_OK)
    ApplyFrameUpdates(holder, holder.window, updates, holder.body, false);
  // A selection is made only where the new settings list a format: the caret is first put at the
  // start with the first listed format, then the selection is stored in the holder's position.
  if (!select || !formats || formats->empty()) return;
  const TextPosition* position = nullptr;
  if (TEPlaceCaretAtStart(holder.engine(), to, formats->front()->handle(), &position) == TE_OK)
    (void)TESelectAtPoint(holder.engine(), to, 0, 0, 6, &holder.position);
}

// Only switches modes on. A mode that is off in the source leaves the target frame as it is, so
// this suits a frame that was just made. The updates of the first call are applied before the
// second one fills the same pointer.
void CTextSettings::CopyFrameModes(CTextBlock& holder, const CTextSettings& source,
                                   const CTextBlock* sourceHolder) {
  TextFrame* from = FrameOf(source);
  TextFrame* to = FrameOf(*this);
  if (!from || !to || !sourceHolder || !sourceHolder->hasEngine() || !holder.hasEngine()) return;
  TextEngine& sourceEngine = sourceHolder->engine();
  TextEngine& engine = holder.engine();
  uint16_t autoHeight = 0;
  uint16_t autoWidth = 0;
  const FrameUpdate* updates = nullptr;
  if (TEGetAutoHeight(sourceEngine, from, &autoHeight) == TE_OK && autoHeight &&
      TEEnableAutoHeight(engine, to, &updates) == TE_OK)
    ApplyFrameUpdates(holder, holder.window, updates, holder.body, false);
  if (TEGetAutoWidth(sourceEngine, from, &autoWidth) == TE_OK && autoWidth &&
      TEEnableAutoWidth(engine, to, &updates) == TE_OK)
    ApplyFrameUpdates(holder, holder.window, updates, holder.body, false);
}

// Queries.

int16_t CTextSettings::GetAlignment() const {
  // In the engine form the paragraph format is the one that counts; the `alignment` member can
  // then hold an older value, since SetAlignment does not write it there.
  if (plainForm || !paragraphFormat) return alignment;
  return paragraphFormat->alignment;
}

// The engine form asks the frame, so the answer can differ from the `verticalAlignment` member,
// which is what EnlargePointFrame places by. Without a frame reference the answer is 0.
int16_t CTextSettings::GetVerticalAlignment() const {
  if (plainForm) return verticalAlignment;
  return frameRef ? static_cast<int16_t>(frameRef->EngineVerticalAlignment()) : 0;
}

void CTextSettings::SetAlignment(CTextBlock* holder, int16_t value) {
  // Without an engine to tell, the value is kept in both places GetAlignment may read, so that it
  // answers the same after a change of form.
  if (plainForm || !holder || !holder->hasEngine() || !paragraphFormat) {
    alignment = value;
    if (paragraphFormat) paragraphFormat->alignment = value;
    return;
  }
  // Every run gets a new format: formats are shared with copies of the body.
  paragraphFormat->alignment = value;
  // A copy is passed because the call also receives these settings, and with them the member that
  // the format would otherwise refer to.
  const ParagraphFormat format = *paragraphFormat;
  const uint8_t alignmentOnly[2] = {0x04, 0};
  (void)ApplyParagraphFormat(*holder, *this, format, alignmentOnly, true, false);
}

// Stores the text and, in the engine form, replaces what the frame holds: the old text is deleted,
// its updates are applied, and the new text goes in through the body. The body appends by its own
// settings, so settings that are not the body's stop after the member.
void CTextSettings::SetText(CTextBlock* holder, std::string_view value) {
  text = value;
  if (plainForm || !holder || !holder->hasEngine() || !holder->body ||
      &holder->body->settings() != this)
    return;
  TextFrame* frame = FrameOf(*this);
  if (!frame) return;
  const ScopedMeasuring measuring(holder);
  TextParagraph* paragraph = nullptr;
  if (TEGetFrameText(holder->engine(), frame, &paragraph) == TE_OK && paragraph) {
    const FrameUpdate* updates = nullptr;
    if (TEDeleteText(holder->engine(), paragraph, &updates) == TE_OK)
      ApplyFrameUpdates(*holder, holder->window, updates, holder->body, false);
  }
  CTextBody& body = *holder->body;
  body.AppendText(std::string(value), Slot(attributes.fill), Slot(attributes.fourthAttribute));
  body.FlushAppendedText();
  // Set a second time so that the member ends as the given text, whatever the append did to it in
  // between.
  text = value;
}

// Formats.

TextFormatList::TextFormatList() = default;
TextFormatList::~TextFormatList() = default;

// The insert into the set finds a duplicate and records a new format in one step. It has to read
// the pointer before the reference is moved into entries_, which owns the format and keeps the
// order; the set and the key map hold bare pointers.
bool TextFormatList::Add(RefPtr<CTextFormat> format) {
  if (!format || !members_.insert(format.get()).second) return false;
  entries_.push_back(std::move(format));
  return true;
}

// The bare pointers go before the references that keep their formats alive.
void TextFormatList::Clear() {
  keys_.clear();
  members_.clear();
  entries_.clear();
}

// A dropped format leaves the set and the key map while entries_ still holds its reference. All
// keys are looked through, because a format that was given a new key can still stand under its old
// one.
void TextFormatList::RemoveIf(FunctionRef<bool(const CTextFormat&)> drop) {
  std::erase_if(entries_, [&](const RefPtr<CTextFormat>& format) {
    if (!drop(*format)) return false;
    members_.erase(format.get());
    std::erase_if(keys_, [&](const auto& entry) { return entry.second == format.get(); });
    return true;
  });
}

CTextFormat* TextFormatList::FindByKey(uint32_t key) const {
  // A key may be written twice: the first format read under it wins. Keys given while writing
  // are registered too, so that a key no format has costs no walk through a text's formats.
  return FindRegistered(key);
}

// An entry counts only while its format still has that key. A format registered under 5 and then
// under 9 stands in the map twice, but looking up 5 gives null, as its streamKey is 9.
CTextFormat* TextFormatList::FindRegistered(uint32_t key) const {
  const auto known = keys_.find(key);
  return known != keys_.end() && known->second->streamKey == key ? known->second : nullptr;
}

// Formats outside the list are refused, which keeps the map's bare pointers to formats that
// entries_ holds. A second format under a taken key gets the key but is not found by it. An
// outdated entry is overwritten.
void TextFormatList::RegisterKey(CTextFormat& format, uint32_t key) {
  if (!Contains(&format)) return;
  format.streamKey = key;
  // The first format under a key keeps it while it still has that key.
  if (FindRegistered(key)) return;
  keys_.insert_or_assign(key, &format);
}

// Reads the formats and not the map, so keys that lost out to an earlier format count too. An
// empty list gives 0.
uint32_t TextFormatList::HighestKey() const {
  uint32_t highest = 0;
  for (const auto& format : entries_) highest = std::max(highest, format->streamKey);
  return highest;
}

// The list is made on the first format, so settings without one can receive formats from others.
void CTextSettings::AddFormat(const RefPtr<CTextFormat>& format) {
  if (!format) return;
  if (!formats) formats.emplace();
  (void)formats->Add(format);
}

// Both settings then hold references to the same format objects, so an edit made in place through
// one list shows in the other. Handing the formats to the same settings adds nothing, because Add
// refuses duplicates.
void CTextSettings::HandFormatsTo(CTextSettings& other) const {
  if (!formats) return;
  for (const auto& format : *formats) other.AddFormat(format);
}

void CTextSettings::ShareFormatsOf(const CTextSettings& other) { other.HandFormatsTo(*this); }

CTextFormat* CTextSettings::FindFormatByKey(uint32_t key) const {
  return formats ? formats->FindByKey(key) : nullptr;
}

void CTextSettings::SetFormatKey(CTextFormat* format, uint32_t key) {
  if (formats && format) formats->RegisterKey(*format, key);
}

// Bit 0 of graphicMode alone decides: a mode of 2 does not count, a mode of 3 does.
bool CTextSettings::AnyFormatHasGraphic() const {
  if (!formats) return false;
  return std::any_of(formats->begin(), formats->end(),
                     [](const auto& format) { return format->graphicMode & 1; });
}

// The two maxima are independent and may come from different formats. A graphic at x 500 that is
// 300 wide gives reach 800 and width 300; another at x 0 that is 600 wide leaves the reach at 800
// and raises the width to 600.
GraphicExtent CTextSettings::GraphicsExtent() const {
  GraphicExtent extent;
  if (!formats) return extent;
  for (const auto& format : *formats) {
    if (!(format->graphicMode & 1)) continue;
    const LongRect& box = format->graphicBox;
    const int64_t reach = int64_t{format->graphicPosition.x} + (box.right - box.left);
    extent.reach = std::max<int64_t>(extent.reach, reach);
    extent.width = std::max<int64_t>(extent.width, int64_t{box.right} - box.left);
  }
  return extent;
}

void CTextSettings::ForEachFormat(FunctionRef<void(CTextFormat&)> visit) {
  if (!formats) return;
  for (const auto& format : *formats) visit(*format);
}

// Writes the engine's characters to `text` and returns their number, or returns -1 and leaves
// `text` as it was. In the plain form the member already is the text, so its size is the answer.
int32_t CTextSettings::ExportText(CTextBlock& holder) {
  if (plainForm) return static_cast<int32_t>(text.size());
  TextFrame* frame = FrameOf(*this);
  if (!frame || !holder.hasEngine()) return -1;
  TextParagraph* paragraph = nullptr;
  const TextSource* exported = nullptr;
  if (TEGetFrameText(holder.engine(), frame, &paragraph) != TE_OK || !paragraph ||
      TEExportText(holder.engine(), paragraph, &exported) != TE_OK || !exported)
    return -1;
  // The export ends with the paragraph's closing item, which the string leaves out.
  const auto& characters = exported->characters;
  // Three exported items for "ab" and the closing one give a size of 2. An empty export has
  // nothing to leave out, and the test keeps the end from moving before the beginning.
  text.assign(characters.begin(), characters.end() - (characters.empty() ? 0 : 1));
  return static_cast<int32_t>(text.size());
}

// Collects the handles of all formats the engine still names and drops the others from the list.
// The engine knows formats by handle only, so a use missed here would let go of a format that is
// still needed.
void CTextSettings::ReleaseUnusedFormats(CTextBlock& holder) {
  TextFrame* frame = FrameOf(*this);
  if (!formats || !frame || !holder.hasEngine()) return;
  TextEngine& engine = holder.engine();
  // The selection is kept as its two ends, because selecting the whole text below would disturb
  // it; both ends are used at the close to make it again.
  CaretInfo anchorEnd, activeEnd;
  const bool saved = holder.position &&
                     TEGetSelectionInfo(engine, holder.position, &anchorEnd, &activeEnd) == TE_OK;
  const TextPosition* whole = nullptr;
  const FormatRunList* runs = nullptr;
  if (TESelectAtPoint(engine, frame, 0, 0, 6, &whole) == TE_OK &&
      TEGetSelectionFormats(engine, whole, &runs) == TE_OK && runs) {
    std::vector<FormatHandle> used;
    for (const FormatRunEntry& run : *runs)
      if (run.format) used.push_back(run.format);
    // The first run's format becomes the engine's default below, so an older default that nothing
    // else names can be dropped.
    const FormatHandle first = used.empty() ? 0 : used.front();
    // An empty paragraph's run is in no selection, yet it keeps its format.
    TextParagraph* text = nullptr;
    if (TEGetFrameText(engine, frame, &text) == TE_OK) {
      while (text && text->Previous()) text = text->Previous();
      // Goes on from the first paragraph of the chain, whichever one the engine gave, so that
      // paragraphs before it are not missed.
      for (const TextParagraph* p = text; p; p = p->Next())
        for (int32_t r = 0; r < p->RunCount(); ++r)
          if (const FormatHandle handle = p->runs[static_cast<size_t>(r)].format)
            used.push_back(handle);
    }
    // The format new frames take, and each frame's own default (what its empty text takes), stay
    // as long as the engine names them.
    if (first) (void)TESetDefaultFormat(engine, first);
    // Read after the new default is set; read earlier, it would keep the old one in the list.
    used.push_back(engine.defaultFormat);
    for (const TextFrame* f = engine.frameList; f; f = f->listLink)
      used.push_back(f->defaultFormat);
    // The binary search needs sorted handles; unsorted, it could miss one and drop a format in
    // use. Repeated handles do no harm.
    std::sort(used.begin(), used.end());
    formats->RemoveIf([&](const CTextFormat& format) {
      return !std::binary_search(used.begin(), used.end(), format.handle());
    });
  }
  // The old position is not used again after the selecting above. It is made anew from the saved
  // ends, or stays null if they could not be read.
  holder.position = nullptr;
  if (saved) (void)TESetSelectionInfo(engine, anchorEnd, activeEnd, &holder.position);
}

// Offers each run's attributes to `change` and gives the runs it alters new formats, over the
// selection or, if that is null, the whole text. The old formats are not edited, so other bodies
// that share them keep their look.
void CTextSettings::ApplyRunAttributes(CTextBlock& holder,
                                       FunctionRef<uint16_t(RunAttributes&)> change,
                                       const TextPosition* selection) {
  TextFrame* frame = FrameOf(*this);
  if (plainForm || !frame || !holder.hasEngine()) return;
  const ScopedMeasuring measuring(&holder);
  TextEngine& engine = holder.engine();
  const TextPosition* whole = selection;
  const FormatRunList* listed = nullptr;
  if ((!whole && TESelectAtPoint(engine, frame, 0, 0, 6, &whole) != TE_OK) ||
      TEGetSelectionFormats(engine, whole, &listed) != TE_OK || !listed)
    return;
  // The runs are changed in a copy, since the list belongs to the engine, and go back in a single
  // call after the loop.
  FormatRunList runs = *listed;
  bool changed = false;
  for (FormatRunEntry& run : runs) {
    const CTextFormat* format = CTextFormat::FromHandle(run.format);
    if (!format) continue;
    // Fonts and formats are cloned, so that the procedure can write to them freely without
    // reaching the run's shared format.
    RunAttributes values{
        .font = format->font ? std::optional<FontRecord>(*format->font) : std::nullopt,
        .paragraphFormat = format->paragraphFormat
                               ? std::make_unique<ParagraphFormat>(*format->paragraphFormat)
                               : nullptr,
        .charFormat =
            format->charFormat ? std::make_unique<CharFormat>(*format->charFormat) : nullptr,
        .fill = format->fill,
        .fourthAttribute = format->fourthAttribute,
        .lineStyle = format->lineStyle,
        .effect = format->effect};
    const uint16_t answer = change(values);
    // The unchanged flag wins over any part named with it, and an answer that names no part is
    // passed over too.
    if (answer & kRunUnchanged || !(answer & ~kRunUnchanged)) continue;
    // The parts the answer names come from the procedure, the others stay the run's own.
    const auto takes = [answer](uint16_t part) { return (answer & part) != 0; };
    // A named part is taken even when it is empty, which is how a procedure removes one: naming
    // kRunFont with no font passes null. The pointers reach into `values` and the old format, both
    // of which last until the new format is built.
    const TextFormatSpec spec{
        .font = takes(kRunFont) ? (values.font ? &*values.font : nullptr) : format->font.get(),
        .paragraphFormat = takes(kRunParagraphFormat) ? values.paragraphFormat.get()
                                                      : format->paragraphFormat.get(),
        .charFormat = takes(kRunCharFormat) ? values.charFormat.get() : format->charFormat.get(),
        .fill = Slot(takes(kRunFill) ? values.fill : format->fill),
        .fourthAttribute =
            Slot(takes(kRunFourthAttribute) ? values.fourthAttribute : format->fourthAttribute),
        .lineStyle = Slot(takes(kRunLineStyle) ? values.lineStyle : format->lineStyle),
        .effect = Slot(takes(kRunEffect) ? values.effect : format->effect)};
    run.format = MakeRef<CTextFormat>(spec, holder.body)->handle();
    changed = true;
  }
  // With no run altered the engine is not called, and the frame is not composed again.
  const FrameUpdate* updates = nullptr;
  if (changed && TESetSelectionFormats(engine, runs, &updates) == TE_OK)
    ApplyFrameUpdates(holder, holder.window, updates, holder.body, false);
}

void CTextSettings::SetParagraphGraphics(CTextBlock& holder, const CDrawingObject* graphic) {
  if (plainForm) return;
  // Each paragraph format gets a clone of its own. A graphic kind that was already chosen stays,
  // and only 0 is replaced; taking the graphic away with null leaves the kind as it is.
  const auto give = [&](ParagraphFormat& format) {
    format.graphic = graphic ? graphic->CloneObject() : nullptr;
    if (graphic && format.graphicKind == 0) format.graphicKind = kGraphicBeforeParagraph;
  };
  if (paragraphFormat) give(*paragraphFormat);
  ForEachFormat([&](CTextFormat& format) {
    if (!format.paragraphFormat) return;
    give(*format.paragraphFormat);
    SetFormatGraphic(*format.paragraphFormat, format);
  });
  // The formats were edited in place under unchanged handles, so the engine is told to compose the
  // frame again for the graphics to show.
  TextFrame* frame = FrameOf(*this);
  const FrameUpdate* updates = nullptr;
  if (frame && holder.hasEngine() && TERecomposeFrameNow(holder.engine(), frame, &updates) == TE_OK)
    ApplyFrameUpdates(holder, holder.window, updates, holder.body, false);
}

// Builds the frame again from the shape and the current transform. The vertical alignment is set
// to the default for the rebuilding and put back only where the frame is still an upright
// rectangle.
void CTextSettings::RefreshFrameFromShape(CTextBlock& holder) {
  if (!frameShape || !frameRef || !holder.hasEngine()) return;
  // Kept before the next call, which sets another alignment on these same settings.
  const int16_t vertical = verticalAlignment;
  SetVerticalAlignment(holder, kDefaultVerticalAlignment);
  const CElementList elements = ElementsOf(*frameShape);
  (void)SetFrameFromElements(holder, elements, transform.matrix, nullptr, true, *frameRef);
  // The matrix may at most scale and move, and there may be no envelope. A rotated rectangle, or
  // any other shape, stays at the default vertical alignment.
  const bool simple = ClassifyMatrix(transform.matrix) <= MatrixClass::ScaleTranslate &&
                      transform.envelopes.size() == 0;
  if (frameShape->type() == PRIM_RECT && simple) SetVerticalAlignment(holder, vertical);
  const FrameUpdate* updates = nullptr;
  if (TERecomposeFrame(holder.engine(), FrameOf(*this), &updates) == TE_OK)
    ApplyFrameUpdates(holder, holder.window, updates, holder.body, false);
}

// Point text.

void CTextSettings::MakePointFrame(CTextBlock& holder, LongPoint point) {
  const auto rectangle =
      MakeRef<CRectPrimitive>(LongRect{point.x, point.y, ClampedSum(point.x, sizeLimit),
                                       ClampedSum(point.y, kPointFrameHeight)},
                              0);
  CElementList elements = ElementsOf(*rectangle);
  // The old reference is dropped first; assigning over it would build the new frame while the old
  // one still existed.
  frameRef.reset();
  int16_t result = 0;
  frameRef =
      std::make_unique<TextFrameRef>(holder, elements, kDefaultObjectTransform.matrix, &result);
  // A result of 0 means that the frame was made. Only then is there something to place at the
  // point.
  if (result == 0)
    PlacePointText(holder, point, kDefaultTextAlignment, kDefaultVerticalAlignment, nullptr, 0);
  formats.emplace();
  plainForm = 0;
}

// Makes the frame of point text taller until it holds the whole text. It places as few frames as
// it can: a first jump goes by an estimate, and once the text fits, the height is taken back to
// the first step that would have held it.
void CTextSettings::EnlargePointFrame(CTextBlock& holder) {
  const int64_t h = FontHeight(*this);
  if (h <= 0 || frameShape || !frameRef || !frameRef->geometry || !holder.hasEngine()) return;
  TextEngine& engine = holder.engine();
  // Where the growing stands: the frame's height, the step it grows by next, and that step's
  // number. Ten font heights a step; a text that needs far more (its runs' fonts dwarf the
  // text's own) takes steps that double after the first few, so that growing stays a bounded
  // number of placements.
  struct Growth {
    int64_t height = 0;
    int64_t step = 0;
    int count = 1;
    int64_t Asked() const { return height + step; }
  };
  // Measured from the geometry each time, because a placement decides what height really results
  // from the one asked for.
  const auto frameHeight = [&] {
    const LongRect rect = frameRef->geometry->frameRect;
    return int64_t{rect.bottom} - rect.top;
  };
  // The growth after `g` without placing the frame, or nothing where growing would end there.
  const auto following = [&](const Growth& g) -> std::optional<Growth> {
    if (g.Asked() > kTextMaxCoord) return std::nullopt;
    // The same rectangle rule and the same step rule as a real placement, so that the skipped
    // steps match those that would have been placed. A step that gains no height ends the growing.
    const LongRect rect =
        PointTextRect(anchor, GetAlignment(), verticalAlignment, sizeLimit, g.Asked());
    const int64_t reached = int64_t{rect.bottom} - rect.top;
    if (reached <= g.height) return std::nullopt;
    return Growth{reached, g.count >= kEvenGrowthSteps ? 2 * g.step : g.step, g.count + 1};
  };
  // A missing frame or a failed query counts as no overflow, which ends the loop.
  const auto overflows = [&](TextFrame* frame) {
    uint16_t continues = 0;
    return frame && TEGetFrameLines(engine, frame, nullptr, nullptr, &continues) == TE_OK &&
           continues;
  };
  // Placing the frame again changes neither the text nor its indents: whether it can fit at all
  // is asked once.
  std::optional<bool> canFit;
  // A taller frame changes where the text stops, never where its lines break, which the frame's
  // width decides. So the steps below the depth that the share of the text composed so far
  // points at are not placed; once a placement holds the whole text, its depth shows exactly
  // which step first holds it.
  std::optional<Growth> skippedFrom;
  // With a font height of 100 and a frame 100 high, steps one to eight add 1000 each and reach
  // 8100. Step nine adds 2000, step ten 4000, for heights of 10100 and 14100.
  Growth growth{frameHeight(), kGrowthSteps * h, 1};
  for (;;) {
    TextFrame* frame = frameRef->geometry->frame;
    if (!overflows(frame)) break;
    // Text after a frame break, or lines without width, overflow whatever the height.
    if (!canFit) canFit = TextCanFit(*this, holder);
    if (!*canFit) return;
    if (growth.Asked() > kTextMaxCoord) return;
    // Steps are skipped before the first placement only. From height 100 with steps of 1000 and an
    // expected depth of 3500, the heights 1100, 2100 and 3100 are passed over and 4100 is placed.
    // A step after which growing would end is not skipped to, so that a placement remains to be
    // made.
    if (growth.count == 1) {
      const Growth first = growth;
      const int64_t expected = ExpectedDepth(engine, frame);
      for (std::optional<Growth> next = following(growth);
           next && next->height < expected && following(*next); next = following(growth))
        growth = *next;
      if (growth.count != first.count) skippedFrom = first;
    }
    PlacePointText(holder, anchor, GetAlignment(), verticalAlignment, nullptr,
                   static_cast<int32_t>(growth.Asked()));
    // A placement that brought no height would repeat without end, so growing stops here.
    if (frameHeight() <= growth.height) return;
    growth = Growth{frameHeight(), growth.count >= kEvenGrowthSteps ? 2 * growth.step : growth.step,
                    growth.count + 1};
  }
  // Every smaller step was then placed and still overflowed, so the present height is already the
  // first that holds the text.
  if (!skippedFrom) return;
  // The whole text is composed: the first skipped step that reaches its depth holds it.
  int32_t depth = 0;
  if (TEGetFrameDepth(engine, frameRef->geometry->frame, &depth, nullptr) != TE_OK) return;
  // Continuing the example with a real depth of 2600: 1100 and 2100 are too low, 3100 is enough
  // and is placed in the stead of 4100. The last step is left out of the search because the frame
  // already has its height.
  for (std::optional<Growth> g = skippedFrom; g && g->count < growth.count - 1; g = following(*g)) {
    const std::optional<Growth> reached = following(*g);
    if (reached && reached->height >= depth) {
      PlacePointText(holder, anchor, GetAlignment(), verticalAlignment, nullptr,
                     static_cast<int32_t>(g->Asked()));
      return;
    }
  }
}

// Gives every listed format the same font, so differences in font between runs are lost;
// ApplyRunAttributes is the way to change single runs. The formats are edited in place, which also
// shows in bodies that share them.
void CTextSettings::SetFontRecord(CTextBlock& holder, const FontRecord& font) {
  attributes.font = font;
  if (plainForm || !holder.hasEngine()) return;
  const ScopedMeasuring measuring(&holder);
  ForEachFormat([&](CTextFormat& format) {
    format.font = std::make_unique<FontRecord>(font);
    // The metrics are derived from the font together with both formats, so they are worked out
    // again only where both exist, and before the format is told that its attributes changed.
    if (format.paragraphFormat && format.charFormat)
      UpdateFormatMetrics(font, *format.paragraphFormat, *format.charFormat, format);
    format.AttributesChanged();
  });
  TextFrame* frame = FrameOf(*this);
  const FrameUpdate* updates = nullptr;
  if (frame && TERecomposeFrameNow(holder.engine(), frame, &updates) == TE_OK)
    ApplyFrameUpdates(holder, holder.window, updates, holder.body, false);
}

// Text on a path.

bool CTextSettings::SetPathGeometry(CTextBlock& holder, const RefPtr<CPathPrimitive>& shape,
                                    uint16_t layoutMode, uint16_t verticalMode, int16_t shift,
                                    uint16_t flags, int32_t elementIndex, bool firstTime) {
  (void)firstTime;
  // These members are written and the old layout is dropped before anything is checked. A null
  // shape or a failure therefore leaves the new modes without a layout, while frameShape and
  // savedTransform change only on success.
  pathVerticalMode[0] = pathVerticalMode[1] = verticalMode;
  pathShift[0] = pathShift[1] = shift;
  pathLayoutMode = layoutMode;
  pathFlags = flags;
  pathElementIndex = elementIndex;
  pathLayout.reset();
  if (!shape) return false;
  CElementList elements;
  if (!PreparePathPoints(elements, elementIndex, *shape, layoutMode) || elements.empty())
    return false;
  // Marks the start point as still to be found. StoreGlyphBuffers works it out when the first
  // glyph matrices arrive, and clears the mark.
  if (versionCode == kTextVersion0100) pathAdjust = kPathAdjustPending;
  auto layout = std::make_unique<TextPathLayout>();
  layout->mode = static_cast<uint8_t>(layoutMode);
  // The vertical placement is the drawing's: the glyphs stand on the path itself.
  layout->baselineOffset = 0;
  // The text runs along the first element only.
  layout->path = elements[0];
  // A path that could not be prepared does not end the call: the layout is kept, with `ready` at
  // 0.
  layout->ready = PreparePathLayout(*layout, &transform) ? 1 : 0;
  pathLayout = std::move(layout);
  // Fails only where there is no frame reference. The layout is then taken back, so that
  // pathLayout is not set without a frame to compose the text in.
  if (!MakePathTextFrame(holder, false)) {
    pathLayout.reset();
    return false;
  }
  frameShape = shape;
  savedTransform = transform;
  return true;
}

// Sets the frame to an upright rectangle under the default transform, keeping its place and width,
// for the lines to be composed in before they follow the path.
bool CTextSettings::MakePathTextFrame(CTextBlock& holder, bool keepHeight) {
  if (!frameRef) return false;
  LongRect rect{};
  frameRef->GetFrameRect(rect);
  if (!keepHeight && formats) {
    // Twice the tallest font among the formats: fonts of 300 and 500 give a height of 1000. If no
    // format has a font, the text's own font counts, and only a frame lower than that font is
    // raised.
    int64_t tallest = 0;
    for (const auto& format : *formats)
      if (format->font) tallest = std::max<int64_t>(tallest, format->font->height);
    const int64_t fontHeight = FontHeight(*this);
    if (tallest > 0)
      rect.bottom = ClampedSum(rect.top, 2 * tallest);
    else if (int64_t{rect.bottom} - rect.top < fontHeight)
      rect.bottom = ClampedSum(rect.top, 2 * fontHeight);
  }
  const CRectPrimitive rectangle(rect, 0);
  const CElementList elements = ElementsOf(rectangle);
  (void)SetFrameFromElements(holder, elements, kDefaultObjectTransform.matrix, nullptr, true,
                             *frameRef);
  return true;
}

void CTextSettings::StoreGlyphBuffers(std::vector<CMatrix> matrices,
                                      std::vector<int32_t> advances) {
  // Asked before the new matrices replace the old. An empty delivery leaves the buffer empty, so
  // the next one still counts as the first.
  const bool first = glyphMatrices.empty();
  glyphMatrices = std::move(matrices);
  glyphAdvances = std::move(advances);
  if (!first || pathAdjust != kPathAdjustPending || !pathLayout || glyphMatrices.empty()) return;
  size_t glyph = 0;
  // The low two bits of the mode choose the glyph that gives the start point: 1 the last, 2 the
  // middle, otherwise the first. Of five glyphs that is index 4, 2 or 0.
  switch (pathLayoutMode & 3) {
    case 1: glyph = glyphMatrices.size() - 1; break;
    case 2: glyph = glyphMatrices.size() / 2; break;
    default: break;
  }
  const CMatrix& m = glyphMatrices[glyph];
  // The glyph's origin less its baseline vector: the point on the path below it.
  const double offset = pathLayout->baselineOffset;
  // With an offset of 10, a matrix with c 0 and d 1 and an origin of (100, 50), the point is (100,
  // 40). SetPathGeometry sets the offset to 0, and the point is then the glyph's origin itself.
  pathStartPoint = {SaturateRound<int32_t>(m.tx - m.c * offset),
                    SaturateRound<int32_t>(m.ty - m.d * offset)};
  SetPathStartPoint(pathStartPoint, *pathLayout);
  // Cleared so that later glyph buffers leave the start point alone.
  pathAdjust = 0;
}

}  // namespace crv
