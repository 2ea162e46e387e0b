/*
 * Turns one character into closed figures appended to a polygon list, either as Bezier triples or
 * as flattened vertices. Both sources, the GDI outline buffer and the type manager's callbacks,
 * drive the same OutlineBuilder, which gathers one figure at a time and hands it over on Close.
 * The two entry functions remember how many subpolygons the list held beforehand, so that the
 * final shift to the top of the cell touches only the new ones. Each builder step reports failure,
 * which ends the walk, and contours closed before a failure stay in the list.
 */
#include "device/glyph_outline.h"

#include <cstring>
#include <vector>

#include "device/type_manager.h"
#include "geometry/curves/flatten.h"

namespace crv {

namespace {

// FIXED stores its fraction first, so {0, 1} is 1.0.
constexpr MAT2 kIdentityMatrix{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
constexpr uint32_t kGdiError = 0xFFFFFFFF;
// Outlines larger than this are refused: no character of a sane font needs so much.
constexpr uint32_t kMaxOutlineBytes = 1u << 24;

FIXED FixedOf(int16_t value) { return {0, value}; }

// Widened to 64 bits so that two such values can be added without overflow. The fraction is
// unsigned and adds upwards even for negatives: {32768, -2} gives -98304, which is -1.5.
int64_t RawFixed(FIXED value) { return int64_t(value.value) * 65536 + value.fract; }

// Negative values are rounded by magnitude, because a plain shift would round their halves
// upwards: -98304 becomes -(131072 >> 16) = -2, mirroring 1.5 to 2.
int32_t RoundRaw(int64_t raw) {
  return int32_t(raw >= 0 ? (raw + 32768) >> 16 : -((-raw + 32768) >> 16));
}

// The average is taken before rounding, so the error is not doubled: 1.5 and 2.5 give 2, while
// rounding them first to 2 and 3 would give 3.
LongPoint Midpoint(const POINTFX& a, const POINTFX& b) {
  return {RoundRaw((RawFixed(a.x) + RawFixed(b.x)) / 2),
          RoundRaw((RawFixed(a.y) + RawFixed(b.y)) / 2)};
}

// The cubic of a quadratic segment from `start` through `control` to `end`.
bool QuadTo(OutlineBuilder& builder, LongPoint start, LongPoint control, LongPoint end) {
  // Raises the degree: each cubic control lies two thirds of the way from an end point to the
  // quadratic control. With start 0, control 30 and end 60 the controls are 20 and 40. The
  // division drops any remainder towards zero.
  const auto third = [](int32_t a, int32_t q) {
    return int32_t((int64_t(a) + 2 * int64_t(q)) / 3);
  };
  return builder.CurveTo({third(start.x, control.x), third(start.y, control.y)},
                         {third(end.x, control.x), third(end.y, control.y)}, end);
}

// The points of one TT_PRIM_QSPLINE record: on-curve points lie midway between controls, the
// last is on the curve.
bool AddQuadSpline(OutlineBuilder& builder, LongPoint& current, const POINTFX* points,
                   size_t count) {
  // Each pass takes points[i] as a control. For controls A, B and end E, the first curve ends
  // midway between A and B and the second at E. A count of one draws nothing.
  for (size_t i = 0; i + 1 < count; ++i) {
    const LongPoint control = RoundPointFx(points[i]);
    const LongPoint end =
        i + 2 < count ? Midpoint(points[i], points[i + 1]) : RoundPointFx(points[i + 1]);
    if (!QuadTo(builder, current, control, end)) return false;
    // The caller's point advances too, since the next record in the contour starts where this one
    // ended.
    current = end;
  }
  return true;
}

// Walks GGO_NATIVE's contours within the buffer, trusting no count that points past it.
bool ParseNativeOutline(std::span<const uint8_t> buffer, OutlineBuilder& builder) {
  size_t offset = 0;
  while (offset + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, buffer.data() + offset, sizeof header);
    // A size no smaller than the header guarantees that the outer loop advances. Comparing with
    // the bytes left, rather than adding first, avoids overflow.
    if (header.cb < sizeof header || header.cb > buffer.size() - offset) return false;
    const size_t end = offset + header.cb;
    LongPoint current = RoundPointFx(header.pfxStart);
    if (!builder.MoveTo(current)) return false;
    size_t at = offset + sizeof header;
    while (at + 4 <= end) {
      uint16_t type, count;
      std::memcpy(&type, buffer.data() + at, 2);
      std::memcpy(&count, buffer.data() + at + 2, 2);
      // The record is a four-byte head plus its points: with 8-byte points, a count of 3 takes 28
      // bytes.
      const size_t bytes = 4 + size_t(count) * sizeof(POINTFX);
      if (bytes > end - at) return false;
      std::vector<POINTFX> points(count);
      std::memcpy(points.data(), buffer.data() + at + 4, size_t(count) * sizeof(POINTFX));
      if (type == TT_PRIM_QSPLINE) {
        if (count && !AddQuadSpline(builder, current, points.data(), count)) return false;
      } else {
        // Record types other than the quadratic spline are read as a run of line ends.
        for (const POINTFX& point : points) {
          current = RoundPointFx(point);
          if (!builder.LineTo(current)) return false;
        }
      }
      at += bytes;
    }
    // The buffer does not repeat the start point at the end of a contour, so closing draws the
    // last edge.
    if (!builder.Close()) return false;
    offset = end;
  }
  return true;
}

// Native y runs upwards from the baseline. With an ascent of 12, a point 10 above the baseline
// moves to 2 and the baseline itself to 12.
void FlipBelowAscent(CPolyPolygon& outline, size_t first, int32_t ascent) {
  for (size_t i = first; i < outline.subpolygons.size(); ++i)
    for (LongPoint& point : outline.subpolygons[i]) point.y = int32_t(int64_t(ascent) - point.y);
}

OutlineBuilder& BuilderOf(intptr_t data) { return *reinterpret_cast<OutlineBuilder*>(data); }

}  // namespace

int32_t RoundFixed(FIXED value) { return RoundRaw(RawFixed(value)); }

LongPoint RoundPointFx(const POINTFX& point) { return {RoundFixed(point.x), RoundFixed(point.y)}; }

// A figure still open is dropped, as only Close adds one to the outline.
bool OutlineBuilder::MoveTo(LongPoint point) {
  figure_ = PointArray();
  current_ = point;
  return AppendPoints(figure_, std::span(&point, 1));
}

bool OutlineBuilder::LineTo(LongPoint point) {
  if (figure_.empty()) return MoveTo(point);
  const LongPoint start = current_;
  current_ = point;
  if (form_ == OutlineForm::Bezier) {
    // Keeps the figure at one start point plus whole triples, so a reader can step through lines
    // and curves alike.
    const LongPoint triple[] = {start, point, point};
    return AppendPoints(figure_, triple);
  }
  return AppendPoints(figure_, std::span(&point, 1));
}

bool OutlineBuilder::CurveTo(LongPoint control1, LongPoint control2, LongPoint end) {
  // After Close the current point is the closed figure's start, so a curve without a MoveTo
  // continues from there.
  if (figure_.empty() && !MoveTo(current_)) return false;
  const LongPoint start = current_;
  current_ = end;
  if (form_ == OutlineForm::Bezier) {
    const LongPoint triple[] = {control1, control2, end};
    return AppendPoints(figure_, triple);
  }
  const LongPoint curve[] = {start, control1, control2, end};
  PointArray flat;
  if (!FlattenBezier(flat, curve, 3, false, false, 1)) return false;
  // The flattened curve begins at the current point, which the figure holds already.
  const auto points = flat.points();
  return points.size() < 2 || AppendPoints(figure_, points.subspan(1));
}

bool OutlineBuilder::Close() {
  if (figure_.empty()) return true;
  const LongPoint start = figure_.front();
  // Figures end on their own start point in both forms; the closing edge is skipped when the last
  // point already lies there.
  if (!(current_ == start) && !LineTo(start)) return false;
  const bool added = AddSubPolygon(out_, figure_);
  figure_ = PointArray();
  return added;
}

bool GlyphOutlineOf(HDC dc, uint16_t code, const FontMetrics& metrics, OutlineForm form,
                    CPolyPolygon& out) {
  GLYPHMETRICS glyph{};
  // With no buffer the call only returns the size needed. Zero is a valid answer for a character
  // without contours: the walk then adds nothing and the function succeeds.
  const uint32_t size = GetGlyphOutline(dc, code, GGO_NATIVE, &glyph, 0, nullptr, &kIdentityMatrix);
  // GDI_ERROR lies above the limit too.
  if (size > kMaxOutlineBytes) return false;
  std::vector<uint8_t> buffer(size);
  if (size && GetGlyphOutline(dc, code, GGO_NATIVE, &glyph, size, buffer.data(),
                              &kIdentityMatrix) == kGdiError)
    return false;
  const size_t first = out.subpolygons.size();
  OutlineBuilder builder(out, form);
  if (!ParseNativeOutline(buffer, builder)) return false;
  FlipBelowAscent(out, first, metrics.ascent);
  return true;
}

bool AtmOutlineOf(HDC dc, uint16_t code, const FontMetrics& metrics, OutlineForm form,
                  CPolyPolygon& out) {
  const auto getOutline = reinterpret_cast<ATMGETOUTLINEPROC>(AtmEntries().entries[kAtmGetOutline]);
  if (!getOutline) return false;
  const auto em = int16_t(metrics.height - metrics.internalLeading);
  // The negative vertical scale already turns y downwards, so only the ascent is added afterwards.
  // With a height of 20, an internal leading of 4 and an ascent of 15, the em is 16 and a point
  // half an em up goes to -8, then 7.
  const MAT2 matrix{FixedOf(em), FixedOf(0), FixedOf(0), FixedOf(int16_t(-em))};
  const size_t first = out.subpolygons.size();
  OutlineBuilder builder(out, form);
  if (getOutline(dc, code, &matrix, &ATMMOVETO, &ATMLINETO, &ATMCURVETO, &ATMCLOSEPATH,
                 reinterpret_cast<intptr_t>(&builder)) < 1)
    return false;
  for (size_t i = first; i < out.subpolygons.size(); ++i)
    for (LongPoint& point : out.subpolygons[i])
      point.y = int32_t(int64_t(point.y) + metrics.ascent);
  return true;
}

// The builder's bool becomes 1 or 0 for the type manager. `data` must be the address of a builder
// that outlives the ATMGetOutline call.
int ATMMOVETO(const POINTFX* point, intptr_t data) {
  return BuilderOf(data).MoveTo(RoundPointFx(*point));
}

int ATMLINETO(const POINTFX* point, intptr_t data) {
  return BuilderOf(data).LineTo(RoundPointFx(*point));
}

int ATMCURVETO(const POINTFX* control1, const POINTFX* control2, const POINTFX* end,
               intptr_t data) {
  return BuilderOf(data).CurveTo(RoundPointFx(*control1), RoundPointFx(*control2),
                                 RoundPointFx(*end));
}

int ATMCLOSEPATH(intptr_t data) { return BuilderOf(data).Close(); }

}  // namespace crv
