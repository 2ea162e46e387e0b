// What the text engine asks of its host: the measures of a format, character extents, tab stops,
// hyphenation, the keys under which formats are stored, glyph output and selection inversion.
// The text objects' holder implements it; the engine owns no font, speller or device of its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "text/engine/engine_types.h"

namespace crv {

struct TextLine;
struct TextFrame;

// One tab stop of a paragraph format, as the engine reads it.
struct TabStopEntry {
  int32_t position = 0;
  uint8_t alignment = 0;  // 0 left, 1 right, 2 centre, 3 decimal
  uint8_t leaderKind = 0;
  uint16_t leader = 32;
};

// Everything the engine reads of one format, in frame units. Sizes of the em box are per 1000
// units of font size; ascent is negative (above the baseline).
struct FormatMeasures {
  uintptr_t fontRecord = 0;
  int32_t fontSize = 1000;
  int32_t spaceAdvance = 0;   // the format's space width
  int32_t letterSpacing = 0;  // the character format's spacing value
  int16_t trackingKind = 0;   // the character format's shift kind
  int16_t alignmentCode = 5;  // the paragraph format's alignment code
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  int32_t firstLinesIndent = 0;
  int16_t firstLinesCount = 0;
  int32_t spaceBefore = 0;
  int32_t spaceAfter = 0;  // 0 = the line height
  int32_t lineHeight = 0;  // the line spacing; the format's line value
  int32_t emLeft = 0;
  int32_t emAscent = 0;
  int32_t emRight = 0;
  int32_t emDescent = 0;
  bool hasSpeller = false;
  bool doubleByteFont = false;
  bool ownFont = false;  // the run uses its character format's own font: a leading 16 is a graphic
  bool kerning = false;
  std::vector<TabStopEntry> tabStops;  // ascending positions
  uint16_t leader = 32;                // the paragraph's leader for justification points
  uint8_t leaderKind = 0;
};

// One glyph of a run handed to the host.
struct GlyphEntry {
  uint16_t code = 0;
  int32_t dx = 0;
  int32_t dy = 0;
};

// The state of one glyph run.
struct GlyphRunState {
  uintptr_t fontRecord = 0;
  FormatHandle format = 0;
  uint32_t reserved = 0;
  int32_t size = 0;
  int32_t horizontalScale = 1000;
  int16_t slant = 0;
  int16_t zero = 0;
  int32_t x = 0;
  int32_t y = 0;
  uint16_t variant = 0;
};

// The host's graphic box of a leading inline graphic (left, top, right, bottom).
struct GraphicBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class TextHost {
 public:
  virtual ~TextHost() = default;

  // The measures of `format`; false when it has none.
  virtual bool MeasureFormat(FormatHandle format, FormatMeasures& measures) = 0;
  // The advance of `code` in `format`, in frame units, without letter spacing.
  virtual int32_t CharExtent(FormatHandle format, uint16_t code) = 0;
  // The box of the glyph box of `format`'s font at its size; false when there is none.
  virtual bool GlyphBox(FormatHandle /*format*/, GraphicBox& /*box*/) { return false; }
  // Marks after which letters of `word` (zero-terminated, lower case) a break may fall.
  virtual int16_t Hyphenate(const uint16_t* /*word*/, int16_t* /*results*/) { return 0; }
  // The key under which `format` is stored, and the handle a key stands for (0: unknown).
  virtual uint32_t WriteFormat(uint8_t kind, FormatHandle format) {
    return kind == 5 ? static_cast<uint32_t>(format) : 0;
  }
  virtual FormatHandle ReadFormat(uint8_t /*kind*/, uint32_t /*key*/) { return 0; }
  // A copy of `run` that takes the paragraph format of `paragraph`, or `run` when they agree.
  virtual FormatHandle UnifyFormat(FormatHandle run, FormatHandle /*paragraph*/) { return run; }
  // Whether `format` carries an inline graphic; the engine tells the host through
  // `ReleaseGraphic` when a paragraph whose last format carries one is destroyed, before the
  // paragraph goes, so that the host can let go of what it holds for the graphic.
  virtual bool HasGraphic(FormatHandle /*format*/) { return false; }
  virtual void ReleaseGraphic(FormatHandle /*format*/) {}
  // Draws `glyphs` from (x, y); 0 or the host's failure.
  virtual int16_t DrawGlyphRun(void* context, std::span<const GlyphEntry> glyphs, int32_t x,
                               int32_t y, const GlyphRunState& state, const TextLine& line) = 0;
  virtual void InvertLineSelection(void* /*context*/, uint16_t /*code*/, int32_t /*advance*/,
                                   FormatHandle /*format*/, int32_t /*x*/, int32_t /*y*/) {}
  virtual uint32_t GetTime() { return 0; }
  virtual bool ShouldAbort() { return false; }
  virtual bool IsDBCSLeadByte(uint8_t /*byte*/) { return false; }
  virtual int32_t PairKerning(uint16_t /*left*/, uint16_t /*right*/) { return 0; }
  // The host's frame data for a caret: its value for the frame.
  virtual uintptr_t FrameData(uintptr_t hostData, const TextFrame& /*frame*/) { return hostData; }

  // Fixed mappings of the host, which it may refine.
  virtual uint16_t MapKind(int16_t code) {
    switch (code) {
      case 0: return 0;
      case 1: return 1;
      case 2:
      case 4: return 2;
      case 3: return 3;
      case 6: return 0x13;
      default: return 1;
    }
  }
  virtual int16_t CheckKind(int16_t kind) { return kind >= 1 && kind <= 5 ? kind : 0; }
  virtual int32_t BaselineShift(int32_t size, int16_t kind) {
    switch (kind) {
      case 1: return size / 12;
      case 2: return size / 18;
      case 4: return size / -18;
      case 5: return size / -12;
      default: return 0;
    }
  }
};

}  // namespace crv
