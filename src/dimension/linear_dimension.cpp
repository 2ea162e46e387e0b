/*
 * Builds, draws, measures, converts and stores a dimension that spans two points along x, along y
 * or straight between them. Rebuild transforms the points and the label anchor by the context
 * matrix, puts the points in measuring order, finds the label's angle and position, and lays out
 * two extension lines, a dimension line and sometimes a second line. Drawing, bounds and
 * conversion then work from those cached lines, which are in transformed units, so they need an
 * up-to-date Rebuild first. The stored points stay untransformed, and it is they that are written
 * to the stream.
 */
#include "dimension/linear_dimension.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "geometry/trig.h"
#include "geometry/wide_math.h"
#include "model/attributes/symbol_line_end.h"
#include "model/bounds_measure.h"
#include "model/object_frame.h"
#include "model/object_geometry.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"
#include "paint/default_attributes.h"
#include "render/attributes/arrowhead.h"
#include "render/context/render_context.h"
#include "text/objects/measuring_guard.h"

namespace crv {
namespace {

constexpr uint16_t kVersion0100 = 0x0100;

// Exchanging x and y is its own inverse, so one function converts vertical geometry both into and
// out of the horizontal layout.
LongPoint Swapped(LongPoint p) { return {p.y, p.x}; }

// Which side of the measured span the label lies on along `direction`: -1 before the first
// point, 1 beyond the second, 0 between them.
int LabelSide(LongPoint p1, LongPoint p2, LongPoint anchor, double dx, double dy) {
  // The sign of a dot product tells the side, so the direction need not have unit length. With
  // points (0, 0) and (100, 0), direction (1, 0) and label (130, 20), the second product is 30 and
  // the answer 1. A label exactly level with an end gives 0 and counts as between. Doubles keep
  // the products from overflowing.
  if ((double(anchor.x) - p1.x) * dx + (double(anchor.y) - p1.y) * dy < 0) return -1;
  if ((double(anchor.x) - p2.x) * dx + (double(anchor.y) - p2.y) * dy > 0) return 1;
  return 0;
}

double SquaredDistance(LongPoint a, LongPoint b) {
  // Comparing distances needs no square root, and the subtraction is done in double because the
  // difference of two coordinates may not fit in 32 bits.
  const double dx = double(a.x) - b.x;
  const double dy = double(a.y) - b.y;
  return dx * dx + dy * dy;
}

void AddBounds(LongRect& bounds, const LongRect& more) {
  if (IsEmptyLongRect(more)) return;
  // The first real rectangle replaces the empty one, so the empty one's coordinates never stretch
  // the result.
  if (IsEmptyLongRect(bounds))
    bounds = more;
  else
    (void)UnionLongRect(bounds, more, bounds);
}

RefPtr<CDrawingObject> LineShape(const CLinePrimitive& line) {
  // The end points are copied into a new primitive, so later rebuilding of the dimension does not
  // move the converted object.
  return MakeRef<CPathShape>(MakeRef<CLinePrimitive>(line.GetStart(), line.GetEnd()));
}

}  // namespace

// The three permanent lines start as points at the origin and get their real ends in the first
// Rebuild, which is due because a new dimension is dirty. The second line is made later, when the
// layout calls for it.
CLinearDimension::CLinearDimension(DimensionKind subtype, const LinearDimensionSettings& settings)
    : CLabelledDimension(subtype, settings.anchor, settings.label, settings.orientation,
                         settings.angle, settings.placement, settings.verticalPlacement,
                         settings.labelShown),
      first_(settings.first),
      second_(settings.second),
      overshoot_(settings.overshoot),
      gap_(settings.gap),
      outsideLength_(settings.outsideLength),
      options_((settings.extensionLines ? kExtensionLines : 0) |
               (settings.arrowsOutside ? kArrowsOutside : 0)),
      ext1_(MakeRef<CLinePrimitive>(LongPoint{}, LongPoint{})),
      ext2_(MakeRef<CLinePrimitive>(LongPoint{}, LongPoint{})),
      line_(MakeRef<CLinePrimitive>(LongPoint{}, LongPoint{})) {}

void CLinearDimension::SetPoints(LongPoint first, LongPoint second) {
  // These are untransformed points, in either order; the transformed copies and the lines stay as
  // they were until the next Rebuild.
  first_ = first;
  second_ = second;
  InvalidateBounds();
}

void CLinearDimension::SetOptions(bool extensionLines, bool arrowsOutside) {
  options_ = (extensionLines ? kExtensionLines : 0) | (arrowsOutside ? kArrowsOutside : 0);
  InvalidateBounds();
}

// Geometry.

CLinearDimension::Layout CLinearDimension::LayoutOf(Points points) const {
  switch (subtype()) {
    case DimensionKind::Horizontal: return Layout::Horizontal;
    case DimensionKind::Vertical: return Layout::Vertical;
    default:
      // The choice rests on the points passed in, so an aligned dimension can change layout when
      // its transform turns it. Points that coincide pass the first test and are laid out
      // horizontally.
      if (points.p1.y == points.p2.y) return Layout::Horizontal;
      if (points.p1.x == points.p2.x) return Layout::Vertical;
      return Layout::Aligned;
  }
}

CLinearDimension::Points CLinearDimension::MeasuredPoints() const {
  // Clean geometry hands out the cached points. While dirty, they are worked out afresh from the
  // stored ones and ordered in a local copy, so asking for a measurement changes nothing.
  if (!dirty()) return {transformedFirst_, transformedSecond_};
  Points points{TransformPoint(first_, contextMatrix()), TransformPoint(second_, contextMatrix())};
  if (!InMeasuringOrder(subtype(), points.p1, points.p2)) std::swap(points.p1, points.p2);
  return points;
}

int32_t CLinearDimension::GetMeasuredLength() const {
  const auto [p1, p2] = MeasuredPoints();
  switch (subtype()) {
    // The difference is taken in 64 bits, and a span too long for the result is held at the limit.
    // From (10, 0) to (110, 40) a horizontal dimension measures 100, whereas an aligned one takes
    // the straight distance, about 108.
    case DimensionKind::Horizontal: return Saturate<int32_t>(std::llabs(int64_t{p2.x} - p1.x));
    case DimensionKind::Vertical: return Saturate<int32_t>(std::llabs(int64_t{p2.y} - p1.y));
    default: return DistanceBetween(p1, p2);
  }
}

LongPoint CLinearDimension::GetLabelAnchor(bool side) const {
  // The stored anchor is untransformed, so it must go through the same matrix as the points before
  // they are combined.
  return PlacedAnchor(side, MeasuredPoints(), TransformPoint(anchor(), contextMatrix()));
}

LongPoint CLinearDimension::PlacedAnchor(bool side, Points points, LongPoint anchor) const {
  // Copies, not bindings: clang 14 cannot capture a structured binding in a lambda.
  const LongPoint p1 = points.p1;
  const LongPoint p2 = points.p2;
  const Layout layout = LayoutOf(points);
  // Carries a point across to the dimension line, which passes through the anchor parallel to the
  // measured direction.
  const auto foot = [&](LongPoint p) {
    if (layout == Layout::Horizontal) return LongPoint{p.x, anchor.y};
    if (layout == Layout::Vertical) return LongPoint{anchor.x, p.y};
    return FootOnParallel(p, anchor, p1, p2);
  };
  // With points (0, 0) and (100, 0) and the anchor at (30, -20), the horizontal layout centres the
  // label at (50, -20): the anchor decides how far off the line lies, not where along it.
  if (placement() == kPlacementCentre) return foot({Midway(p1.x, p2.x), Midway(p1.y, p2.y)});
  if (placement() != kPlacementStart && placement() != kPlacementEnd) return anchor;
  // Start and end follow the reading direction. A turned-over label reads from the second point to
  // the first, so its start is at the second: start with `side` true gives false here.
  const bool atFirst = (placement() == kPlacementStart) != side;
  const LongPoint p = atFirst ? p1 : p2;
  // The aligned kind decides on its stored points whether it runs along an axis.
  if (subtype() == DimensionKind::Aligned) {
    if (first_.y == second_.y) return {p.x, anchor.y};
    if (first_.x == second_.x) return {anchor.x, p.y};
    return FootOnParallel(p, anchor, p1, p2);
  }
  return foot(p);
}

bool CLinearDimension::Rebuild() {
  const CMatrix& m = contextMatrix();
  Points points{TransformPoint(first_, m), TransformPoint(second_, m)};
  // The stored points are exchanged along with the transformed ones, so first_ keeps matching
  // transformedFirst_ and the extension lines keep matching their points. A rebuild can therefore
  // change what first() and second() hold, though not the span they describe.
  if (!InMeasuringOrder(subtype(), points.p1, points.p2)) {
    std::swap(first_, second_);
    std::swap(points.p1, points.p2);
  }
  transformedFirst_ = points.p1;
  transformedSecond_ = points.p2;
  const auto [p1, p2] = points;
  LongPoint anchor = TransformPoint(this->anchor(), m);
  // The label's angle, and whether it lies on the turned-over side.
  bool side = false;
  int32_t angle = 0;
  // Angles are in tenths of a degree: 1800 is half a turn. `side` is kept apart from the angle
  // because PlacedAnchor needs it to tell start from end.
  switch (LayoutOf(points)) {
    case Layout::Horizontal:
      side = anchor.y > p1.y;
      angle = side ? 1800 : 0;
      break;
    case Layout::Vertical:
      side = anchor.x <= p1.x;
      angle = side ? 900 : 2700;
      break;
    case Layout::Aligned: {
      angle = AngleOfVector(WrapSub(p2.x, p1.x), WrapSub(p2.y, p1.y), 1, 1);
      // The division is by a nonzero number, since points with equal x never reach the aligned
      // layout. For points (0, 0) and (100, 50) and the anchor (20, 40), the line passes y = 10 at
      // x = 20, so the label is on the turned-over side.
      const double slope = (double(p2.y) - p1.y) / (double(p2.x) - p1.x);
      side = anchor.y >= p1.y + slope * (double(anchor.x) - p1.x);
      // The half turn wraps within a full circle: 300 becomes 2100 and 2000 becomes 200. The
      // upright mode gets the unturned angle, yet `side` still counts for its placement.
      if (orientation() != kOrientationUpright && side) angle = (angle + 1800) % 3600;
      break;
    }
  }
  ApplyAngle(static_cast<int16_t>(angle));
  // The lines are built from the placed anchor, not the stored one, so placement has to be settled
  // before BuildLines decides whether the label lies outside the span.
  if (placement() != kPlacementFree) anchor = PlacedAnchor(side, points, anchor);
  setTransformedAnchor(anchor);
  BuildLines(points, anchor);
  // The base step comes last: once the dirty mark is gone, MeasuredPoints relies on the
  // transformed points set above.
  return CLabelledDimension::Rebuild();
}

void CLinearDimension::SetLine(RefPtr<CLinePrimitive>& line, LongPoint start, LongPoint end) {
  // A line that something else also holds is replaced, not moved, so the other holder's geometry
  // does not shift. A line held here alone is reused.
  if (!line || line->referenceCount() > 1)
    line = MakeRef<CLinePrimitive>(start, end);
  else {
    line->SetStart(start);
    line->SetEnd(end);
  }
}

void CLinearDimension::BuildLines(Points points, LongPoint anchor) {
  const auto [p1, p2] = points;
  int label = 0;
  switch (subtype()) {
    case DimensionKind::Horizontal: label = LabelSide(p1, p2, anchor, 1, 0); break;
    case DimensionKind::Vertical: label = LabelSide(p1, p2, anchor, 0, 1); break;
    default: label = LabelSide(p1, p2, anchor, double(p2.x) - p1.x, double(p2.y) - p1.y); break;
  }
  // The second line exists for a label outside the span, as its leader, or for outside arrows, as
  // their other half. Elsewhere a non-null pointer is taken as a line to draw, so it must be
  // dropped when neither applies.
  if (label == 0 && !arrowsOutside())
    secondLine_ = nullptr;
  else if (!secondLine_)
    secondLine_ = MakeRef<CLinePrimitive>(LongPoint{}, LongPoint{});
  switch (subtype()) {
    case DimensionKind::Horizontal: BuildAxisLines(points, anchor, label, false); break;
    case DimensionKind::Vertical:
      // The side was found on the real coordinates and stays valid after the exchange, because x
      // and y are exchanged in the points and the anchor alike.
      BuildAxisLines({Swapped(p1), Swapped(p2)}, Swapped(anchor), label, true);
      break;
    default: BuildAlignedLines(points, anchor, label); break;
  }
}

// Built as for a horizontal dimension; a vertical one comes in and goes out with x and y
// exchanged.
void CLinearDimension::BuildAxisLines(Points points, LongPoint a, int label, bool vertical) {
  const auto out = [vertical](LongPoint p) { return vertical ? Swapped(p) : p; };
  const auto extension = [&](RefPtr<CLinePrimitive>& line, LongPoint p) {
    // Below the dimension line the extension line runs up to it, otherwise down; on it, from
    // above to below.
    const bool below = p.y > a.y;
    // For a point at y = 0 and a dimension line at y = 40, a gap of 5 and an overshoot of 10 give
    // a line from y = 5 to y = 50. For a point at y = 80 it runs from 75 to 30. The sums saturate,
    // so extreme coordinates do not wrap to the far side.
    const int32_t start = below || p.y == a.y ? -gap_ : gap_;
    const int32_t end = below ? -overshoot_ : overshoot_;
    SetLine(line, out({p.x, SaturateAdd(p.y, start)}), out({p.x, SaturateAdd(a.y, end)}));
  };
  const auto [p1, p2] = points;
  extension(ext1_, p1);
  extension(ext2_, p2);
  const LongPoint end1{p1.x, a.y};
  const LongPoint end2{p2.x, a.y};
  if (!arrowsOutside()) {
    SetLine(line_, out(end1), out(end2));
    // The leader goes from the label to the end it lies beyond; the dimension line itself keeps
    // its full span.
    if (label != 0) SetLine(secondLine_, out(a), out(label < 0 ? end1 : end2));
    return;
  }
  // With ends at x = 0 and 100 and an outside length of 30, the lines run from -30 to 0 and from
  // 130 to 100. Where the label lies beyond an end, that line reaches to the label instead. Each
  // line finishes at the measured span, so a symbol at the line's end points inwards on both.
  const LongPoint far1 = label < 0 ? a : LongPoint{SaturateSub(p1.x, outsideLength_), a.y};
  const LongPoint far2 = label > 0 ? a : LongPoint{SaturateAdd(p2.x, outsideLength_), a.y};
  SetLine(line_, out(far1), out(end1));
  SetLine(secondLine_, out(far2), out(end2));
}

void CLinearDimension::BuildAlignedLines(Points points, LongPoint a, int label) {
  // Copies, not bindings: clang 14 cannot capture a structured binding in a lambda.
  const LongPoint p1 = points.p1;
  const LongPoint p2 = points.p2;
  // The axis cases are settled by plain coordinates; FootOnParallel is left for a truly slanted
  // span.
  const auto foot = [&](LongPoint p) {
    if (p1.x == p2.x) return LongPoint{a.x, p.y};
    if (p1.y == p2.y) return LongPoint{p.x, a.y};
    return FootOnParallel(p, a, p1, p2);
  };
  const LongPoint f1 = foot(p1);
  const LongPoint f2 = foot(p2);
  const auto extension = [&](RefPtr<CLinePrimitive>& line, LongPoint p, LongPoint f) {
    // The extension line continues past the foot in the direction from the point to the foot, and
    // its start is then moved off the point by the gap, so it follows whichever side the label is
    // on.
    const LongPoint e = MovePoint(f, WrapSub(f.x, p.x), WrapSub(f.y, p.y), overshoot_);
    SetLine(line, MoveTowards(p, e, gap_), e);
  };
  extension(ext1_, p1, f1);
  extension(ext2_, p2, f2);
  if (!arrowsOutside()) {
    SetLine(line_, f1, f2);
    // The leader joins the nearer foot; at equal distances it takes the first.
    if (label != 0)
      SetLine(secondLine_, a, SquaredDistance(a, f2) < SquaredDistance(a, f1) ? f2 : f1);
    return;
  }
  // As in the axis layout, each line runs inwards and finishes at its foot, while its far end lies
  // beyond the span or at a label on that side.
  const LongPoint far1 =
      label < 0 ? a : MovePoint(f1, WrapSub(f1.x, f2.x), WrapSub(f1.y, f2.y), outsideLength_);
  const LongPoint far2 =
      label > 0 ? a : MovePoint(f2, WrapSub(f2.x, f1.x), WrapSub(f2.y, f1.y), outsideLength_);
  SetLine(line_, far1, f1);
  SetLine(secondLine_, far2, f2);
}

// Line ends.

std::unique_ptr<CLineEnd> CLinearDimension::MakeOutsideLineEnd() const {
  // Outside lines need a symbol at their inner end alone, so the end symbol of the dimension's own
  // line ends is carried over with 0 for the start. An actual symbol takes precedence over a style
  // number, and an arrowhead passes its shape on as the style. Null tells the callers there is
  // nothing to carry over.
  const CLineEnd* own = realized().lineEnds.get();
  if (const auto* symbols = dynamic_cast<const CSymbolLineEnd*>(own)) {
    if (symbols->end.symbol) return std::make_unique<CSymbolLineEnd>(0, symbols->end.symbol.get());
    return std::make_unique<CSymbolLineEnd>(uint16_t{0}, symbols->end.style);
  }
  if (const auto* arrows = dynamic_cast<const CArrowHead*>(own))
    return std::make_unique<CSymbolLineEnd>(uint16_t{0}, arrows->end.shape);
  return nullptr;
}

bool CLinearDimension::DrawDimensionLine(CRenderContext& context, const CLinePrimitive& line,
                                         uint32_t state) const {
  int32_t startInset = 0;
  int32_t endInset = 0;
  if (context.lineStyle && context.lineStyle->kind == LS_GEOMETRIC && context.lineEnds &&
      LineEndInsets(context.lineStyle.get(), &context, startInset, endInset,
                    context.lineEnds.get())) {
    // The line stops where the arrowheads begin.
    LongPoint start = line.GetStart();
    // The insets are applied to local copies, so the cached line keeps its full length for bounds,
    // conversion and the next drawing.
    LongPoint end = line.GetEnd();
    ApplyLineEndInsets(start, end, startInset, endInset);
    return CLinePrimitive(start, end).AddToPath(context, state);
  }
  return line.AddToPath(context, state);
}

// Drawing and bounds.

bool CLinearDimension::DrawContent(CRenderContext& context, uint32_t state) {
  // The geometry is in world units already: the transform the draw-through pushed goes.
  const bool popped = context.PopTransform();
  // The guard puts a transform back on leaving, and only when one was popped, so the stack returns
  // to the depth the caller had.
  const ScopeExit push([&] {
    if (popped) (void)context.PushTransform(GetTransform());
  });
  bool drawn = true;
  if (extensionLines()) {
    const ScopedAttributes noEnds(context, {.lineEnds = Defaults().noLineEnd});
    // If the first extension line fails, the second is skipped, but the parts below are still
    // tried.
    drawn = ext1_->AddToPath(context, state) && ext2_->AddToPath(context, state);
  }
  if (arrowsOutside()) {
    const std::unique_ptr<CLineEnd> outside = MakeOutsideLineEnd();
    // The line end must be declared before the override that points to it, so that it is destroyed
    // after the override is undone.
    const ScopedAttributes ends(context,
                                {.lineEnds = outside ? outside.get() : Defaults().noLineEnd});
    // The call stands before `&& drawn` so that an earlier failure does not keep this line from
    // being drawn; the failure still shows in the result.
    drawn = DrawDimensionLine(context, *line_, state) && drawn;
    if (secondLine_) drawn = DrawDimensionLine(context, *secondLine_, state) && drawn;
  } else {
    drawn = DrawDimensionLine(context, *line_, state) && drawn;
    if (secondLine_) {
      // The leader to a label outside the extension lines carries no arrowheads.
      const ScopedAttributes noEnds(context, {.lineEnds = Defaults().noLineEnd});
      drawn = secondLine_->AddToPath(context, state) && drawn;
    }
  }
  if (label() && labelShown()) {
    // The pen set for the lines must not outline the label's characters.
    const ScopedAttributes noLine(context, {.lineStyle = Defaults().noLine});
    if (context.PushTransform(CObjectTransform{.matrix = LabelMatrix()})) {
      // The state carries the simplify value in its upper 16 bits and the draw flags in its lower
      // ones: 0x00020010 splits into 2 and 0x0010.
      drawn = label()->Draw(context, static_cast<uint16_t>(state >> 16),
                            static_cast<uint16_t>(state)) &&
              drawn;
      (void)context.PopTransform();
    }
  }
  return drawn;
}

void CLinearDimension::ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                                     uint32_t state) {
  // Set before anything can fail, so an early return leaves empty bounds rather than the caller's
  // old values.
  bounds = kEmptyLongRect;
  std::optional<ScopedMeasuringContext> fallback;
  if (!context) context = &fallback.emplace().context();
  // Bounds are in the parent's units: what the context has pushed does not count.
  const StrippedTransforms parents(*context, nullptr);
  if (!context->PushTransform(GetTransform())) return;
  {
    // With the parents' transforms already taken off, the combined matrix seen here is the
    // object's own, and the geometry is rebuilt for that one if it differs. This block must end
    // before the PopTransform below, since its end puts back the very transform that call removes.
    const StrippedTransforms own(*context, this);
    if (dirty()) (void)Rebuild();
    // Drawn bounds are the lines as the context renders them, wide pens and effects included;
    // the geometry is in world units already.
    const auto lineBounds = [&](const CLinePrimitive& line) {
      // Path bounds come from the bare geometry, so pen width plays no part in them.
      if (mode == BoundsMode::Path) return line.GetBounds(kIdentityMatrix);
      return MeasureDrawing(*context, CObjectTransform{},
                            [&] { (void)line.AddToPath(*context, state); });
    };
    {
      const ScopedAttributes noEnds(*context, {.lineEnds = Defaults().noLineEnd});
      if (extensionLines()) {
        AddBounds(bounds, lineBounds(*ext1_));
        AddBounds(bounds, lineBounds(*ext2_));
      }
      const std::unique_ptr<CLineEnd> outside = arrowsOutside() ? MakeOutsideLineEnd() : nullptr;
      std::optional<ScopedAttributes> outsideEnds;
      // Nested inside the override without line ends, and set after the extension lines are
      // measured, because those never carry arrowheads.
      if (outside) outsideEnds.emplace(*context, AttributeOverride{.lineEnds = outside.get()});
      if (secondLine_) AddBounds(bounds, lineBounds(*secondLine_));
      AddBounds(bounds, lineBounds(*line_));
    }
    if (label() && labelShown()) {
      const ScopedAttributes noLine(*context, {.lineStyle = Defaults().noLine});
      LongRect text = kEmptyLongRect;
      label()->ComputeBounds(context, text, mode, state);
      // The label is measured about its own origin and then moved and turned by the label matrix,
      // so a slanted label contributes the upright box round its four turned corners.
      if (!IsEmptyLongRect(text)) AddBounds(bounds, MapRectCorners(text, LabelMatrix()));
    }
  }
  (void)context->PopTransform();
}

// Plain objects.

RefPtr<CDrawingObject> CLinearDimension::ConvertToObjects() {
  // Conversion uses the context matrix last recorded, and may exchange the stored points through
  // Rebuild.
  if (dirty()) (void)Rebuild();
  const std::unique_ptr<CLineEnd> outsideEnds = arrowsOutside() ? MakeOutsideLineEnd() : nullptr;
  const auto* outsideSymbols = dynamic_cast<const CSymbolLineEnd*>(outsideEnds.get());
  const std::optional<AttributeRecord> outside =
      outsideSymbols ? StandardSymbolLineEndRecord(*outsideSymbols) : std::nullopt;
  // Points into the optional above, which has to outlive the calls to `shape`. Without a record,
  // the outside lines are converted with their line ends left unset.
  const AttributeRecord* outsideRecord = outside ? &*outside : nullptr;
  const auto shape = [&](const CLinePrimitive& line, const AttributeRecord* ends) {
    RefPtr<CDrawingObject> object = LineShape(line);
    object->SetLineStyle(GetLineStyle(), 0);
    object->SetFill(GetFill(), 0);
    object->SetEffect(GetEffect(), 0);
    if (ends) object->SetLineEnds(ends, 0);
    return object;
  };
  CObjectList list;
  if (extensionLines()) {
    list.AddTail(shape(*ext1_, nullptr));
    list.AddTail(shape(*ext2_, nullptr));
  }
  // With inside arrows the second line is a leader and gets no line ends; with outside arrows it
  // gets the same record as the main line.
  if (secondLine_) list.AddTail(shape(*secondLine_, arrowsOutside() ? outsideRecord : nullptr));
  list.AddTail(shape(*line_, arrowsOutside() ? outsideRecord : GetLineEnds()));
  if (label()) {
    // A text object of its own: a label is never stored outside its dimension.
    auto text = MakeRef<CTextObject>(static_cast<const CTextObject&>(*label()));
    text->SetTransform(CObjectTransform{.matrix = LabelMatrix()});
    text->SetEffect(GetEffect(), 0);
    list.AddTail(std::move(text));
  }
  return MakeRef<CGroupObject>(list);
}

// The stream.

FrameTags CLinearDimension::Tags() const {
  // The codes go up in steps of two from the horizontal one: subtype 1 adds 0, subtype 2 adds 2
  // and subtype 3 adds 4.
  const auto code =
      static_cast<uint16_t>(kCodeHorizontalDimension + 2 * (static_cast<int16_t>(subtype()) - 1));
  return {kTagObjectFrame, kTagGroup | code, kTagDimensionClose};
}

bool CLinearDimension::Read(CRiffStream& stream) {
  return ReadFrame(stream, *this, Tags(), [&](ItemTag tag) {
    if (tag == kTagLabelledDimension) return ReadLabelledGroup(stream);
    // An unknown item is skipped and counts as success, so the rest of the frame is still read.
    if (tag != kItemLinearDimension) return stream.SkipItem(tag), true;
    // The fields go into locals first, so an item that fails or is not filled leaves the
    // dimension's own values as they were.
    Points points{first_, second_};
    int32_t overshoot = 0;
    int32_t gap = 0;
    int32_t outside = 0;
    uint16_t extension = 0;
    uint16_t arrows = 0;
    bool filled = false;
    if (!ReadItemFieldsReporting(stream, filled, points.p1.x, points.p1.y, points.p2.x, points.p2.y,
                                 overshoot, gap, outside, extension, arrows))
      return false;
    if (!filled) return true;
    first_ = points.p1;
    second_ = points.p2;
    overshoot_ = overshoot;
    gap_ = gap;
    outsideLength_ = outside;
    // The low byte alone decides a flag: 0x0001 is on, 0x0100 is off.
    options_ = ((extension & 0xFF) ? kExtensionLines : 0) | ((arrows & 0xFF) ? kArrowsOutside : 0);
    // The cached lines and transformed points still belong to the old values, so they must not be
    // handed out before a rebuild.
    MarkDirty();
    return true;
  });
}

bool CLinearDimension::Write(CRiffStream& stream) {
  if (stream.version() == kVersion0100) {
    // Files of that version know no dimensions: they get the plain objects instead.
    const RefPtr<CDrawingObject> objects = ConvertToObjects();
    return objects && objects->Write(stream);
  }
  return WriteFrame(stream, *this, Tags(), [&] {
    // The labelled group is written before the item with the points; Read goes by tag and accepts
    // them in either order.
    return WriteLabelledGroup(stream) &&
           WriteItemFields(stream, kItemLinearDimension, first_.x, first_.y, second_.x, second_.y,
                           overshoot_, gap_, outsideLength_, uint16_t{extensionLines()},
                           uint16_t{arrowsOutside()});
  });
}

}  // namespace crv
