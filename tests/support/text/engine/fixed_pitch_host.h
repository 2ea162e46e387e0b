// A text host with simple deterministic metrics for the engine's tests: every character is 600
// wide, the font 1000 high, lines 1200 apart, unless a format says otherwise. It records the
// glyph runs and highlight rectangles it is handed.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "text/engine/engine_internal.h"
#include "text/engine/text_engine.h"

namespace crv {

struct TestFormat {
  FormatMeasures measures;
  int32_t advance = 600;
};

struct DrawnRun {
  std::vector<GlyphEntry> glyphs;
  int32_t x = 0;
  int32_t y = 0;
  GlyphRunState state;
};

class FixedPitchHost : public TextHost {
 public:
  FixedPitchHost();

  // A new format of this host; the default has alignment code `alignment`.
  FormatHandle AddFormat(int16_t alignment = 5);
  TestFormat& Format(FormatHandle handle) { return *reinterpret_cast<TestFormat*>(handle); }

  bool MeasureFormat(FormatHandle format, FormatMeasures& measures) override;
  int32_t CharExtent(FormatHandle format, uint16_t code) override;
  int16_t Hyphenate(const uint16_t* word, int16_t* results) override;
  uint32_t WriteFormat(uint8_t kind, FormatHandle format) override;
  FormatHandle ReadFormat(uint8_t kind, uint32_t key) override;
  int16_t DrawGlyphRun(void* context, std::span<const GlyphEntry> glyphs, int32_t x, int32_t y,
                       const GlyphRunState& state, const TextLine& line) override;
  uint32_t GetTime() override { return 1000; }
  bool GlyphBox(FormatHandle format, GraphicBox& box) override;
  bool HasGraphic(FormatHandle format) override;
  void ReleaseGraphic(FormatHandle format) override { released.push_back(format); }

  // The glyph box of formats with their own font, per 1000 units of size.
  GraphicBox glyphBox{0, -800, 2000, 200};
  // Formats that carry an inline graphic, and those whose graphic the engine let go.
  std::vector<FormatHandle> graphicFormats;
  std::vector<FormatHandle> released;
  // Character extents left before the host throws `failure`: a host whose memory runs out.
  int64_t extentsBeforeFailure = -1;
  enum class Failure { OutOfMemory, Other } failure = Failure::OutOfMemory;

  // Words that may break after the listed letters (counted from 1), for hyphenation tests.
  std::map<std::string, std::vector<int>> hyphenation;
  std::vector<DrawnRun> runs;

 private:
  std::deque<TestFormat> formats_;
};

// A byte stream for the engine's save and load procedures.
struct TestStream {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  // Reads fail at this offset: a stream cut short.
  size_t limit = SIZE_MAX;
};

uint16_t WriteTestStream(TextHost* holder, uintptr_t data, uint8_t* buffer, uint16_t count);
uint16_t ReadTestStream(TextHost* holder, uintptr_t data, uint8_t* buffer, uint16_t count);

// A text source of one format from a string; '\n' ends a paragraph.
TextSource SourceOf(std::string_view text, FormatHandle format);
// The text of a paragraph chain, paragraphs joined by '\n'; codes above 255 as '?'.
std::string TextOf(TextParagraph* text);
// The items of each line of a frame, as strings.
std::vector<std::string> LinesOf(TextFrame* frame);

}  // namespace crv
