/*
 * Draws, reads and writes the symbols at the two ends of an open outline. Drawing takes the end
 * points and directions to world units, sets the transform stack aside, and builds for each end
 * one matrix from symbol units to world units out of the line width, the symbol's box and that
 * end's settings. A custom group is drawn under that matrix; a standard shape has its points
 * mapped by it. In a stream the settings item and the optional symbol groups are read tag by tag
 * up to the closing tag.
 */
#include "model/attributes/symbol_line_end.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numbers>
#include <span>
#include <utility>

#include "base/arithmetic.h"
#include "base/byte_stream.h"
#include "geometry/elements/ends.h"
#include "geometry/transforms/object_transform.h"
#include "geometry/trig.h"
#include "model/attributes/drawn_attributes.h"
#include "model/object_factory.h"
#include "model/objects/group.h"
#include "model/riff/riff_stream.h"
#include "paint/default_attributes.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

// Shapes are laid out pointing along +x. The arrowheads have their tip at the origin and their
// body at negative x, so the tip lands on the line's end; the other shapes are centred on the
// origin.
constexpr LongPoint kNotched[] = {{-200, -100}, {0, 0}, {-200, 100}, {-100, 0}};
constexpr LongPoint kTriangleHead[] = {{-200, -100}, {0, 0}, {-200, 100}};
constexpr LongPoint kSlash[] = {{-100, -100}, {100, 100}};
constexpr LongPoint kSquare[] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
constexpr LongPoint kDiameter[] = {{-100, 0}, {100, 0}};
constexpr LongPoint kTriangle[] = {{0, -100}, {100, 100}, {-100, 100}};
// Sizing uses this box for the arrowheads too: they run from -200 to 0 instead of -100 to 100, but
// the side is 200 either way.
constexpr LongRect kStandardBox = {-100, -100, 100, 100};
// The bar of styles 4 to 6 for a geometric line drawn with the line's own attributes.
constexpr int32_t kGeometricBarX = 50;
constexpr uint16_t kCapFlat = 1;
constexpr uint16_t kSolidFillRule = 1;
// The flag words that impose a line style and a fill on every child of a custom symbol.
constexpr uint16_t kImposeLineStyle = 0x0300;
constexpr uint16_t kImposeFill = 0x3000;
constexpr uint32_t kLineStyleCode = 192;
constexpr uint32_t kFillCode = 194;

// These styles share their outlines with 10, 12 and 14; only the fill chosen for them differs.
bool IsHollow(uint16_t style) { return style == 9 || style == 11 || style == 13; }
bool IsArrowStyle(uint16_t style) { return style >= 1 && style <= 6; }

// Angles above a half turn become negative ones: 2700 gives -900, which is -pi/2, while 1800 stays
// pi.
double Radians(AngleTenths tenths) {
  const int signedTenths = tenths > 1800 ? tenths - 3600 : tenths;
  return signedTenths * std::numbers::pi / 1800;
}

// Leaves the symbols out; IsEqual compares those separately.
bool SameWords(const SymbolEndSettings& a, const SymbolEndSettings& b) {
  return a.style == b.style && a.xScale == b.xScale && a.yScale == b.yScale &&
         a.xOffset == b.xOffset && a.yOffset == b.yOffset && a.rotation == b.rotation &&
         a.mirror == b.mirror && a.useLineAttributes == b.useLineAttributes;
}

// The field order is the stored layout and must stay the same as in WriteWords.
bool ReadWords(ByteStream& stream, SymbolEndSettings& e) {
  return stream.ReadFields(e.style, e.xScale, e.yScale, e.xOffset, e.yOffset, e.rotation, e.mirror,
                           e.useLineAttributes);
}

bool WriteWords(ByteStream& stream, const SymbolEndSettings& e) {
  return stream.WriteFields(e.style, e.xScale, e.yScale, e.xOffset, e.yOffset, e.rotation, e.mirror,
                            e.useLineAttributes);
}

// Reads the eighteen words into a copy, so that a damaged record changes nothing. A shorter
// item is skipped whole, a longer one's rest passed over.
bool ReadSettingsItem(CRiffStream& stream, CSymbolLineEnd& ends) {
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  if (*length < kSymbolEndsWordsSize) return stream.SkipBytes(*length);
  std::array<uint8_t, kSymbolEndsWordsSize> bytes{};
  if (!stream.Read(bytes.data(), bytes.size())) return false;
  ByteReader reader(bytes);
  // The copies carry each end's present symbol along, so a settings item that comes after a symbol
  // group does not drop the group when the copies are moved back.
  SymbolEndSettings start = ends.start;
  SymbolEndSettings end = ends.end;
  uint16_t nominalWidth = 0;
  int16_t sizeFactor = 0;
  if (!ReadWords(reader, start) || !ReadWords(reader, end) ||
      !reader.ReadFields(nominalWidth, sizeFactor))
    return false;
  if (*length > kSymbolEndsWordsSize && !stream.SkipBytes(*length - kSymbolEndsWordsSize))
    return false;
  // Reached only once the surplus bytes are skipped as well, so a failure there also leaves the
  // object as it was.
  ends.start = std::move(start);
  ends.end = std::move(end);
  ends.nominalWidth = nominalWidth;
  ends.sizeFactor = sizeFactor;
  return true;
}

// A group frame after `open`; anything but a group is released.
bool ReadSymbolGroup(CRiffStream& stream, RefPtr<CDrawingObject>& symbol) {
  // Held until the function returns, so the level spans the nested object read below.
  const NestingLevel level;
  if (!level.entered()) return false;
  const auto frame = stream.ReadTag();
  if (!frame || *frame != kTagObjectFrame) return false;
  RefPtr<CDrawingObject> object;
  if (!ReadDrawingObject(stream, object)) return false;
  // An object of another kind leaves the earlier symbol in place and still counts as success,
  // since its frame has been consumed and reading can go on.
  if (object && object->kind() == ObjectKind::Group) symbol = std::move(object);
  return true;
}

// A missing symbol writes no tags at all and counts as success.
bool WriteSymbolGroup(CRiffStream& stream, const RefPtr<CDrawingObject>& symbol, ItemTag open,
                      ItemTag close) {
  if (!symbol) return true;
  return stream.WriteFields(open) && symbol->Write(stream) && stream.WriteFields(close);
}

}  // namespace

CSymbolLineEnd::CSymbolLineEnd(uint16_t startStyle, uint16_t endStyle) : CSymbolLineEnd() {
  start.style = startStyle;
  end.style = endStyle;
}

// The end style stays 0, so without a symbol that end draws nothing.
CSymbolLineEnd::CSymbolLineEnd(uint16_t startStyle, CDrawingObject* endSymbol) : CSymbolLineEnd() {
  start.style = startStyle;
  end.symbol = CloneCentredOnOrigin(endSymbol);
}

CSymbolLineEnd::CSymbolLineEnd(const CSymbolLineEnd& other)
    : CLineEnd(other),
      start(other.start),
      end(other.end),
      nominalWidth(other.nominalWidth),
      sizeFactor(other.sizeFactor) {
  // The member copies above share the other object's symbols. They are replaced by clones because
  // drawing a custom symbol changes its attributes for a while, which must not show through in
  // another object.
  start.symbol = CloneOrNull(other.start.symbol);
  end.symbol = CloneOrNull(other.end.symbol);
}

// The symbol has to go, because drawing prefers a symbol to the style and the new style would have
// no effect.
void CSymbolLineEnd::SetStartStyle(uint16_t style) {
  start.style = style;
  start.symbol = nullptr;
}

void CSymbolLineEnd::SetEndStyle(uint16_t style) {
  end.style = style;
  end.symbol = nullptr;
}

// The style is kept, so dropping the symbol later with null brings the standard symbol back.
void CSymbolLineEnd::SetStartSymbol(CDrawingObject* symbol) {
  start.symbol = CloneCentredOnOrigin(symbol);
}
void CSymbolLineEnd::SetEndSymbol(CDrawingObject* symbol) {
  end.symbol = CloneCentredOnOrigin(symbol);
}

std::unique_ptr<CLineEnd> CSymbolLineEnd::Clone() const {
  return std::make_unique<CSymbolLineEnd>(*this);
}

bool CSymbolLineEnd::IsEqual(const CLineEnd& other) const {
  const auto* ends = dynamic_cast<const CSymbolLineEnd*>(&other);
  return ends && ends->kind == kind && SameWords(start, ends->start) && SameWords(end, ends->end) &&
         nominalWidth == ends->nominalWidth && sizeFactor == ends->sizeFactor &&
         SameGroupChildren(start.symbol, ends->start.symbol) &&
         SameGroupChildren(end.symbol, ends->end.symbol);
}

bool CSymbolLineEnd::Read(ByteStream& stream) {
  auto* riff = dynamic_cast<CRiffStream*>(&stream);
  // The argument's static type picks the CRiffStream overload, so this does not call itself.
  return riff && Read(*riff);
}

bool CSymbolLineEnd::Write(ByteStream& stream) const {
  auto* riff = dynamic_cast<CRiffStream*>(&stream);
  return riff && Write(*riff);
}

// Starts after the service id. Items may come in any order, a repeated one replaces the earlier,
// and unknown ones are skipped. A failure part way leaves the items already read in the object, so
// the caller should discard it, as CreateSymbolLineEnd does.
bool CSymbolLineEnd::Read(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    switch (*tag) {
      case kTagRegisteredAttributeEnd: return true;
      case kItemSymbolEnds:
        if (!ReadSettingsItem(stream, *this)) return false;
        break;
      case kTagStartSymbol:
        if (!ReadSymbolGroup(stream, start.symbol)) return false;
        break;
      case kTagEndSymbol:
        if (!ReadSymbolGroup(stream, end.symbol)) return false;
        break;
      case kTagStartSymbolEnd:
      case kTagEndSymbolEnd:
        // The close of a symbol group just read.
        break;
      default:
        if (!stream.SkipItem(*tag)) return false;
    }
  }
}

bool CSymbolLineEnd::Write(CRiffStream& stream) const {
  // Version 0x0100 files have no automatic size.
  const int16_t storedFactor =
      sizeFactor == kAutoSizeFactor && stream.version() == 0x0100 ? int16_t{4} : sizeFactor;
  // The opening tag and service id written here are not expected by Read, which begins at the
  // settings item. The replaced size factor goes to the stream only; the object keeps its own.
  return stream.WriteFields(kTagRegisteredAttribute, SVC_SYMBOL_LINE_END, kItemSymbolEnds,
                            kSymbolEndsWordsSize) &&
         WriteWords(stream, start) && WriteWords(stream, end) &&
         stream.WriteFields(nominalWidth, storedFactor) &&
         WriteSymbolGroup(stream, start.symbol, kTagStartSymbol, kTagStartSymbolEnd) &&
         WriteSymbolGroup(stream, end.symbol, kTagEndSymbol, kTagEndSymbolEnd) &&
         stream.WriteFields(kTagRegisteredAttributeEnd);
}

// The data begins at the settings item, as the record carries the service id in its own field, and
// includes the closing tag because Read ends its loop only there.
std::optional<AttributeRecord> StandardSymbolLineEndRecord(const CSymbolLineEnd& ends) {
  if (ends.start.symbol || ends.end.symbol) return std::nullopt;
  ByteWriter writer;
  if (!writer.WriteFields(kItemSymbolEnds, kSymbolEndsWordsSize) ||
      !WriteWords(writer, ends.start) || !WriteWords(writer, ends.end) ||
      !writer.WriteFields(ends.nominalWidth, ends.sizeFactor, kTagRegisteredAttributeEnd))
    return std::nullopt;
  return AttributeRecord{.service = SVC_SYMBOL_LINE_END, .data = writer.bytes()};
}

// A pen's width is the nominal width divided by the size factor, which SymbolMatrix multiplies
// back: 3175 / 4 = 793.75, and 793.75 * 4 = 3175. A pen's symbols are therefore 3175 units in size
// whatever nonzero factor is set, other than the automatic one.
double LineWidthForEnds(const CSymbolLineEnd& ends, const CLineStyle* lineStyle,
                        CRenderContext* context) {
  if (!lineStyle) return 0.0;
  if (lineStyle->kind == LS_GEOMETRIC) {
    const LineDescription line = lineStyle->Describe();
    LongPoint width[] = {{line.widthX, line.widthY}};
    if ((line.flags & kLineWidthFollowsTransforms) && context) {
      // A turn or mirroring in the stack can make the mapped components negative, hence the
      // absolute values. They are taken in 64 bits because the lowest 32-bit value has no positive
      // counterpart.
      MapVectorsToWorld(width, context->transforms);
      width[0] = {Saturate<int32_t>(std::abs(int64_t{width[0].x})),
                  Saturate<int32_t>(std::abs(int64_t{width[0].y}))};
    }
    return double(LineEndPenWidth(width[0], line.angle));
  }
  // A zero size factor would divide by zero: such a line counts as having no width.
  if (lineStyle->kind == LS_PEN && ends.sizeFactor != kAutoSizeFactor && ends.sizeFactor != 0)
    return double(ends.nominalWidth) / ends.sizeFactor;
  // Pens with automatic size end here as well; with no width, their symbols get just
  // kAutoSizeExtra, 2381 units.
  return 0.0;
}

namespace {

// The direction `angle` leaves the line at, as one Frac14 unit vector.
LongPoint Direction(AngleTenths angle) { return {FixCos(angle), FixNegSin(angle)}; }

// The ends in world units: each point and one a unit vector back along its direction go
// through the transform stack, and the directions are found again from them.
LineEndGeometry EndsInWorld(CRenderContext& context, const LineEndGeometry& ends) {
  const LongPoint startDirection = Direction(ends.startAngle);
  const LongPoint endDirection = Direction(ends.endAngle);
  // Ordered as a polyline: the start, a point inside it, a point inside the end, the end. The
  // inner points lie 16384 units in, which is 1.0 in Frac14, long enough for the direction to
  // survive rounding.
  LongPoint points[] = {
      ends.startPoint,
      {ends.startPoint.x - startDirection.x, ends.startPoint.y - startDirection.y},
      {ends.endPoint.x - endDirection.x, ends.endPoint.y - endDirection.y},
      ends.endPoint,
  };
  MapPointsToWorld(points, context.transforms);
  // Angles are found again instead of being adjusted, because uneven scaling, skew or mirroring
  // changes a direction in ways that depend on the direction itself.
  return GetPolylineEnds(points);
}

// Picks the fill in order of precedence: hollow styles get none, ends that ignore the line get
// black, and the rest follow the line. The answer is null when the chosen default is null, which
// DrawStandardSymbol covers with the black fill.
std::unique_ptr<CFill> StandardSymbolFill(const SymbolEndSettings& e, const CLineStyle* lineStyle) {
  const DefaultAttributes& defaults = Defaults();
  const auto cloneOf = [](const CFill* fill) { return fill ? fill->Clone() : nullptr; };
  if (IsHollow(e.style)) return cloneOf(defaults.noFill);
  if (!e.useLineAttributes) return cloneOf(defaults.blackFill);
  if (!lineStyle) return cloneOf(defaults.noFill);
  switch (lineStyle->kind) {
    case LS_PEN: return std::make_unique<CSolidFill>(lineStyle->GetColor(), kSolidFillRule);
    case LS_GEOMETRIC: {
      // A wide line is painted with a fill, so its symbols take that fill, not merely a colour.
      const CFill* own = lineStyle->Describe().fill;
      return cloneOf(own ? own : defaults.blackFill);
    }
    default: return cloneOf(defaults.noFill);
  }
}

// One outline of a standard symbol, taken to world units by `m` and drawn with the stack as it
// is, so that the outline keeps the line's width.
bool DrawOutline(CRenderContext& context, std::span<const LongPoint> points, bool closed,
                 const CMatrix& m) {
  // Room for four points, the most a standard outline has; a longer outline would need a larger
  // array. The copy is needed because the shape tables are constant.
  std::array<LongPoint, 4> world{};
  std::ranges::copy(points, world.begin());
  const std::span<LongPoint> used(world.data(), points.size());
  TransformPoints(used, m);
  return context.DrawPolyline(used, closed);
}

// `barX` places the bar of styles 4 to 6 in symbol units. The head is drawn first, and the bar is
// left out if the head fails. A style outside 1 to 14 draws nothing and counts as success.
bool DrawStandardShape(CRenderContext& context, uint16_t style, int32_t barX, const CMatrix& m) {
  const LongPoint bar[] = {{barX, -100}, {barX, 100}};
  const auto line = [&](std::span<const LongPoint> points, bool closed) {
    return DrawOutline(context, points, closed, m);
  };
  switch (style) {
    case 1: return line(kNotched, true);
    case 2: return line(kTriangleHead, true);
    case 3: return line(kTriangleHead, false);
    case 4: return line(kNotched, true) && line(bar, false);
    case 5: return line(kTriangleHead, true) && line(bar, false);
    case 6: return line(kTriangleHead, false) && line(bar, false);
    case 7: {
      const LongPoint plainBar[] = {{0, -100}, {0, 100}};
      return line(plainBar, false);
    }
    case 8: return line(kSlash, false);
    case 9:
    case 10: return line(kSquare, true);
    case 11:
    case 12: {
      // Only the two ends of a horizontal diameter are mapped, so the result is a circle even when
      // the scales differ. Both points have y 0, so `yScale` does not change its size.
      LongPoint diameter[] = {kDiameter[0], kDiameter[1]};
      TransformPoints(diameter, m);
      return context.DrawCircleOnDiameter(diameter[0], diameter[1]);
    }
    case 13:
    case 14: return line(kTriangle, true);
    default: return true;
  }
}

// The line's own style without its dash pattern, so that outlines of symbols are whole.
std::unique_ptr<CLineStyle> SolidCopy(const CLineStyle& lineStyle) {
  // Works on a clone, so the caller's style keeps its dashes.
  std::unique_ptr<CLineStyle> copy = lineStyle.Clone();
  if (auto* pen = dynamic_cast<CDashedLineStyle*>(copy.get())) pen->dashStyle = 0;
  if (auto* geometric = dynamic_cast<CGeometricLineStyle*>(copy.get())) geometric->dashStyle = 0;
  return copy;
}

void DrawStandardSymbol(CRenderContext& context, const SymbolEndSettings& e,
                        const CLineStyle* lineStyle, const CMatrix& m) {
  const DefaultAttributes& defaults = Defaults();
  const bool useLine = e.useLineAttributes != 0;
  const std::unique_ptr<CLineStyle> solid = useLine && lineStyle ? SolidCopy(*lineStyle) : nullptr;
  // The default pen serves both ends that ignore the line's attributes and calls without a line
  // style.
  const CLineStyle* pen = solid ? solid.get() : defaults.blackPen;
  const std::unique_ptr<CFill> fill = StandardSymbolFill(e, lineStyle);
  // False when the line's attributes are ignored, even on a geometric line. Otherwise the bar
  // moves to x 50: with size factor 4 and width 1000 the scale is 4000 / 200 = 20, so the bar lies
  // 50 * 20 = 1000 units, one line width, ahead of the head's tip.
  const bool geometric = useLine && lineStyle && lineStyle->kind == LS_GEOMETRIC;
  // Declared after `solid` and `fill`, so that it ends before the attributes it refers to are
  // freed.
  const ScopedAttributes symbol(context, {.lineStyle = pen,
                                          .lineEnds = defaults.noLineEnd,
                                          .fill = fill ? fill.get() : defaults.blackFill});
  (void)DrawStandardShape(context, e.style, geometric ? kGeometricBarX : 0, m);
}

// Changes the shared symbol itself for the length of the draw: the line's attributes are imposed
// on the group, it is drawn, and the saved set is put back.
void DrawCustomSymbol(CRenderContext& context, const SymbolEndSettings& e,
                      const CLineStyle* lineStyle, const CMatrix& m) {
  CDrawingObject& symbol = *e.symbol;
  const AttributeSet previous = symbol.attributes();
  if (e.useLineAttributes && lineStyle) {
    const auto style = AttributeRecordOf(lineStyle, kLineStyleCode);
    // Takes the line's colour alone, even for a geometric line with a fill of its own; standard
    // symbols use that fill instead.
    const CSolidFill lineColour(lineStyle->GetColor(), kSolidFillRule);
    const auto fill = AttributeRecordOf<CFill>(&lineColour, kFillCode);
    if (style) symbol.SetLineStyle(&*style, kImposeLineStyle);
    if (fill) symbol.SetFill(&*fill, kImposeFill);
  }
  CObjectTransform transform;
  transform.matrix = m;
  // The pop belongs to a successful push only; after a failed one it would take off a transform
  // that is not ours.
  if (context.PushTransform(transform)) {
    (void)symbol.Draw(context, 0, 0);
    (void)context.PopTransform();
  }
  symbol.SetAttributes(previous);
}

// The symbol's box for sizing; a custom symbol's sides are at least 1.
LongRect SymbolBox(CRenderContext& context, const SymbolEndSettings& e) {
  if (!e.symbol) return kStandardBox;
  // Measuring draws through the same context, so the bounds gathered so far are kept aside.
  const LongRect savedBounds = context.bounds;
  LongRect box = e.symbol->GetDrawnBounds(&context);
  context.bounds = savedBounds;
  // SymbolMatrix divides by both sides. A symbol 0 wide and 500 high counts as 1 by 500, and with
  // size 4000 its height decides the scale: 4000 / 500 = 8.
  if (box.right == box.left) box.right = box.left + 1;
  if (box.bottom == box.top) box.bottom = box.top + 1;
  return box;
}

// Symbol units to world units for one end.
CMatrix SymbolMatrix(const CSymbolLineEnd& ends, const SymbolEndSettings& e, const LongRect& box,
                     LongPoint point, AngleTenths angle, double w, const CLineStyle* lineStyle) {
  const double boxWidth = double(box.right) - box.left;
  const double boxHeight = double(box.bottom) - box.top;
  const double size =
      ends.sizeFactor == kAutoSizeFactor ? 2 * w + kAutoSizeExtra : w * ends.sizeFactor;
  // The smaller ratio fits the whole box in a square of side `size` and keeps its proportions.
  // With width 1000 and factor 4, size is 4000: a 200 by 200 box gets scale 20, a 400 by 200 box
  // gets 10.
  const double s = std::min(size / boxWidth, size / boxHeight);
  // Added to x before the turn, so it moves a standard symbol outward, the way the arrowheads
  // point. With width 1000 an arrowhead moves 1000, plus 500 if the cap is not flat; other
  // standard symbols move only for the cap.
  double pullBack = 0;
  if (!e.symbol && lineStyle && lineStyle->kind == LS_GEOMETRIC) {
    if (IsArrowStyle(e.style)) pullBack = w;
    if ((lineStyle->Describe().flags & kLineCapMask) != kCapFlat) pullBack += w / 2;
  }
  CMatrix m = kIdentityMatrix;
  m.a = (e.mirror & kSymbolMirrorAlong) ? -1 : 1;
  m.d = (e.mirror & kSymbolMirrorAcross) ? -1 : 1;
  const double sx = s * e.xScale / 100;
  const double sy = s * e.yScale / 100;
  ScaleAbout({0.0, 0.0}, sx, sy, m);
  // Offsets are percentages of the scaled box: with side 200, scale 20 and offset 50, the shift is
  // 2000, half of the 4000 drawn. They go in before the rotations, so x runs along the line and y
  // across it.
  m.tx += boxWidth * e.xOffset * sx * 0.01 + point.x + pullBack;
  m.ty += boxHeight * e.yOffset * sy * 0.01 + point.y;
  const DoublePoint about{double(point.x), double(point.y)};
  // Both turns are about the line's end point, not the symbol's centre, so an offset symbol swings
  // round the end.
  RotateAbout(about, Radians(angle), m);
  RotateAbout(about, Radians(e.rotation), m);
  return m;
}

}  // namespace

// The order matters: the pen width and the ends are worked out while the transform stack is still
// in place, and the symbols are drawn after it is set aside.
bool CSymbolLineEnd::Draw(CRenderContext& context, const LineEndGeometry& ends,
                          const CLineStyle* lineStyle) const {
  const NoProgressScope noProgress;
  const DefaultAttributes& defaults = Defaults();
  // Without line ends here, open outlines drawn for a symbol would call for symbols at their own
  // ends.
  const ScopedAttributes plain(context,
                               {.lineStyle = defaults.noLine ? defaults.noLine : defaults.blackPen,
                                .lineEnds = defaults.noLineEnd,
                                .fill = defaults.noFill ? defaults.noFill : defaults.blackFill,
                                .effect = defaults.noEffect});
  // A pen whose width follows the transforms gets its width in world units, for symbols drawn
  // with the stack set aside. The copy's width follows nothing more: mapped again, by the sizes
  // below or by the outlines drawn with it, it would count the transforms twice.
  const std::unique_ptr<CGeometricLineStyle> worldPen =
      WorldWidthPen(lineStyle, context.transforms);
  // `worldPen` owns the copy and has to live as long as `lineStyle` is used below.
  if (worldPen) lineStyle = worldPen.get();
  const double w = LineWidthForEnds(*this, lineStyle, &context);
  if (ends.startAngle == -1) return true;
  const LineEndGeometry world = EndsInWorld(context, ends);
  const WorldUnitsScope worldUnits(context);
  const auto drawEnd = [&](const SymbolEndSettings& e, LongPoint point, AngleTenths angle) {
    // The angle is tested again because EndsInWorld finds it afresh from the mapped points. A
    // symbol is drawn even when the style is 0.
    if ((!e.symbol && e.style == 0) || world.startAngle == -1) return;
    const CMatrix m = SymbolMatrix(*this, e, SymbolBox(context, e), point, angle, w, lineStyle);
    if (e.symbol)
      DrawCustomSymbol(context, e, lineStyle, m);
    else
      DrawStandardSymbol(context, e, lineStyle, m);
  };
  drawEnd(start, world.startPoint, world.startAngle);
  drawEnd(end, world.endPoint, world.endAngle);
  return true;
}

// Both insets are zeroed before any early return, so the caller can use them whatever the answer.
// Only arrow styles that take the line's attributes have an inset.
bool LineEndInsets(const CLineStyle* lineStyle, CRenderContext* context, int32_t& startInset,
                   int32_t& endInset, const CLineEnd* lineEnds) {
  startInset = 0;
  endInset = 0;
  const auto* ends = dynamic_cast<const CSymbolLineEnd*>(lineEnds);
  if (!ends || !lineStyle || lineStyle->kind != LS_GEOMETRIC) return false;
  const double w = LineWidthForEnds(*ends, lineStyle, context);
  const uint16_t join = (lineStyle->Describe().flags & kLineJoinMask) >> kLineJoinShift;
  const auto inset = [&](const SymbolEndSettings& e) -> int32_t {
    if (e.symbol || !IsArrowStyle(e.style) || !e.useLineAttributes) return 0;
    switch (join) {
      case 2: {
        // The arrowheads are 200 long and 100 to each side, hence the 2 to 1 slope between the
        // scales. At 100 percent each, the sine is 100 / sqrt(200² + 100²), about 0.447, doubled
        // to 0.894, so a width of 1000 gives an inset of about 1118.
        const AngleTenths a = AngleOfVector(2 * int32_t{e.xScale}, e.yScale, 1, 1);
        const double sine = FixNegSin(a) * 2 / 16384.0;
        // A flat arrowhead has no mitre to reach back with.
        return sine == 0 ? 0 : Saturate<int32_t>(w / sine);
      }
      // The other joins need no angle: a width of 1000 gives 500 here and 250 for join 1.
      case 0: return Saturate<int32_t>(w * 0.5);
      case 1: return Saturate<int32_t>(w * 0.25);
      default: return 0;
    }
  };
  startInset = inset(ends->start);
  endInset = inset(ends->end);
  return startInset != 0 || endInset != 0;
}

// Moves each point towards the other by its inset: (0, 0) and (1000, 0) with insets 300 and 200
// become (300, 0) and (800, 0).
void ApplyLineEndInsets(LongPoint& first, LongPoint& second, int32_t firstInset,
                        int32_t secondInset) {
  const auto moveTowards = [](LongPoint& from, const LongPoint& to, int32_t inset) {
    // The 32-bit differences and moves wrap, as the stored coordinates always did.
    const AngleTenths a = AngleOfVector(WrapSub(to.x, from.x), WrapSub(to.y, from.y), 1, 1);
    // Cosine and sine are Frac14, so the product is divided by 16384; it is formed in 64 bits
    // because a large inset would overflow 32.
    from.x = WrapAdd(from.x, Wrap<int32_t>(int64_t{FixCos(a)} * inset / 16384));
    from.y = WrapAdd(from.y, Wrap<int32_t>(int64_t{FixNegSin(a)} * inset / 16384));
  };
  moveTowards(first, second, firstInset);
  // Aims at the first point where it now stands, after its own move.
  moveTowards(second, first, secondInset);
}

// A failed read drops the partly filled object.
std::unique_ptr<CLineEnd> CreateSymbolLineEnd(CRiffStream& stream) {
  auto ends = std::make_unique<CSymbolLineEnd>();
  if (!ends->Read(stream)) return nullptr;
  return ends;
}

}  // namespace crv
