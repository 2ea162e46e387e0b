/*
 * Render fills a shape with lines in stages: it works out the hatch bounds, clips the device to
 * the shape, finds the visible device rectangle, then hands the line sets to RenderCustomSet or
 * RenderStandardSet. Both turn a start and a spacing into line numbers through StepsWithin, so
 * lines outside the visible part are skipped by arithmetic. Custom sets go through the context's
 * mappings and find their visible range by inverting them; standard sets compute device pixels
 * directly. Scope objects undo the changes to the context's attributes, flags, clip and transform
 * stack.
 */
#include "render/attributes/hatch_fill.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "base/arithmetic.h"
#include "base/fixed_point.h"
#include "base/scope_guard.h"
#include "paint/default_attributes.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "render/attributes/shape_clip.h"

namespace crv {
namespace {

// Device pixels per inch when a device reports none.
constexpr int32_t kFallbackDpi = 96;
// Standard sets draw a line every twelfth of an inch.
constexpr int32_t kStandardLinesPerInch = 12;
// 1.0 in 16.16 fixed point, the format of the positions and spacings of standard sets.
constexpr int64_t kFixedUnit = 0x10000;

// The steps k >= 0 at which start + k * step (step > 0) lies within [lo, hi].
struct StepRange {
  // The defaults form an empty range, which count() reports as 0 and a loop from first to last
  // skips.
  int64_t first = 0;
  int64_t last = -1;
  int64_t count() const { return last >= first ? last - first + 1 : 0; }
};

// With start 10, step 4 and the range 15 to 27, first is 2 (18) and last is 4 (26), so count() is
// 3. With the range 15 to 17, last is 1, below first, and the count is 0. The divisions need a
// step above 0.
StepRange StepsWithin(int64_t start, int64_t step, int64_t lo, int64_t hi) {
  StepRange range;
  if (hi < lo || hi < start) return range;
  range.first = lo > start ? CeilDiv(lo - start, step) : 0;
  range.last = FloorDiv(hi - start, step);
  return range;
}

// The device rectangle's bounds in the coordinates the context maps to the device, or none when
// that mapping cannot be inverted.
struct DoubleBounds {
  double left, top, right, bottom;
};

// All four corners are mapped back and boxed, because under a rotation any of them can be the
// extreme one. Envelopes are not expressed by the matrix, so their presence gives none, as does a
// determinant too close to zero to divide by.
std::optional<DoubleBounds> UnmapVisible(CRenderContext& context, const LongRect& visible) {
  TransformState& state = context.transforms;
  if (state.stack.envelopeEntries != 0) return std::nullopt;
  // Brings fullMatrix up to date before it is read; RenderCustomSet may just have pushed its turn.
  EnsureFullMatrix(state);
  const CMatrix& m = state.fullMatrix;
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  DoublePoint corners[] = {{double(visible.left), double(visible.top)},
                           {double(visible.right), double(visible.top)},
                           {double(visible.right), double(visible.bottom)},
                           {double(visible.left), double(visible.bottom)}};
  TransformDoublePoints(corners, InvertMatrix(m));
  DoubleBounds b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const DoublePoint& p : corners) {
    b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
    b.top = std::min(b.top, p.y), b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

// The range of hatch-space positions a line must lie in to reach `visible`, widened by `margin`;
// the whole range when the mapping cannot say.
std::pair<int64_t, int64_t> VisibleBand(CRenderContext& context, const LongRect& visible,
                                        bool vertical, int64_t margin) {
  // 2^40 lies beyond every 32-bit coordinate, so the whole range cuts off no line, yet a margin
  // can be added to it without overflowing 64 bits.
  constexpr int64_t kWhole = int64_t{1} << 40;
  // An empty device rectangle gives an empty range, which stays empty after drawLines narrows it
  // with its own limits.
  if (visible.left > visible.right || visible.top > visible.bottom) return {1, 0};
  const std::optional<DoubleBounds> b = UnmapVisible(context, visible);
  if (!b) return {-kWhole, kWhole};
  const double lo = vertical ? b->left : b->top, hi = vertical ? b->right : b->bottom;
  const auto clamp = [](double v) {
    return int64_t(std::clamp(v, -double(kWhole), double(kWhole)));
  };
  // Rounded outwards so that a line on a fractional edge is kept. The clamp comes before the
  // conversion to an integer, since a nearly singular mapping can produce doubles that int64_t
  // cannot hold.
  return {clamp(std::floor(lo)) - margin, clamp(std::ceil(hi)) + margin};
}

// The result is that of the abort test alone: a line that fails to draw does not end the hatch.
// Ends beyond 32 bits are pulled to the nearest limit instead of wrapping round.
bool DrawLine(CRenderContext& context, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const LongPoint line[] = {{Saturate<int32_t>(x0), Saturate<int32_t>(y0)},
                            {Saturate<int32_t>(x1), Saturate<int32_t>(y1)}};
  (void)context.DrawPolyline(line, false);
  return context.ContinueDrawing();
}

// Multiplies in 64 bits, then drops the fraction: 352 at 150 percent is 528, and 33 at 50 percent
// is 16.
int32_t Percent(int64_t value, uint16_t percent) {
  return Saturate<int32_t>(value * percent / 100);
}

// The first standard line position after `edge` (whole pixels), in 16.16: half-way between the
// grid lines of the spacing.
int64_t FirstStandardPosition(int32_t edge, int64_t spacing) {
  // With a spacing of 8 pixels, edge 3 gives 8 and then 4, while edge 5 gives 8 and then 12.
  // Positions therefore depend on the device origin and not on the shape, and neighbouring shapes
  // hatched alike line up.
  const int64_t t = int64_t{edge} * kFixedUnit;
  const int64_t half = spacing >> 1;
  int64_t first = t - t % spacing + spacing;
  first = first > t + half ? first - half : first + half;
  return first;
}

// The shift rounds down for negative positions too, so -0.5 falls in pixel -1 and not in pixel 0.
int64_t Floor16(int64_t fixed) { return fixed >> 16; }

}  // namespace

CHatchFill::CHatchFill() : CFill(FT_HATCH) {}

CHatchFill::CHatchFill(uint16_t style) : CFill(FT_HATCH) {
  lineSets.push_back(HatchLineSet{.style = style});
}

CHatchFill::CHatchFill(std::span<const HatchLineSet> sets, const ColorRecord& color,
                       const ColorRecord& backColor)
    : CFill(FT_HATCH), lineSets(sets.begin(), sets.end()), color(color), backColor(backColor) {}

std::unique_ptr<CFill> CHatchFill::Clone() const { return std::make_unique<CHatchFill>(*this); }

// Only the two defined flag bits count. Line sets are compared in order, so the same sets in
// another order make a different fill.
bool CHatchFill::IsEqual(const CFill& other) const {
  const auto* hatch = dynamic_cast<const CHatchFill*>(&other);
  return hatch && CFill::IsEqual(other) && hatch->lineSets == lineSets &&
         CompareColors(color, hatch->color) && CompareColors(backColor, hatch->backColor) &&
         (flags & 3) == (hatch->flags & 3) && spacingScale == hatch->spacingScale &&
         widthScale == hatch->widthScale && defaultWidth == hatch->defaultWidth;
}

bool CHatchFill::SetColor(const ColorRecord& record) {
  color = record;
  return true;
}

bool CHatchFill::SetBackColor(const ColorRecord& record) {
  backColor = record;
  return true;
}

uint16_t CHatchFill::GetCommonHatchStyle() const {
  if (lineSets.empty()) return HS_CUSTOM;
  const uint16_t first = lineSets.front().style;
  // A custom first set settles the answer at once, because any mixture also reports HS_CUSTOM.
  if (first == HS_CUSTOM || lineSets.size() == 1) return first;
  for (const HatchLineSet& set : lineSets)
    if (set.style != first) return HS_CUSTOM;
  return first;
}

uint16_t CHatchFill::GetLineSets(std::span<HatchLineSet> destination) const {
  const size_t count = std::min(destination.size(), lineSets.size());
  std::copy_n(lineSets.begin(), count, destination.begin());
  return uint16_t(count);
}

bool CHatchFill::SetHatchStyle(uint16_t style) {
  if (style == HS_CUSTOM) return false;
  lineSets.assign(1, HatchLineSet{.style = style});
  return true;
}

FillDescription CHatchFill::Describe() const {
  FillDescription description = CFill::Describe();
  description.color = color;
  description.backColor = backColor;
  description.commonHatchStyle = GetCommonHatchStyle();
  description.flags = flags;
  return description;
}

uint32_t CHatchFill::StreamSize() const {
  // The 16 includes 12 bytes of fixed fields that Write adds here: the count, the flag word and
  // two scales at 2 bytes each, and defaultWidth at 4. A field added to Write or Read must be
  // added here as well.
  return 16 + kHatchLineSetSize * uint32_t(lineSets.size()) + GetColorStreamSize(color) +
         GetColorStreamSize(backColor);
}

// Leaves the fill as it was, fill rule aside, when the record is damaged.
bool CHatchFill::Read(ByteStream& stream) {
  uint16_t count = 0;
  if (!CFill::Read(stream) || !stream.ReadFields(count)) return false;
  std::vector<HatchLineSet> sets;
  // The list grows one set at a time, so a count larger than the stream can supply ends at the
  // first failed read.
  for (uint16_t i = 0; i < count; ++i) {
    HatchLineSet& s = sets.emplace_back();
    if (!stream.ReadFields(s.style, s.angle, s.spacing, s.width, s.offset, s.dashStyle))
      return false;
  }
  ColorRecord line{}, back{};
  uint16_t word = 0, spacing = 0, width = 0;
  int32_t defaultLineWidth = 0;
  if (!ReadColor(stream, line) || !ReadColor(stream, back) ||
      !stream.ReadFields(word, spacing, width, defaultLineWidth))
    return false;
  // Everything is read into locals first, and the members change only from here on, once no read
  // can fail.
  lineSets = std::move(sets);
  color = line, backColor = back;
  // The stored bit 1 says page space; the fill's says object space.
  flags = uint8_t((word & 1) | (word & 2 ? 0 : HF_OBJECT_SPACE));
  spacingScale = spacing, widthScale = width, defaultWidth = defaultLineWidth;
  return true;
}

bool CHatchFill::Write(ByteStream& stream) const {
  // The count is stored in 16 bits.
  if (lineSets.size() > UINT16_MAX) return false;
  if (!CFill::Write(stream) || !stream.WriteFields(uint16_t(lineSets.size()))) return false;
  for (const HatchLineSet& s : lineSets)
    if (!stream.WriteFields(s.style, s.angle, s.spacing, s.width, s.offset, s.dashStyle))
      return false;
  // The object-space bit is stored inverted, as Read expects: flags 3 become word 1, and flags 1
  // become word 3.
  const uint16_t word = uint16_t((flags & HF_OPAQUE) | (flags & HF_OBJECT_SPACE ? 0 : 2));
  return WriteColor(stream, color) && WriteColor(stream, backColor) &&
         stream.WriteFields(word, spacingScale, widthScale, defaultWidth);
}

void CHatchFill::DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const {
  std::optional<int32_t> densest;
  for (const HatchLineSet& set : lineSets)
    if (set.style == HS_CUSTOM) {
      const int32_t s = Percent(set.spacing, spacingScale);
      if (!densest || s < *densest) densest = s;
    }
  const CMatrix view = context.transforms.viewMatrix;
  const bool scaled = densest && *densest > 0;
  if (scaled) {
    LongPoint corners[] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    // The swatch has to be measured in units of the unzoomed view, hence before SetViewMatrix
    // below.
    UnmapPointsFromDevice(corners, context.transforms);
    const double size = std::min(std::fabs(double(corners[1].x) - corners[0].x),
                                 std::fabs(double(corners[1].y) - corners[0].y));
    const double f = size / (4.0 * *densest);
    CMatrix zoomed = view;
    ScaleAbout({0, 0}, f, f, zoomed);
    context.SetViewMatrix(zoomed);
  }
  DrawFillSwatch(context, rect, pen, this);
  if (scaled) context.SetViewMatrix(view);
}

bool CHatchFill::RenderCustomSet(CRenderContext& context, const HatchLineSet& set,
                                 const LongRect& r, const LongRect& visible) const {
  // The default width replaces a zero width only when widths are enlarged: at 200 percent a
  // default of 352 gives 704, while at 100 percent the line stays a hairline. A width that scales
  // down to 0 becomes a hairline too.
  int64_t w = set.width;
  if (widthScale > 100 && w == 0) w = defaultWidth;
  w = Percent(w, widthScale);
  // At least 1, because StepsWithin divides by the spacing and a zero step would never advance.
  const int64_t s = std::max(Percent(set.spacing, spacingScale), 1);
  const int64_t o = Percent(set.offset, spacingScale);

  std::unique_ptr<CLineStyle> pen;
  // The pen is owned here and lent to the context by pointer, so it must be declared before
  // withPen and outlive it.
  if (w == 0) {
    pen = std::make_unique<CDashedLineStyle>(color, set.dashStyle);
  } else {
    auto geometric = std::make_unique<CGeometricLineStyle>();
    geometric->fill = CSolidFill(color, kFillRuleAlternate).Clone();
    geometric->widths[0] = geometric->widths[1] = int32_t(w);
    geometric->dashStyle = uint16_t(set.dashStyle);
    geometric->flags = 0x40;
    pen = std::move(geometric);
  }
  const ScopedAttributes withPen(context, {.lineStyle = pen.get()});
  // Custom lines are hatch-space coordinates that go through the context's mappings.
  const ScopedValue mapped(context.renderFlags, uint16_t(context.renderFlags & ~RF_DEVICE_COORDS));
  // defaultWidth is signed, so the magnitude is taken. It keeps lines whose centre is outside the
  // visible part but whose thickness reaches into it.
  const int64_t margin = w < 0 ? -w : w;

  // Lines at start + k * s from `from` to `to` across [across0, across1].
  const auto drawLines = [&](int64_t from, int64_t to, int64_t across0, int64_t across1,
                             bool vertical) {
    // The visible range is worked out on each call, through the mapping in force at that moment;
    // for a turned set that includes the turn.
    const auto [lo, hi] = VisibleBand(context, visible, vertical, margin);
    const StepRange steps = StepsWithin(from, s, std::max(lo, from), std::min(hi, to));
    // Checked before drawing, so a set over the limit draws none of its lines and makes Render
    // return false.
    if (steps.count() > kMaxHatchLinesPerSet) return false;
    // A solid line is cut to what can be seen of it; a dashed one keeps its start, and so the
    // phase of its dashes.
    if (set.dashStyle == 0) {
      const auto [lo2, hi2] = VisibleBand(context, visible, !vertical, margin);
      across0 = std::max(across0, lo2), across1 = std::min(across1, hi2);
      if (across0 > across1) return true;
    }
    for (int64_t k = steps.first; k <= steps.last; ++k) {
      const int64_t at = from + k * s;
      const bool go = vertical ? DrawLine(context, at, across0, at, across1)
                               : DrawLine(context, across0, at, across1, at);
      if (!go) return false;
    }
    return true;
  };

  // Lines look the same after half a turn, so 1800 is drawn as 0 and 2700 as 900. These two
  // directions need no extra transform.
  const int16_t a = int16_t(set.angle % 1800);
  if (a == 0) return drawLines(int64_t{r.top} + o, r.bottom, r.left, r.right, false);
  if (a == 900) return drawLines(int64_t{r.left} + o, r.right, r.top, r.bottom, true);

  // The sums are made in 64 bits because two 32-bit edges can overflow.
  const DoublePoint centre{double((int64_t{r.left} + r.right) / 2),
                           double((int64_t{r.top} + r.bottom) / 2)};
  const double radians = set.angle * std::numbers::pi / 1800;
  CMatrix back;
  // The bounds are turned backwards and boxed, so that horizontal lines filling the box cover the
  // whole bounds once turned forwards. For bounds 0 to 100 both ways at 450, the box runs from -21
  // to 121.
  RotateAbout(centre, -radians, back);
  DoublePoint corners[] = {{double(r.left), double(r.top)},
                           {double(r.right), double(r.top)},
                           {double(r.right), double(r.bottom)},
                           {double(r.left), double(r.bottom)}};
  TransformDoublePoints(corners, back);
  double left = corners[0].x, top = corners[0].y, right = left, bottom = top;
  for (const DoublePoint& p : corners) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  const LongRect turned{SaturateRound<int32_t>(left), SaturateRound<int32_t>(top),
                        SaturateRound<int32_t>(right), SaturateRound<int32_t>(bottom)};
  CObjectTransform turn;
  RotateAbout(centre, radians, turn.matrix);
  // If the turn cannot be pushed, this set is left out and the remaining sets still draw.
  if (!context.PushTransform(turn)) return true;
  // The result is held until the turn is popped, so a stopped set leaves the transform stack
  // balanced.
  const bool go =
      drawLines(int64_t{turned.top} + o, turned.bottom, turned.left, turned.right, false);
  (void)context.PopTransform();
  return go;
}

bool CHatchFill::RenderStandardSet(CRenderContext& context, const HatchLineSet& set,
                                   const LongRect& d, const LongRect& visible) const {
  const CDashedLineStyle pen(color, 0);
  const ScopedAttributes withPen(context, {.lineStyle = &pen});
  const DeviceCaps& caps = context.device->caps;
  // 96 pixels per inch give a spacing of 8.0 and 100 give about 8.33. Keeping the fraction until
  // each line is placed stops rounding errors from adding up across the shape.
  const auto spacingOf = [](int32_t dpi) {
    return int64_t{FixedDiv(dpi > 0 ? dpi : kFallbackDpi, kStandardLinesPerInch)};
  };
  const int64_t sx = spacingOf(caps.pixelsPerInchX), sy = spacingOf(caps.pixelsPerInchY);
  if (sx <= 0 || sy <= 0) return true;
  const int64_t y0 = FirstStandardPosition(d.top, sy), x0 = FirstStandardPosition(d.left, sx);
  const int64_t height = int64_t{d.bottom} - d.top;
  const bool empty = visible.left > visible.right || visible.top > visible.bottom;
  // The 16.16 positions whose whole pixel lies in [lo, hi].
  const auto pixels = [](int64_t lo, int64_t hi) {
    return std::pair{lo * kFixedUnit, hi * kFixedUnit + kFixedUnit - 1};
  };
  // Takes start and step in 16.16 but lo and hi in whole pixels, and passes whole pixels to the
  // callback. An empty visible part counts as success; too many lines or a stopped drawing gives
  // false.
  const auto run = [&](int64_t start, int64_t step, int64_t lo, int64_t hi, auto line) {
    if (empty) return true;
    const auto [from, to] = pixels(lo, hi);
    const StepRange steps = StepsWithin(start, step, from, to);
    if (steps.count() > kMaxHatchLinesPerSet) return false;
    for (int64_t k = steps.first; k <= steps.last; ++k)
      if (!line(Floor16(start + k * step))) return false;
    return true;
  };

  const uint16_t style = set.style;
  if (style == HS_HORIZONTAL || style == HS_CROSS) {
    const bool go = run(y0, sy, visible.top,
                        std::min<int64_t>(visible.bottom, int64_t{d.bottom} - 1), [&](int64_t y) {
                          return DrawLine(context, std::max<int64_t>(d.left, visible.left), y,
                                          std::min<int64_t>(d.right, visible.right), y);
                        });
    if (!go) return false;
  }
  if (style == HS_VERTICAL || style == HS_CROSS) {
    const bool go = run(x0, sx, visible.left,
                        std::min<int64_t>(visible.right, int64_t{d.right} - 1), [&](int64_t x) {
                          return DrawLine(context, x, std::max<int64_t>(d.top, visible.top), x,
                                          std::min<int64_t>(d.bottom, visible.bottom));
                        });
    if (!go) return false;
  }
  // A diagonal from (x, top) reaches the visible rows between these offsets along it.
  const int64_t along0 = std::max<int64_t>(0, int64_t{visible.top} - d.top);
  // For a shape from row 100 to 200 with rows 150 to 180 visible, the offsets run from 50 to 80.
  const int64_t along1 = std::min<int64_t>(height, int64_t{visible.bottom} - d.top);
  if ((style == HS_FDIAGONAL || style == HS_DIAGCROSS) && along0 <= along1) {
    // A diagonal leaning right can start up to the shape's height left of it and still cross it.
    // The remainder step rounds that distance up to whole vertical spacings: with x0 at 4, height
    // 100 and spacing 8, r is 4 and x becomes -100, 13 spacings before x0.
    int64_t x = x0 - height * kFixedUnit;
    const int64_t r = (height * kFixedUnit) % sy;
    if (r != 0) x += r - sy;
    // At offset t the line is in column at + t, so it can be visible only if at + along1 reaches
    // visible.left and at + along0 does not pass visible.right.
    const bool go = run(x, sx, visible.left - along1,
                        std::min<int64_t>(visible.right - along0, int64_t{d.right} - 1),
                        [&](int64_t at) {  // The part of the diagonal within the visible rectangle.
                          const int64_t t0 = std::max(along0, visible.left - at);
                          const int64_t t1 = std::min(along1, visible.right - at);
                          // Nothing of this diagonal shows, but the abort test is still consulted.
                          if (t0 > t1) return context.ContinueDrawing();
                          return DrawLine(context, at + t0, d.top + t0, at + t1, d.top + t1);
                        });
    if (!go) return false;
  }
  if ((style == HS_BDIAGONAL || style == HS_DIAGCROSS) && along0 <= along1) {
    // This family moves left as it descends, so starts run past the right edge by up to the
    // shape's height, and none are needed left of the shape.
    const bool go = run(x0, sx, visible.left + along0,
                        std::min<int64_t>(visible.right + along1, int64_t{d.right} + height - 1),
                        [&](int64_t at) {
                          const int64_t t0 = std::max(along0, at - visible.right);
                          const int64_t t1 = std::min(along1, at - visible.left);
                          if (t0 > t1) return context.ContinueDrawing();
                          return DrawLine(context, at - t0, d.top + t0, at - t1, d.top + t1);
                        });
    if (!go) return false;
  }
  return true;
}

bool CHatchFill::Render(CRenderContext& context, CElementList& list) const {
  if (lineSets.empty()) return true;
  const DefaultAttributes& defaults = Defaults();
  // Neutral attributes for the whole render, so that only the pens and background chosen below
  // leave marks.
  const ScopedAttributes plain(context, {.lineStyle = defaults.noLine,
                                         .lineEnds = defaults.noLineEnd,
                                         .fill = defaults.noFill,
                                         .effect = defaults.noEffect});

  // The hatch bounds, in hatch space.
  LongRect r = kEmptyLongRect;
  bool pageSpace = false;
  const bool objectSpace = flags & HF_OBJECT_SPACE;
  if (objectSpace && !context.boundsStack.empty() &&
      context.boundsStack.back().right >= context.boundsStack.back().left &&
      context.boundsStack.back().bottom >= context.boundsStack.back().top) {
    // The innermost recorded bounds are used as they stand, provided they are not inverted.
    r = context.boundsStack.back();
  } else {
    // Works on a copy, since the list itself is needed in device coordinates for the bounds and
    // the clip below.
    CElementList copy;
    CopyElementList(list, copy);
    // An envelope has no matrix to invert, so even an object-space fill is then laid out in page
    // space.
    if (objectSpace && context.transforms.stack.envelopeEntries == 0) {
      EnsureFullMatrix(context.transforms);
      TransformElementList(InvertMatrix(context.transforms.fullMatrix), copy);
    } else {
      TransformElementList(InvertMatrix(context.transforms.viewDeviceMatrix), copy);
      pageSpace = true;
    }
    ElementListBounds(r, copy);
  }

  const ScopedValue deviceCoords(context.renderFlags,
                                 uint16_t(context.renderFlags | RF_DEVICE_COORDS));
  LongRect d = kEmptyLongRect;
  ElementListBounds(d, list);
  // Without a clip the lines would spill over the shape's bounds, so nothing is drawn and the
  // render counts as done.
  if (!ClipToShape(context, list)) return true;
  const ScopeExit resetClip([&] { (void)context.ResetClip(); });

  // What of the device lines can reach, with a pixel to spare for pens and rounding.
  LongRect visible{1, 1, 0, 0};
  // With no overlap, visible keeps left above right, the mark both set renderers take as empty.
  // The saturating steps keep edges near the 32-bit limits from wrapping.
  if (LongRect shown; IntersectLongRect(d, context.GetDeviceClipRect(), shown))
    visible = {SaturateSub(shown.left, 2), SaturateSub(shown.top, 2), SaturateAdd(shown.right, 2),
               SaturateAdd(shown.bottom, 2)};

  const bool opaque = flags & HF_OPAQUE;
  const bool frontToBack = context.renderFlags & RF_FRONT_TO_BACK;
  const CSolidFill background(backColor, kFillRuleAlternate);
  // Fills the whole bounding rectangle and relies on the clip for the outline, then puts the empty
  // fill back for the lines.
  const auto paintBackground = [&] {
    (void)context.SetFill(false, &background);
    (void)context.DrawRectangle(d);
    (void)context.SetFill(false, defaults.noFill);
  };
  if (opaque && !frontToBack) paintBackground();

  // Page-space custom sets are drawn without the object transforms.
  std::optional<CTransformStack> savedStack;
  // The stale flags make the matrices be rebuilt, here without the object transforms and again
  // after the stack returns.
  if (pageSpace) {
    savedStack = std::move(context.transforms.stack);
    context.transforms.stack = {};
    context.transforms.staleFlags |= kStaleTransformBits;
  }
  const ScopeExit restoreStack([&] {
    if (!savedStack) return;
    context.transforms.stack = std::move(*savedStack);
    context.transforms.staleFlags |= kStaleTransformBits;
  });

  bool result = context.ContinueDrawing();
  // Sets are drawn in list order until one reports false. Styles above HS_CUSTOM draw nothing, nor
  // do standard sets when there is no device to supply a resolution.
  for (const HatchLineSet& set : lineSets) {
    if (!result) break;
    if (set.style == HS_CUSTOM)
      result = RenderCustomSet(context, set, r, visible);
    else if (set.style < HS_CUSTOM && context.device)
      result = RenderStandardSet(context, set, d, visible);
  }

  // When drawing front to back, what comes later lies beneath, so the background follows the
  // lines; it is painted even if they were stopped.
  if (opaque && frontToBack) paintBackground();
  return result;
}

}  // namespace crv
