// The two forms of a text body and the way between them: plain text built into engine text, and
// engine text that fits the plain form turned back; and the append buffer of formatted text.
#include <algorithm>

#include "model/primitives/path_primitive.h"
#include "render/context/render_context.h"
#include "text/objects/body_drawing.h"
#include "text/objects/frame_chain.h"
#include "text/objects/frame_reference.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {

// The engine's item code of a typed character.
uint16_t MapCharToItem(uint16_t character);

namespace {

// Moves a text body between its plain form, a string with one set of attributes, and its engine
// form, with frames, runs and shared formats. Building types the string into a new frame in
// batches of edits, and reverting checks that the plain form can hold the content before it drops
// the engine. Appended text takes a third way: bytes and run starts gather in two parallel
// buffers, which `FlushAppendedText` hands to the engine in one call. The buffers must be flushed
// before the body is built anew, because building clears them.
constexpr uint8_t kDoubleByteCharSet = 128;
constexpr size_t kAppendGrowth = 256;
constexpr size_t kAppendRunGrowth = 5;

const AttributeRecord* Slot(const std::optional<AttributeRecord>& slot) {
  return slot ? &*slot : nullptr;
}

// The spec points into the settings, so it must be used before they change. Fill and fourth
// attribute are passed in because appended text may bring its own.
TextFormatSpec SpecOf(const CTextSettings& settings, const AttributeRecord* fill,
                      const AttributeRecord* fourthAttribute) {
  return {.font = settings.attributes.font ? &*settings.attributes.font : nullptr,
          .paragraphFormat = settings.paragraphFormat.get(),
          .charFormat = settings.charFormat.get(),
          .fill = fill,
          .fourthAttribute = fourthAttribute,
          .lineStyle = Slot(settings.attributes.lineStyle),
          .effect = Slot(settings.attributes.effect)};
}

// A text without a font counts as single-byte.
bool IsDoubleByteText(const CTextSettings& settings) {
  return settings.attributes.font && settings.attributes.font->charSet == kDoubleByteCharSet;
}

// Where a plain text sits: its anchor, else the top left corner of what it draws.
LongPoint PlacementPoint(CTextBody& body, CRenderContext* context) {
  const CTextSettings& settings = body.settings();
  // An anchor of (0, 0) counts as not set. The bounds are then measured, and without a context the
  // result is (0, 0) too.
  if (settings.anchor != LongPoint{}) return settings.anchor;
  if (!context) return {};
  LongRect bounds{};
  body.GetBounds(context, bounds, BoundsMode::Path, 0);
  return {bounds.left, bounds.top};
}

// The edit operations that type `text`; only the first carries the format.
void TypeText(TextEngine& engine, const std::string& text, bool doubleByte, FormatHandle format,
              const TextPosition*& position) {
  std::vector<EditOp> batch;
  batch.reserve(kEditBatchSize);
  bool first = true;
  const auto flush = [&] {
    const FrameUpdate* updates = nullptr;
    // An empty batch is not sent, so the last flush does nothing when the text exactly fills its
    // batches.
    if (!batch.empty()) (void)TEApplyEdits(engine, &position, batch, &updates);
    batch.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    uint16_t code = MapCharToItem(byte);
    // A double-byte character is one code with its lead byte low, as the engine keeps it.
    if (doubleByte && engine.host->IsDBCSLeadByte(byte) && i + 1 < text.size())
      code = static_cast<uint16_t>(static_cast<uint8_t>(text[++i]) << 8 | byte);
    // While typing, a new paragraph is made by splitting the current one.
    if (code == CODE_PARAGRAPH_END) code = CODE_PARAGRAPH_SPLIT;
    EditOp op{.code = code};
    if (first) op.format = format;
    first = false;
    batch.push_back(op);
    if (batch.size() == kEditBatchSize) flush();
  }
  flush();
}

}  // namespace

// Does nothing if the engine text exists already or no engine can be had. Existing settings are
// kept, and only missing formats, frame and format list are filled in.
void CTextBody::BuildEngineText() {
  if (holder_ && holder_->hasEngine()) return;
  // Read before `EnsureHolder`, so the choice of the placement point rests on the form the body
  // had on entry.
  const bool plain = settings_.plainForm;
  CTextBlock& holder = EnsureHolder(true);
  if (!holder.hasEngine()) return;
  const ScopedMeasuring measuring(&holder);
  // The point is worked out before the frame is made, since a plain text without an anchor is
  // placed by what it draws.
  const LongPoint point = plain ? PlacementPoint(*this, holder.measureContext) : settings_.anchor;
  if (!settings_.paragraphFormat) settings_.paragraphFormat = std::make_unique<ParagraphFormat>();
  if (!settings_.charFormat) settings_.charFormat = std::make_unique<CharFormat>();
  if (!settings_.frameRef) settings_.MakePointFrame(holder, point);
  if (!settings_.formats) settings_.formats.emplace();

  auto typing = MakeRef<CTextFormat>(SpecOf(settings_, Slot(settings_.attributes.fill),
                                            Slot(settings_.attributes.fourthAttribute)),
                                     this);
  // Text appended but not yet flushed is dropped here together with the frame chain.
  chain_.reset();
  appendChars_.clear();
  appendRuns_.clear();
  TextEngine& engine = holder.engine();
  TextFrame* frame = engineFrame();
  const TextPosition* position = nullptr;
  (void)TEPlaceCaretAtStart(engine, frame, typing->handle(), &position);
  if (!settings_.text.empty()) {
    CTextFormat* first =
        settings_.formats->empty() ? typing.get() : settings_.formats->front().get();
    (void)TEPlaceCaretAtStart(engine, frame, first->handle(), &position);
    if (position)
      TypeText(engine, settings_.text, IsDoubleByteText(settings_), first->handle(), position);
  }
  holder.position = nullptr;
  // Placed last, when the text is in the frame and the alignments can act on its real extent.
  PlaceFrame(point, settings_.alignment, settings_.verticalAlignment);
}

// Returns true only if the body was turned back. The checks come first, so a refusal keeps the
// engine form. What passes is one line at most, in one format, without tabs, graphics, shape, path
// or chain, and with default paragraph and character formats.
bool CTextBody::RevertToPlainForm() {
  if (settings_.plainForm || !holder_ || !holder_->hasEngine()) return false;
  if (settings_.frameShape || settings_.pathLayout || chain_) return false;
  if (!settings_.formats || settings_.formats->size() != 1) return false;
  TextEngine& engine = holder_->engine();
  TextFrame* frame = engineFrame();
  const LineInfo* lines = nullptr;
  uint16_t count = 0;
  uint16_t continues = 0;
  if (!frame || TEGetFrameLines(engine, frame, &lines, &count, &continues) != TE_OK || count > 1)
    return false;
  // Must come before the tab check, which searches the exported string.
  if (settings_.ExportText(*holder_) < 0) return false;
  if (settings_.text.find(static_cast<char>(CODE_TAB)) != std::string::npos) return false;
  // This reference keeps the format alive while its parts are copied, even after the list is reset
  // below.
  const RefPtr<CTextFormat> format = settings_.formats->front();
  if (!format->paragraphFormat || !format->charFormat || format->paragraphFormat->graphic)
    return false;
  const int16_t vertical = settings_.GetVerticalAlignment();
  if (vertical != 0 && vertical != kDefaultVerticalAlignment) return false;
  if (holder_->textKind == static_cast<uint16_t>(TextKind::Point) ||
      settings_.GetAlignment() != kDefaultTextAlignment)
    return false;
  if (!ParagraphFormatMatches(*format->paragraphFormat, ParagraphFormat{}) ||
      !CharFormatsEqual(*format->charFormat, CharFormat{}))
    return false;

  // From here on the change is final. Values come from the run's format, since the settings'
  // defaults may differ from what the text uses. The holder goes last, after the frame reference
  // and the formats.
  settings_.frameRef.reset();
  settings_.paragraphFormat = std::make_unique<ParagraphFormat>(*format->paragraphFormat);
  settings_.charFormat = std::make_unique<CharFormat>(*format->charFormat);
  settings_.attributes.font =
      format->font ? std::optional<FontRecord>(*format->font) : std::nullopt;
  settings_.attributes.fill = format->fill;
  settings_.attributes.fourthAttribute = format->fourthAttribute;
  settings_.attributes.lineStyle = format->lineStyle;
  settings_.attributes.effect = format->effect;
  settings_.alignment = kDefaultTextAlignment;
  settings_.verticalAlignment = kDefaultVerticalAlignment;
  settings_.plainForm = 1;
  settings_.formats.reset();
  holder_.reset();
  return true;
}

// Gathers text for `FlushAppendedText`; each call adds one run with its own format. A null
// `fourthAttribute` takes the settings' own, while a null `fill` stays null.
void CTextBody::AppendText(std::string_view text, const AttributeRecord* fill,
                           const AttributeRecord* fourthAttribute) {
  if (settings_.plainForm) return;
  // Text that would take the buffer beyond its limit is still kept: the limit belonged to a
  // 16-bit buffer.
  const size_t needed = appendChars_.size() + text.size();
  if (appendChars_.capacity() == 0) {
    appendChars_.reserve(std::max<size_t>(text.size(), 1));
    appendRuns_.reserve(1);
  } else if (needed > appendChars_.capacity()) {
    // Rounded up to a multiple of 256: 10 bytes held and 300 added need 310, so 512 are reserved.
    // The first call reserves just its own length.
    appendChars_.reserve((needed + kAppendGrowth - 1) / kAppendGrowth * kAppendGrowth);
  }
  if (appendRuns_.size() == appendRuns_.capacity())
    appendRuns_.reserve(appendRuns_.size() + kAppendRunGrowth);
  if (!fourthAttribute) fourthAttribute = Slot(settings_.attributes.fourthAttribute);
  auto format = MakeRef<CTextFormat>(SpecOf(settings_, fill, fourthAttribute), this);
  // The start is the buffer's size before the text goes in, so the run must be recorded ahead of
  // `AppendItems`. It counts bytes, not characters.
  appendRuns_.push_back({static_cast<int32_t>(appendChars_.size()), format});
  AppendItems(text);
}

void CTextBody::AppendItems(std::string_view text) {
  const bool doubleByte = IsDoubleByteText(settings_);
  uint8_t previous = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    // The pair is stored lead byte first, as it came. Without a holder there is no lead byte test,
    // and the bytes are mapped one by one.
    if (doubleByte && holder_ && holder_->IsDBCSLeadByte(byte) && i + 1 < text.size()) {
      appendChars_.push_back(byte);
      appendChars_.push_back(static_cast<uint8_t>(text[++i]));
      previous = 0;
      continue;
    }
    uint16_t code = MapCharToItem(byte);
    // A carriage return ends a paragraph, and so does a line feed straight after another. In
    // "a\n\nb" the first line feed keeps its mapped code and the second ends the paragraph.
    if (byte == '\r' || (byte == '\n' && previous == '\n')) code = CODE_PARAGRAPH_END;
    // Codes from 256 up take two bytes, high byte first, so the buffer can grow by more than the
    // text's length.
    if (code >= 256) appendChars_.push_back(static_cast<uint8_t>(code >> 8));
    appendChars_.push_back(static_cast<uint8_t>(code));
    previous = byte;
  }
}

// Without an engine the buffers are kept for a later call. Once handed over they are emptied even
// if the engine reports an error, so a failed append is not tried again.
void CTextBody::FlushAppendedText() {
  if (settings_.plainForm || appendChars_.empty() || !holder_ || !holder_->hasEngine()) return;
  const ScopedMeasuring measuring(holder_.get());
  // A paragraph end that is the whole appended text is sent as a space instead.
  if (appendChars_.size() == 1 && appendChars_[0] == CODE_PARAGRAPH_END)
    appendChars_[0] = CODE_SPACE;
  TextSource source{.word = 1, .characters = std::move(appendChars_)};
  source.runs.reserve(appendRuns_.size());
  // The source takes bare handles, so `appendRuns_` must hold its references until `TEAppendText`
  // has returned.
  for (const AppendRun& run : appendRuns_) source.runs.push_back({run.start, run.format->handle()});
  const FrameUpdate* updates = nullptr;
  if (TEAppendText(holder_->engine(), engineFrame(), source, &updates) == TE_OK)
    ApplyUpdates(updates);
  appendChars_ = {};
  appendRuns_ = {};
}

}  // namespace crv
