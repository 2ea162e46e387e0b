// The PostScript device's geometry: elements as path operators, the fill and stroke of a built
// path, and the drawing slots that build paths.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/arithmetic.h"
#include "device/postscript/ps_device.h"
#include "device/postscript/ps_operators.h"
#include "device/postscript/ps_stream.h"
#include "geometry/trig.h"
#include "paint/cosmetic_dashes.h"
#include "paint/fill.h"
#include "paint/line_style.h"

namespace crv {
namespace {

// A zero scale term of the stroke matrix would make the line vanish (or the matrix singular).
constexpr double kZeroScale = 2.22e-16;
constexpr double kTinyScale = 1e-6;

PsFillRule RuleOf(uint16_t fillMode) {
  return fillMode == kFillRuleWinding ? PsFillRule::Winding : PsFillRule::EvenOdd;
}

// PostScript's codes for the engine's join and cap codes 0, 1, 2.
constexpr std::array<int32_t, 3> kPsJoins = {1, 2, 0};
constexpr std::array<int32_t, 3> kPsCaps = {1, 0, 2};

int16_t StyleCode(int code) { return int16_t(code > 2 ? 0 : code); }

LineDescription HairlinePen(const ColorRecord& color) {
  LineDescription pen;
  pen.kind = LS_PEN;
  pen.color = color;
  return pen;
}

// Signed halves as the element geometry divides them.
int32_t Half(int64_t value) { return int32_t(value / 2); }

}  // namespace

// --- elements ---

void CPostScriptDevice::EmitPoints(std::span<const LongPoint> points, PsElementMode mode,
                                   bool closed) {
  if (points.empty()) return;
  CPostScriptStream& s = *stream_;
  if (mode == PsElementMode::Later)
    EmitLineTo(s, points[0].x, points[0].y);
  else
    EmitMoveTo(s, points[0].x, points[0].y);
  if (points.size() == 1) {
    EmitRLineTo(s, 1, 0);
  } else {
    for (size_t i = 1; i < points.size(); ++i) {
      if (points[i] == points[i - 1]) continue;
      EmitRLineTo(s, SaturateSub(points[i].x, points[i - 1].x),
                  SaturateSub(points[i].y, points[i - 1].y));
    }
  }
  if (closed && mode == PsElementMode::Alone) EmitClosePath(s);
}

void CPostScriptDevice::EmitArcElement(const CGraphicElement& e, PsElementMode mode) {
  CPostScriptStream& s = *stream_;
  const LongRect& r = e.rect;
  const int32_t rx = std::abs(Half(int64_t(r.right) - r.left));
  const int32_t ry = std::abs(Half(int64_t(r.bottom) - r.top));
  const int32_t cx = Half(int64_t(r.left) + r.right);
  const int32_t cy = Half(int64_t(r.top) + r.bottom);
  if (rx == 0 || ry == 0) {
    if (mode == PsElementMode::Later)
      EmitLineTo(s, r.left, r.top);
    else
      EmitMoveTo(s, r.left, r.top);
    EmitRLineTo(s, SaturateSub(r.right, r.left), SaturateSub(r.bottom, r.top));
    return;
  }
  const AngleTenths start = AngleOfVector(e.start.x - cx, e.start.y - cy, rx, ry);
  const AngleTenths end = AngleOfVector(e.end.x - cx, e.end.y - cy, rx, ry);
  // A standalone arc starts a subpath of its own, or a stray line would join it to the last.
  if (mode != PsElementMode::Later)
    EmitMoveTo(s, SaturateAdd(cx, MulCos(start, rx)), SaturateAdd(cy, MulNegSin(start, ry)));
  EmitArc(s, e.pie, start, end, e.clockwise, rx, -ry, cx, cy);
  if (mode == PsElementMode::Alone && (e.closed || e.pie)) EmitClosePath(s);
}

void CPostScriptDevice::EmitRectElement(const CGraphicElement& e, PsElementMode mode) {
  LongRect r = e.rect;
  if (r.right == r.left) r.right = SaturateAdd(r.right, 1);
  if (r.bottom == r.top) r.bottom = SaturateAdd(r.bottom, 1);
  const int32_t width = SaturateSub(r.right, r.left);
  const int32_t height = SaturateSub(r.bottom, r.top);
  const bool moveFirst = mode != PsElementMode::Later;
  if (e.kind == GraphicElementKind::RoundRect && e.cornerWidth != 0 && e.cornerHeight != 0) {
    EmitRoundRect(*stream_, moveFirst, std::min(std::abs(e.cornerWidth), std::abs(width)),
                  std::min(std::abs(e.cornerHeight), std::abs(height)), width, height, r.left,
                  r.top);
  } else {
    EmitRectangle(*stream_, height, width, r.left, r.top, moveFirst);
  }
  if (mode == PsElementMode::Alone) EmitClosePath(*stream_);
}

void CPostScriptDevice::EmitBezier(const CGraphicElement& e, PsElementMode mode) {
  const std::span<const LongPoint> points(e.points.data(), e.points.size());
  if (points.empty()) return;
  if (e.segmentPoints == 1) {
    EmitPoints(points, mode, e.closed);
    return;
  }
  CPostScriptStream& s = *stream_;
  if (mode == PsElementMode::Later)
    EmitLineTo(s, points[0].x, points[0].y);
  else
    EmitMoveTo(s, points[0].x, points[0].y);
  // A quadratic segment p0 p1 p2 as the cubic that traces it.
  const auto quadratic = [&s](LongPoint p0, LongPoint p1, LongPoint p2) {
    // Each control point lies between two of the points, so it fits once the sum is wide.
    const auto third = [](int32_t from, int32_t to) {
      return int32_t(int64_t(from) + (int64_t(to) - from) / 3);
    };
    const LongPoint c1{third(p1.x, p0.x), third(p1.y, p0.y)};
    const LongPoint c2{third(p1.x, p2.x), third(p1.y, p2.y)};
    EmitCurveTo(s, c1, c2, p2);
  };
  const size_t step = e.segmentPoints == 2 ? 2 : 3;
  size_t i = 1;
  for (; i + step <= points.size(); i += step) {
    if (step == 2)
      quadratic(points[i - 1], points[i], points[i + 1]);
    else
      EmitCurveTo(s, points[i], points[i + 1], points[i + 2]);
  }
  const size_t left = points.size() - i;
  if (left == 2) quadratic(points[i - 1], points[i], points[i + 1]);
  if (left == 1) EmitLineTo(s, points[i].x, points[i].y);
  if (e.closed && mode == PsElementMode::Alone) EmitClosePath(s);
}

void CPostScriptDevice::EmitElement(const CGraphicElement& e, PsElementMode mode) {
  switch (e.kind) {
    case GraphicElementKind::Polyline:
      EmitPoints(std::span(e.points.data(), e.points.size()), mode, e.closed);
      return;
    case GraphicElementKind::Arc: EmitArcElement(e, mode); return;
    case GraphicElementKind::Ellipse: {
      const LongRect& r = e.rect;
      EmitEllipse(*stream_, mode != PsElementMode::Later, std::abs(Half(int64_t(r.right) - r.left)),
                  std::abs(Half(int64_t(r.bottom) - r.top)), Half(int64_t(r.left) + r.right),
                  Half(int64_t(r.top) + r.bottom));
      if (mode == PsElementMode::Alone) EmitClosePath(*stream_);
      return;
    }
    case GraphicElementKind::Rect:
    case GraphicElementKind::RoundRect: EmitRectElement(e, mode); return;
    case GraphicElementKind::Bezier:
      if (e.segmentPoints >= 1 && e.segmentPoints <= kCubicSegmentPoints) {
        EmitBezier(e, mode);
        return;
      }
      [[fallthrough]];
    case GraphicElementKind::Spline:
    case GraphicElementKind::Curve: {
      CGraphicElement copy;
      CopyElement(e, copy);
      if (ElementToBezier(copy)) EmitBezier(copy, mode);
      return;
    }
  }
  CGraphicElement copy;
  CopyElement(e, copy);
  if (FlattenElement(copy, false, false))
    EmitPoints(std::span(copy.points.data(), copy.points.size()), mode, copy.closed);
}

// --- fill and stroke ---

void CPostScriptDevice::RenderFill(const FillDescription& f, bool keepPath) {
  CPostScriptStream& s = *stream_;
  const PsFillRule rule = RuleOf(fillMode);
  switch (f.type) {
    case FT_SOLID:
      SetColor(f.color);
      if (rule == PsFillRule::Winding)
        EmitFill(s);
      else
        EmitEoFill(s);
      return;
    case FT_HATCH:
      if (f.flags & kHatchHasBackground) {
        GSave();
        SetColor(f.backColor);
        if (rule == PsFillRule::Winding)
          EmitFill(s);
        else
          EmitEoFill(s);
        GRestore();
      }
      SetColor(f.color);
      EmitHatchFill(s, rule, f.commonHatchStyle);
      break;
    case FT_BITMAP:
      if (f.image) DrawBitmapFillPattern(*f.image);
      break;
    default: return;
  }
  if (!keepPath) EmitNewPath(s);
}

void CPostScriptDevice::SetCosmeticDash(int16_t dash) {
  const std::span<const int32_t> pattern = CosmeticDashPatterns(dash);
  std::vector<int32_t> lengths;
  lengths.reserve(pattern.size());
  for (const int32_t run : pattern) {
    const int32_t length = int32_t(int64_t(run) * caps.pixelsPerInchX / kCosmeticDashUnitsPerInch);
    if (!state_.matrixSet) {
      lengths.push_back(length);
      continue;
    }
    LongPoint vector{length, 0};
    InvTransformVectors(std::span(&vector, 1), CLinearMatrix{state_.matrix.a, state_.matrix.b,
                                                             state_.matrix.c, state_.matrix.d});
    lengths.push_back(int32_t(std::lround(std::hypot(double(vector.x), double(vector.y)))));
  }
  EmitDash(*stream_, lengths);
  state_.dashStyle = pattern.empty() ? 0 : dash;
  state_.dashKind = LS_PEN;
}

void CPostScriptDevice::SetGeometricDash(int16_t dash, int16_t cap, int32_t width) {
  const std::span<const int32_t> pattern = CosmeticDashPatterns(dash);
  const int64_t h = (int64_t(width) + 1) / 2;
  std::vector<int32_t> lengths;
  lengths.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const int64_t t = pattern[i] / 4;
    const bool isDash = i % 2 == 0;
    int64_t length = 2 * t * h;
    if (cap == 0 && isDash) length = (t - 1) * h;
    if (cap == 2 && !isDash) length = 2 * (t + 1) * h;
    lengths.push_back(int32_t(std::clamp<int64_t>(length, 0, INT32_MAX)));
  }
  EmitDash(*stream_, lengths);
  state_.dashStyle = pattern.empty() ? 0 : dash;
  state_.dashKind = LS_GEOMETRIC;
}

void CPostScriptDevice::StrokeCosmetic(const LineDescription& pen) {
  if (pen.dash != state_.dashStyle || (pen.dash != 0 && state_.dashKind != LS_PEN))
    SetCosmeticDash(pen.dash);
  if (state_.lineWidth != 1) {
    EmitLineWidth(*stream_, 1);
    state_.lineWidth = 1;
  }
  SetColor(pen.color);
  EmitStroke(*stream_);
}

void CPostScriptDevice::StrokeGeometric(const LineDescription& line) {
  CPostScriptStream& s = *stream_;
  const int16_t join = StyleCode((line.flags & kLineJoinMask) >> kLineJoinShift);
  const int16_t cap = StyleCode(line.flags & kLineCapMask);
  const int32_t width = line.widthX == 0 ? 1 : std::abs(line.widthX);
  const bool dashed = line.dash != 0;
  if (line.dash != state_.dashStyle ||
      (dashed &&
       (cap != state_.lineCap || width != state_.lineWidth || state_.dashKind != LS_GEOMETRIC)))
    SetGeometricDash(line.dash, cap, width);
  if (width != state_.lineWidth) {
    EmitLineWidth(s, width);
    state_.lineWidth = width;
  }
  if (join != state_.lineJoin) {
    EmitLineJoin(s, kPsJoins[size_t(join)]);
    state_.lineJoin = join;
  }
  if (cap != state_.lineCap) {
    EmitLineCap(s, kPsCaps[size_t(cap)]);
    state_.lineCap = cap;
  }
  SetColor(StrokeFill(line).color);
  if (strokeMatrix) {
    CMatrix m = *strokeMatrix;
    if (std::abs(m.a) <= kZeroScale) m.a = kTinyScale;
    if (std::abs(m.d) <= kZeroScale) m.d = kTinyScale;
    SetMatrix(&m);
  }
  EmitStroke(s);
}

void CPostScriptDevice::RenderPath(const FillDescription* f, const LineDescription* stroke) {
  const auto strokeIt = [this, stroke] {
    if (stroke->kind == LS_GEOMETRIC)
      StrokeGeometric(*stroke);
    else
      StrokeCosmetic(*stroke);
  };
  if (stroke && f && stroke->kind == LS_GEOMETRIC && (stroke->flags & kLineStrokeBeforeFill)) {
    GSave();
    strokeIt();
    GRestore();
    RenderFill(*f, false);
    return;
  }
  if (f && stroke) {
    GSave();
    RenderFill(*f, true);
    GRestore();
  } else if (f) {
    RenderFill(*f, false);
  }
  if (stroke) strokeIt();
}

// --- drawing slots ---

bool CPostScriptDevice::DrawPolyPolygon(CElementList& list) {
  if (!stream_) return false;
  SetMatrix(nullptr);
  std::optional<FillDescription> f = CurrentFill();
  if (f && !ElementListIsFillable(list)) f.reset();
  const std::optional<LineDescription> stroke = CurrentStroke();
  if (!f && !stroke) return true;
  for (const CGraphicElement& e : list.elements) EmitElement(e, PsElementMode::Alone);
  RenderPath(f ? &*f : nullptr, stroke ? &*stroke : nullptr);
  return true;
}

bool CPostScriptDevice::DrawPolyline(std::span<const LongPoint> points, bool closed) {
  if (!stream_) return false;
  SetMatrix(nullptr);
  if (points.empty()) return true;
  std::optional<FillDescription> f = closed ? CurrentFill() : std::nullopt;
  const std::optional<LineDescription> stroke = CurrentStroke();
  if (!f && !stroke) return true;
  CPostScriptStream& s = *stream_;
  EmitMoveTo(s, points[0].x, points[0].y);
  if (points.size() == 1) EmitRLineTo(s, 1, 0);
  for (size_t i = 1; i < points.size(); ++i)
    EmitRLineTo(s, SaturateSub(points[i].x, points[i - 1].x),
                SaturateSub(points[i].y, points[i - 1].y));
  if (closed) EmitClosePath(s);
  RenderPath(f ? &*f : nullptr, stroke ? &*stroke : nullptr);
  return true;
}

void CPostScriptDevice::EmitSubpaths(const CPathList& path, bool closed) {
  for (const PathFigure& figure : path.figures) {
    bool first = true;
    for (const PathEntry& entry : figure.entries) {
      PathEntry copy{};
      CopyElement(entry.element, copy.element);
      copy.matrix = entry.matrix;
      ApplyEntryMatrix(copy);
      EmitElement(copy.element, first ? PsElementMode::First : PsElementMode::Later);
      first = false;
    }
    if (!first && closed) EmitClosePath(*stream_);
  }
}

void CPostScriptDevice::DrawPath(const CPathList& path) {
  if (!stream_) return;
  SetMatrix(nullptr);
  const bool closed = path.modeWord & kPathCloseFirstFigure;
  std::optional<FillDescription> f = closed ? CurrentFill() : std::nullopt;
  const std::optional<LineDescription> stroke = CurrentStroke();
  if (!f && !stroke) return;
  EmitSubpaths(path, closed);
  RenderPath(f ? &*f : nullptr, stroke ? &*stroke : nullptr);
}

void CPostScriptDevice::PaintBox(const LongRect& box, const ColorRecord& color) {
  EmitRectangle(*stream_, SaturateSub(box.bottom, box.top), SaturateSub(box.right, box.left),
                box.left, box.top, true);
  EmitClosePath(*stream_);
  SetColor(color);
  EmitFill(*stream_);
}

bool CPostScriptDevice::FillRect(const LongRect& rect) {
  if (!stream_) return false;
  SetMatrix(nullptr);
  const std::optional<FillDescription> f = CurrentFill();
  if (!f) return false;
  CPostScriptStream& s = *stream_;
  if (rect.top == rect.bottom) {
    EmitMoveTo(s, rect.left, rect.top);
    EmitRLineTo(s, SaturateAdd(SaturateSub(rect.right, rect.left), 1), 0);
    StrokeCosmetic(HairlinePen(f->color));
    return true;
  }
  EmitRectangle(s, SaturateAdd(SaturateSub(rect.bottom, rect.top), 1),
                SaturateAdd(SaturateSub(rect.right, rect.left), 1), rect.left, rect.top, true);
  EmitClosePath(s);
  RenderPath(&*f, nullptr);
  return true;
}

bool CPostScriptDevice::PatBlt(const LongRect& destination, uint32_t) {
  return FillRect(destination);
}

void CPostScriptDevice::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (!stream_) return;
  SetMatrix(nullptr);
  EmitMoveTo(*stream_, point.x, point.y);
  EmitRLineTo(*stream_, 1, 0);
  StrokeCosmetic(HairlinePen(color));
}

bool CPostScriptDevice::ClipToPath(const CPathList& path) {
  if (!(caps.outputCaps & DCAPS_CLIPPATH) || !stream_) return false;
  SetMatrix(nullptr);
  EmitSubpaths(path, true);
  EmitClip(*stream_, RuleOf(fillMode));
  EmitNewPath(*stream_);
  PushState();
  return true;
}

bool CPostScriptDevice::ResetClip() {
  if (!(caps.outputCaps & DCAPS_CLIPPATH) || !stream_) return false;
  // Without a clip of ours a "gr" would end a state that the enclosing document saved.
  if (stateStack_.empty()) return false;
  SetMatrix(nullptr);
  GRestore();
  EmitNewPath(*stream_);
  return true;
}

}  // namespace crv
