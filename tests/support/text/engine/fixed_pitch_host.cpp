/*
 * Stands in for the application behind the text engine: it answers measuring, hyphenation and
 * format questions from plain tables and records what it is told to draw. Format handles are the
 * addresses of the host's own TestFormat records, so they are valid as long as the host lives. The
 * free functions below turn strings into engine sources, turn engine text and lines back into
 * strings, and move saved bytes through a TestStream.
 */
#include "support/text/engine/fixed_pitch_host.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace crv {

FixedPitchHost::FixedPitchHost() = default;

FormatHandle FixedPitchHost::AddFormat(int16_t alignment) {
  // The formats sit in a deque because appending to it leaves existing elements in place; a vector
  // could move them and break the handles already given out.
  TestFormat& format = formats_.emplace_back();
  // The size is taken after the append, so the first format gets 0x1001 and each one a different
  // record number.
  format.measures.fontRecord = 0x1000 + formats_.size();
  format.measures.fontSize = 1000;
  format.measures.spaceAdvance = 600;
  format.measures.lineHeight = 1200;
  format.measures.alignmentCode = alignment;
  format.measures.emAscent = -963;
  format.measures.emDescent = 378;
  format.measures.emLeft = 0;
  format.measures.emRight = 600;
  return reinterpret_cast<FormatHandle>(&format);
}

bool FixedPitchHost::MeasureFormat(FormatHandle format, FormatMeasures& measures) {
  if (!format) return false;
  measures = Format(format).measures;
  return true;
}

int32_t FixedPitchHost::CharExtent(FormatHandle format, uint16_t /*code*/) {
  // Counts down to a failure: with 2, two calls succeed and the third throws, as does each call
  // after it until the test resets the counter. A negative count never fails.
  if (extentsBeforeFailure == 0) {
    if (failure == Failure::OutOfMemory) throw std::bad_alloc();
    throw std::runtime_error("host failure");
  }
  if (extentsBeforeFailure > 0) --extentsBeforeFailure;
  return format ? Format(format).advance : 0;
}

bool FixedPitchHost::GlyphBox(FormatHandle format, GraphicBox& box) {
  if (!format || !Format(format).measures.ownFont) return false;
  box = glyphBox;
  return true;
}

bool FixedPitchHost::HasGraphic(FormatHandle format) {
  return std::find(graphicFormats.begin(), graphicFormats.end(), format) != graphicFormats.end();
}

int16_t FixedPitchHost::Hyphenate(const uint16_t* word, int16_t* results) {
  std::string text;
  for (const uint16_t* c = word; *c; ++c) text.push_back(static_cast<char>(*c));
  const auto found = hyphenation.find(text);
  if (found == hyphenation.end()) return 0;
  // Positions count letters from 1 while results counts from 0, so a break after letter 3 sets
  // results[2].
  for (int after : found->second) results[after - 1] = 1;
  return 1;
}

// The key is the format's position plus one, which leaves 0 free to mean no format; ReadFormat
// reverses this, so keys hold as long as formats are added in the same order.
uint32_t FixedPitchHost::WriteFormat(uint8_t kind, FormatHandle format) {
  if (kind != 5 || !format) return 0;
  for (size_t i = 0; i < formats_.size(); ++i)
    if (reinterpret_cast<FormatHandle>(&formats_[i]) == format) return static_cast<uint32_t>(i + 1);
  return 0;
}

FormatHandle FixedPitchHost::ReadFormat(uint8_t kind, uint32_t key) {
  if (kind != 5 || key == 0 || key > formats_.size()) return 0;
  return reinterpret_cast<FormatHandle>(&formats_[key - 1]);
}

int16_t FixedPitchHost::DrawGlyphRun(void* /*context*/, std::span<const GlyphEntry> glyphs,
                                     int32_t x, int32_t y, const GlyphRunState& state,
                                     const TextLine& /*line*/) {
  runs.push_back({{glyphs.begin(), glyphs.end()}, x, y, state});
  return 0;
}

uint16_t WriteTestStream(TextHost* /*holder*/, uintptr_t data, uint8_t* buffer, uint16_t count) {
  auto& stream = *reinterpret_cast<TestStream*>(data);
  stream.bytes.insert(stream.bytes.end(), buffer, buffer + count);
  return count;
}

uint16_t ReadTestStream(TextHost* /*holder*/, uintptr_t data, uint8_t* buffer, uint16_t count) {
  auto& stream = *reinterpret_cast<TestStream*>(data);
  // The stream ends at its data or at the limit, whichever comes first. With 10 bytes, a limit of
  // 6 and position 4, a request for 8 moves 2 bytes.
  const size_t end = std::min(stream.bytes.size(), stream.limit);
  const size_t available = stream.position < end ? end - stream.position : 0;
  const size_t moved = std::min<size_t>(count, available);
  if (moved) std::memcpy(buffer, stream.bytes.data() + stream.position, moved);
  stream.position += moved;
  return static_cast<uint16_t>(moved);
}

TextSource SourceOf(std::string_view text, FormatHandle format) {
  TextSource source;
  for (char c : text)
    source.characters.push_back(c == '\n' ? uint8_t{CODE_PARAGRAPH_END} : static_cast<uint8_t>(c));
  // A single run starting at character 0 gives the whole text one format.
  source.runs.push_back({0, format});
  return source;
}

std::string TextOf(TextParagraph* text) {
  std::string result;
  for (TextParagraph* p = text; p; p = p->Next()) {
    // The separator goes before each paragraph but the first, so the result has no trailing
    // newline of its own.
    if (p != text) result.push_back('\n');
    for (int32_t i = 0; i < p->ItemCount(); ++i) {
      const uint16_t code = p->items[static_cast<size_t>(i)].code;
      result.push_back(code < 256 ? static_cast<char>(code) : '?');
    }
  }
  return result;
}

std::vector<std::string> LinesOf(TextFrame* frame) {
  std::vector<std::string> lines;
  for (TextLine* line = frame->lines; line; line = line->Next()) {
    std::string text;
    // endItem is one past the line's last item. Codes are cut to their low byte here, where TextOf
    // would put '?'.
    for (int32_t i = line->firstItem; i < line->endItem; ++i)
      text.push_back(static_cast<char>(line->paragraph->items[static_cast<size_t>(i)].code));
    lines.push_back(text);
  }
  return lines;
}

}  // namespace crv
