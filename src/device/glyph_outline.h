// Character outlines of the font selected in a device context, from its TrueType outlines or from
// the type manager: closed figures in the context's units, y downwards from the top of the cell.
#pragma once

#include <cstdint>

#include "crvrendr/fonts.h"
#include "device/font_record.h"
#include "geometry/point_array.h"
#include "geometry/poly_polygon.h"

namespace crv {

enum class OutlineForm : uint16_t {
  // Polygon vertices.
  Flattened = 0,
  // Bezier triples after a start point; a line is stored as (start, end, end).
  Bezier = 1,
};

// A 16.16 value to the nearest integer, halves away from zero.
int32_t RoundFixed(FIXED value);
LongPoint RoundPointFx(const POINTFX& point);

// Builds the figures of one character.
class OutlineBuilder {
 public:
  OutlineBuilder(CPolyPolygon& out, OutlineForm form) : out_(out), form_(form) {}

  [[nodiscard]] bool MoveTo(LongPoint point);
  [[nodiscard]] bool LineTo(LongPoint point);
  [[nodiscard]] bool CurveTo(LongPoint control1, LongPoint control2, LongPoint end);
  // Closes the figure back to its start and moves it into the outline; an empty figure closes
  // nothing.
  [[nodiscard]] bool Close();

 private:
  CPolyPolygon& out_;
  OutlineForm form_;
  PointArray figure_;
  LongPoint current_{};
};

// The whole character code (both bytes of a double-byte one) through GGO_NATIVE and the identity
// matrix; the y values become ascent - y.
[[nodiscard]] bool GlyphOutlineOf(HDC dc, uint16_t code, const FontMetrics& metrics,
                                  OutlineForm form, CPolyPolygon& out);
// Through the type manager's ATMGetOutline, at an em of height - internal leading; false when it
// is not bound.
[[nodiscard]] bool AtmOutlineOf(HDC dc, uint16_t code, const FontMetrics& metrics, OutlineForm form,
                                CPolyPolygon& out);

// The type manager's path callbacks; `data` is an `OutlineBuilder`.
int ATMMOVETO(const POINTFX* point, intptr_t data);
int ATMLINETO(const POINTFX* point, intptr_t data);
int ATMCURVETO(const POINTFX* control1, const POINTFX* control2, const POINTFX* end, intptr_t data);
int ATMCLOSEPATH(intptr_t data);

}  // namespace crv
