// One emitter for each procedure of the procedure set: each formats its operands and writes the
// text, which ends with a blank, with a line end requested. Coordinates are 32-bit device (or
// world) units, written as they come; only the fixed factors below scale anything.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "geometry/matrix.h"
#include "geometry/point_rect.h"

namespace crv {

class CPostScriptStream;

// Fill rules as the operators take them.
enum class PsFillRule : int32_t { EvenOdd = 1, Winding = 2 };

void EmitClosePath(CPostScriptStream& s);                 // p
void EmitConcat(CPostScriptStream& s, const CMatrix& m);  // cc
void EmitCurveTo(CPostScriptStream& s, const LongPoint& c1, const LongPoint& c2,
                 const LongPoint& end);                                 // v
void EmitEnd(CPostScriptStream& s);                                     // end
void EmitEoFill(CPostScriptStream& s);                                  // e
void EmitFill(CPostScriptStream& s);                                    // f
void EmitGRestore(CPostScriptStream& s);                                // gr
void EmitGSave(CPostScriptStream& s);                                   // gs
void EmitLineTo(CPostScriptStream& s, int32_t x, int32_t y);            // l
void EmitMoveTo(CPostScriptStream& s, int32_t x, int32_t y);            // m
void EmitNewPath(CPostScriptStream& s);                                 // n
void EmitRLineTo(CPostScriptStream& s, int32_t dx, int32_t dy);         // r
void EmitScale(CPostScriptStream& s, double sx, double sy);             // sc
void EmitDash(CPostScriptStream& s, std::span<const int32_t> lengths);  // sd, phase 0
void EmitGray(CPostScriptStream& s, uint8_t level);                     // g, 0-255
void EmitLineCap(CPostScriptStream& s, int32_t cap);                    // lc
void EmitLineJoin(CPostScriptStream& s, int32_t join);                  // lj
void EmitLineWidth(CPostScriptStream& s, int32_t width);                // lw
// Percentages 0-100.
void EmitCmyk(CPostScriptStream& s, uint8_t cyan, uint8_t magenta, uint8_t yellow,
              uint8_t black);                                                  // k
void EmitRgb(CPostScriptStream& s, uint8_t red, uint8_t green, uint8_t blue);  // c
void EmitShowPage(CPostScriptStream& s);                                       // sp
void EmitStroke(CPostScriptStream& s);                                         // s
void EmitTranslate(CPostScriptStream& s, int32_t tx, int32_t ty);              // tr
// The rows of an 8 by 8 pattern, top row first; the colour paints where the bits are 0.
void EmitPatternFill(CPostScriptStream& s, PsFillRule rule,
                     const std::array<uint8_t, 8>& rows);  // bf
void EmitClip(CPostScriptStream& s, PsFillRule rule);      // clp
void EmitEllipse(CPostScriptStream& s, bool moveFirst, int32_t rx, int32_t ry, int32_t cx,
                 int32_t cy);  // el
// Angles in tenths of a degree; `clockwise` draws with arcn.
void EmitArc(CPostScriptStream& s, bool pie, int32_t start, int32_t end, bool clockwise, int32_t rx,
             int32_t ry, int32_t cx, int32_t cy);  // ea
// Styles 0-5: horizontal, vertical, the two diagonals, cross, diagonal cross.
void EmitHatchFill(CPostScriptStream& s, PsFillRule rule, int32_t style);  // hf

struct PsImagePlacement {
  int32_t width = 0;  // source pixels
  int32_t height = 0;
  int32_t destWidth = 0;
  int32_t destHeight = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// The bytes of one row of an image with that many pixels.
int32_t MonochromeRowBytes(int32_t width);
// Grey or black-and-white image of 1 or 8 bits; binary data only with 8 bits. The data follows.
void EmitImage(CPostScriptStream& s, const PsImagePlacement& image, int32_t bitsPerComponent,
               bool binary);  // i
// Colour image of 3 (RGB) or 4 (CMYK) components of 8 bits. The data follows.
void EmitColorImage(CPostScriptStream& s, const PsImagePlacement& image, int32_t components,
                    bool binary);  // ic
// Mask in the current colour, always hexadecimal; `polarity` paints where the bits are 1.
void EmitImageMask(CPostScriptStream& s, const PsImagePlacement& image, bool polarity);  // im

void EmitRectangle(CPostScriptStream& s, int32_t height, int32_t width, int32_t x, int32_t y,
                   bool moveFirst);  // rt
void EmitRoundRect(CPostScriptStream& s, bool moveFirst, int32_t cornerWidth, int32_t cornerHeight,
                   int32_t width, int32_t height, int32_t x,
                   int32_t y);              // rr
void EmitSaveCtm(CPostScriptStream& s);     // sctm
void EmitRestoreCtm(CPostScriptStream& s);  // rctm

struct PsFontSelection {
  std::string_view face;  // a PostScript font name; what cannot stand in a name is dropped
  bool reencode = false;  // with the encoding WE, as face + "WE"
  int16_t italic = 0;     // tenths of a degree
  int32_t ascent = 0;
  int32_t xSize = 0;
  int32_t ySize = 0;
};
void EmitFont(CPostScriptStream& s, const PsFontSelection& font);  // fnt
void EmitOverprint(CPostScriptStream& s, bool overprint);          // op

// The text as a literal whose bytes outside `low`..`high` become `substitute`.
struct PsTextRun {
  std::string_view text;
  uint8_t low = 0;
  uint8_t high = 255;
  uint8_t substitute = ' ';
};
void EmitShowText(CPostScriptStream& s, const PsTextRun& run, int32_t x, int32_t y);  // to
void EmitTextPath(CPostScriptStream& s, const PsTextRun& run, int32_t x, int32_t y);  // tp
// Kind 1 an underline, other kinds a strike-out; `stroke` strokes it, else it joins the path.
void EmitUnderline(CPostScriptStream& s, int32_t length, int32_t x, int32_t y, bool stroke,
                   int16_t kind);  // ul
// Percentages 0-100; a tint outside 0-100 counts as 100.
void EmitCustomColor(CPostScriptStream& s, uint8_t cyan, uint8_t magenta, uint8_t yellow,
                     uint8_t black, std::string_view name, int32_t tint);  // x
void EmitBeginDictionary(CPostScriptStream& s);                            // TolvanDict begin

}  // namespace crv
