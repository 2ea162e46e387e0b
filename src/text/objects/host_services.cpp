/*
 * Answers the text engine's calls to its host, with a CTextBlock as the holder that carries the
 * state between them. The member operations turn handles into formats and either measure through
 * the font caches or forward to the free Host functions. Saving goes through HostWriteFormat,
 * which gives a format a key and writes its group into the holder's stream, and HostReadFormat
 * finds the format again by that key. The two engine stream procedures share the holder's blob:
 * writing appends to its bytes, reading moves its position forward.
 */
#include "text/objects/host_services.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "crvrendr/system.h"
#include "model/drawing_object.h"
#include "model/riff/riff_stream.h"
#include "render/text/font_metrics_cache.h"
#include "speller/spell_session.h"
#include "text/objects/engine_chars.h"
#include "text/objects/frame_reference.h"
#include "text/objects/glyph_runs.h"
#include "text/objects/measuring_guard.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {
namespace {

CTextFormat* Format(FormatHandle handle) { return CTextFormat::FromHandle(handle); }

// The holder's context while it measures or draws, else the task's or the module's own.
class HostContext {
 public:
  // Borrows the holder's context when it has one and builds a fallback only otherwise. The
  // fallback must live as long as this object, since `context_` then points into it.
  explicit HostContext(const CTextBlock& holder) : context_(holder.measureContext) {
    if (!context_) {
      fallback_.emplace();
      context_ = &fallback_->context();
    }
  }
  CRenderContext& context() { return *context_; }

 private:
  CRenderContext* context_;
  std::optional<ScopedMeasuringContext> fallback_;
};

// A key for a format that has none yet: one above every key the text uses, kept in the format
// so that the text writes the same keys each time. While a text is written its highest key is
// sought once, and each new key is one above the last.
uint32_t AssignFormatKey(CTextBlock& holder, CTextSettings& settings, CTextFormat& format) {
  // `lastFormatKey` counts only while a stream is set, and 0 means that no key was sought yet.
  // With a highest key of 7 the first new format gets 8 and the next one 9 without another search.
  uint32_t highest = holder.stream ? holder.lastFormatKey : 0;
  if (highest == 0 && settings.formats) highest = settings.formats->HighestKey();
  // Without a format table the first key is 1, so 0 stays free to mean "no key", as
  // HostWriteFormat tests it.
  const uint32_t key = highest + 1;
  format.streamKey = key;
  settings.SetFormatKey(&format, key);
  if (holder.stream) holder.lastFormatKey = key;
  return key;
}

// Fills the engine's measures from a format whose paragraph and character formats must both be
// set, as they are dereferenced untested.
void FillMeasures(const CTextFormat& format, const CTextBlock& holder, FormatMeasures& m) {
  const FontRecord& font = format.RunFont();
  const ParagraphFormat& paragraph = *format.paragraphFormat;
  const CharFormat& character = *format.charFormat;
  // The address of the font record, not a copy of it.
  m.fontRecord = reinterpret_cast<uintptr_t>(&font);
  m.fontSize = font.height;
  m.spaceAdvance = format.spaceWidth;
  m.letterSpacing = character.letterSpacing;
  m.trackingKind = character.shiftKind;
  m.alignmentCode = paragraph.alignment;
  m.leftIndent = paragraph.leftIndent;
  m.rightIndent = paragraph.rightIndent;
  m.firstLinesIndent = paragraph.firstLinesIndent;
  m.firstLinesCount = paragraph.firstLinesCount;
  m.spaceBefore = paragraph.spaceBefore;
  m.spaceAfter = paragraph.spaceAfter;
  m.lineHeight = format.lineHeight;
  int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0;
  LongRect box{};
  (void)GetCachedEmMetrics(IsVerticalText(holder), font, a1, a2, a3, a4, box);
  // The sign is turned for the engine. Both values start at 0, so a lookup that writes nothing
  // yields an ascent and descent of 0.
  m.emAscent = -a1;
  m.emDescent = -a4;
  m.emLeft = 0;
  m.emRight = 0;
  m.hasSpeller = HostHasSpeller(holder);
  m.doubleByteFont = HostIsDoubleByteFont(format.handle()) != 0;
  m.ownFont = format.ownFont != 0;
  m.kerning = false;
  m.tabStops = format.tabEntries;
  // Only the first tab entry supplies the leader. Without tabs `leader` and `leaderKind` keep what
  // the caller passed in.
  if (!format.tabEntries.empty()) {
    m.leader = format.tabEntries.front().leader;
    m.leaderKind = format.tabEntries.front().leaderKind;
  }
}

}  // namespace

// ---- The holder's TextHost operations.

bool CTextBlock::MeasureFormat(FormatHandle handle, FormatMeasures& measures) {
  if (!handle) return false;
  FillMeasures(*Format(handle), *this, measures);
  return true;
}

int32_t CTextBlock::CharExtent(FormatHandle handle, uint16_t code) {
  if (!handle) return 0;
  // Must outlive the lookup below, which measures with the context it holds or borrows.
  HostContext context(*this);
  return GetCachedCharExtent(*Format(handle), code, &context.context());
}

// Takes the box of the format's run font. The box is written even when the answer is false, which
// then means that it has no positive width.
bool CTextBlock::GlyphBox(FormatHandle handle, GraphicBox& box) {
  if (!handle) return false;
  int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0;
  LongRect glyphs{};
  (void)GetCachedEmMetrics(IsVerticalText(*this), Format(handle)->RunFont(), a1, a2, a3, a4,
                           glyphs);
  box = {glyphs.left, glyphs.top, glyphs.right, glyphs.bottom};
  return glyphs.right > glyphs.left;
}

int16_t CTextBlock::Hyphenate(const uint16_t* word, int16_t* results) {
  return HostHyphenate(*this, word, results);
}

uint32_t CTextBlock::WriteFormat(uint8_t kind, FormatHandle handle) {
  return HostWriteFormat(*this, kind, handle);
}

FormatHandle CTextBlock::ReadFormat(uint8_t kind, uint32_t key) {
  return HostReadFormat(*this, kind, key);
}

int16_t HostHyphenate(CTextBlock& holder, const uint16_t* word, int16_t* results) {
  // A text that is not hyphenated answers "use the array", which stays without a break.
  if (holder.body && holder.body->settings().hyphenate == 0) return 1;
  // Without a session `results` is not touched either.
  if (!HostHasSpeller(holder)) return 0;
  std::string bytes;
  // The word ends at its first zero code, and only the low byte of each code goes to the speller.
  for (const uint16_t* c = word; *c; ++c) bytes.push_back(static_cast<char>(*c & 0xFF));
  std::vector<uint8_t> flags(bytes.size() + 1, 0);
  const int16_t result = GetHyphenationPoints(
      bytes, flags.data(), static_cast<const SpellSession*>(holder.spellerSession));
  // One result per character, so the caller's array needs room for the word without its
  // terminator.
  for (size_t i = 0; i < bytes.size(); ++i) results[i] = flags[i];
  return result;
}

// Returns the format's key, or 0 for another handle kind, a null handle, or a format without a key
// in a holder without a body. A format that already has a key keeps it, and its group is written
// again on each call that finds a stream.
uint32_t HostWriteFormat(CTextBlock& holder, uint8_t kind, FormatHandle handle) {
  if (kind != kFormatHandleKind || !handle) return 0;
  CTextFormat& format = *Format(handle);
  uint32_t key = format.streamKey;
  // The key is assigned even when there is no stream, so the engine gets a usable answer in both
  // cases.
  if (key == 0) key = holder.body ? AssignFormatKey(holder, holder.body->settings(), format) : 0;
  // The stream keeps its own status; the group's writes are not checked here.
  if (holder.stream && key) (void)WriteFormatRunGroup(*holder.stream, key, format);
  return key;
}

FormatHandle HostReadFormat(CTextBlock& holder, uint8_t kind, uint32_t key) {
  if (kind != kFormatHandleKind || !holder.body) return 0;
  CTextFormat* format = holder.body->settings().FindFormatByKey(key);
  if (!format) return 0;
  // The placement bits of `graphicMode` are rebuilt from the paragraph's graphic kind, while the
  // bits outside the mask stay. Any other kind leaves the mode as it was found.
  const int32_t graphicKind = format->paragraphFormat->graphicKind;
  if (graphicKind == kGraphicBeforeParagraph)
    format->graphicMode = (format->graphicMode & ~kGraphicModeMask) | kGraphicModeBefore;
  else if (graphicKind == kGraphicInline)
    format->graphicMode = (format->graphicMode & ~kGraphicModeMask) | kGraphicModeInline;
  return format->handle();
}

// Gives a run the paragraph attributes of another format while the run keeps its own character
// side. The run's format itself is not changed: the caller must go on with the returned handle,
// which is the run's own when paragraph format and tabs already agree.
FormatHandle CTextBlock::UnifyFormat(FormatHandle run, FormatHandle paragraph) {
  // Without settings to hold a copy the run keeps its format.
  if (!run || !paragraph || run == paragraph || !body) return run;
  const CTextFormat& source = *Format(run);
  const CTextFormat& target = *Format(paragraph);
  if (ParagraphFormatMatches(*source.paragraphFormat, *target.paragraphFormat) &&
      TabEntriesEqual(source.tabEntries, target.tabEntries))
    return run;
  // The settings hold the copy from here on.
  auto* copy = new CTextFormat(source, *body);
  *copy->paragraphFormat = *target.paragraphFormat;
  // Tabs and the auxiliary value lie outside the paragraph format, so the assignment above does
  // not bring them along.
  copy->tabEntries = target.tabEntries;
  copy->auxValue = target.auxValue;
  SetFormatGraphic(*target.paragraphFormat, *copy);
  return copy->handle();
}

// Milliseconds since the system started; the 32-bit count wraps after about 49.7 days.
uint32_t CTextBlock::GetTime() { return GetTickCount(); }

// The leading `::` reaches the Windows function; without it the member would call itself.
bool CTextBlock::IsDBCSLeadByte(uint8_t byte) { return ::IsDBCSLeadByte(byte); }

uintptr_t CTextBlock::FrameData(uintptr_t hostData, const TextFrame& /*frame*/) {
  return HostFrameData(hostData);
}

bool HostHasSpeller(const CTextBlock& holder) { return holder.spellerSession != nullptr; }

uintptr_t HostFrameData(uintptr_t hostData) {
  // The host data is the frame's geometry; the engine draws relative to its first rectangle.
  if (!hostData) return 0;
  // The result points into the caller's geometry, so it is valid only as long as that record.
  auto* geometry = reinterpret_cast<TextFrameGeometry*>(hostData);  // NOLINT: our own record
  return reinterpret_cast<uintptr_t>(&geometry->frameRect);
}

// ---- Free services.

uint16_t WriteEngineStream(TextHost* host, uintptr_t, uint8_t* source, uint16_t count) {
  auto* holder = static_cast<CTextBlock*>(host);
  if (!holder || !source) return 0;
  // The image grows at its end whatever the read position is. A count of 0 adds nothing but still
  // marks the image as present.
  holder->blob.bytes.insert(holder->blob.bytes.end(), source, source + count);
  holder->blob.present = true;
  return count;
}

uint16_t ReadEngineStream(TextHost* host, uintptr_t, uint8_t* destination, uint16_t count) {
  auto* holder = static_cast<CTextBlock*>(host);
  if (!holder || !destination) return 0;
  EngineBlob& blob = holder->blob;
  // A position at or past the end leaves 0 bytes instead of wrapping the unsigned difference. With
  // 10 bytes, position 8 and a count of 4, 2 bytes are copied, 2 is returned and the position
  // becomes 10.
  const size_t left = blob.position < blob.bytes.size() ? blob.bytes.size() - blob.position : 0;
  const size_t copied = std::min<size_t>(count, left);
  if (copied) std::memcpy(destination, blob.bytes.data() + blob.position, copied);
  blob.position += copied;
  return static_cast<uint16_t>(copied);
}

// Once the opening tag is out, the remaining parts are attempted even after one fails, because
// each write stands left of `&&`. The end tag is therefore tried too, and the result is true only
// if every write succeeded.
bool WriteFormatRunGroup(CRiffStream& stream, uint32_t key, const CTextFormat& format) {
  if (!stream.WriteFields(kTagFormatRun, key)) return false;
  bool written = WriteParagraphFormat(stream, *format.paragraphFormat);
  written = WriteCharFormat(stream, *format.charFormat) && written;
  if (format.graphic) written = format.graphic->Write(stream) && written;
  AttributeSet attributes;
  attributes.lineStyle = format.lineStyle;
  attributes.fill = format.fill;
  attributes.effect = format.effect;
  attributes.font = *format.font;
  written = WriteAttributeBlock(stream, attributes) && written;
  // The fourth attribute travels as the fill of a second attribute block, written only when it is
  // set.
  if (format.fourthAttribute) {
    AttributeSet background;
    background.fill = format.fourthAttribute;
    written = WriteAttributeBlock(stream, background) && written;
  }
  return stream.WriteFields(kTagFormatRunEnd) && written;
}

int32_t GetCachedCharExtent(const CTextFormat& format, uint16_t code, CRenderContext* context) {
  const FontRecord& full = format.RunFont();
  const uint8_t effects = format.charFormat->effects;
  if (effects == 0) return GetCachedCharWidth(code, full, context).x;
  int32_t baseline = 0;
  FontRecord scaled = full;
  // The scaling call also yields a baseline, which plays no part in an advance.
  scaled.height = ScaleForCharEffect(full.height, effects, &baseline);
  // Small capitals work on single-byte codes only. An upper-case 'A' is measured in the full font,
  // while 'a' is first mapped by SmallCapsChar and then measured in the scaled one.
  if ((effects & kEffectSmallCaps) && code < 256) {
    if (CharClass(code) & kCharUpper) return GetCachedCharWidth(code, full, context).x;
    auto byte = static_cast<uint8_t>(code);
    (void)SmallCapsChar(&byte);
    return GetCachedCharWidth(byte, scaled, context).x;
  }
  return GetCachedCharWidth(code, scaled, context).x;
}

// Kinds 1 and 5 mirror each other, as do 2 and 4. A height of 1200 gives 100, 66, -66 and -100 for
// kinds 1, 2, 4 and 5, since the division truncates towards zero on both sides; other kinds give
// 0.
int32_t HostBaselineShift(const FontRecord& font, int16_t kind) {
  switch (kind) {
    case 1: return font.height / 12;
    case 2: return font.height / 18;
    case 4: return font.height / -18;
    case 5: return font.height / -12;
    default: return 0;
  }
}

int16_t HostIsDoubleByteFont(FormatHandle handle) {
  if (!handle) return 0;
  const CTextFormat& format = *Format(handle);
  if (!format.font) return 0;
  FontMetrics metrics;
  // A font whose metrics cannot be had counts as single-byte.
  if (!GetCachedFontMetrics(metrics, format.font.get(), nullptr)) return 0;
  return metrics.charSet == 128 ? 1 : 0;
}

}  // namespace crv
