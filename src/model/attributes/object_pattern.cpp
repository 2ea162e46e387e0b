/*
 * Fills a figure with repeated copies of a drawing object, and stores, compares and previews that
 * fill. Render clips to the figure, lays the back colour, measures the tile and fixes a Layout;
 * TileLines then walks rows or columns through it, and TilePlacer draws each copy under a matrix
 * of its own. The tile has to be centred on the origin, which SetObject sees to, because a tile is
 * placed by moving the origin to the wanted centre. ReadWords and Write share one field order and
 * have to change together.
 */
#include "model/attributes/object_pattern.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <optional>
#include <utility>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "geometry/point_kernels.h"
#include "geometry/transforms/object_transform.h"
#include "model/attribute_block.h"
#include "model/attribute_item.h"
#include "model/attributes/drawn_attributes.h"
#include "model/object_factory.h"
#include "model/object_geometry.h"
#include "model/riff/riff_stream.h"
#include "paint/default_attributes.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "render/attributes/shape_clip.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

// Bits of the stored flag word.
constexpr uint16_t kStoredBackColorOn = 0x0001;
// Stored in the opposite sense to useBoundsStack: a word of 0 turns the bounds stack on, a word of
// 3 turns it off and the back colour on.
constexpr uint16_t kStoredNoBoundsStack = 0x0002;

// The attribute flags a recoloured tile takes its fill and its outline with.
constexpr uint16_t kImposeFill = 0x1000;
constexpr uint16_t kImposeLineStyle = 0x0100;

// A rectangle of no width or height still passes; one with its sides exchanged does not.
bool IsFilledRect(const LongRect& r) { return r.right >= r.left && r.bottom >= r.top; }

// The tile's drawn bounds, with a side of no length laid out as kEmptyTileSide.
LongRect TileBox(CDrawingObject& tile, CRenderContext& context) {
  // Measuring with the context may alter its bounds, so they are put back and the caller's drawing
  // is not affected.
  const LongRect savedBounds = context.bounds;
  LongRect box = tile.GetDrawnBounds(&context);
  context.bounds = savedBounds;
  // Without a length here TileLines would take the tile for one of no size and place nothing.
  if (box.right == box.left) box.right = SaturateAdd(box.left, kEmptyTileSide);
  if (box.bottom == box.top) box.bottom = SaturateAdd(box.top, kEmptyTileSide);
  return box;
}

// Angles above half a turn become negative ones: 2700 tenths of a degree gives -900, which is
// minus a quarter turn.
double Radians(AngleTenths angle) {
  const int32_t tenths = angle > 1800 ? int32_t{angle} - 3600 : angle;
  return tenths * std::numbers::pi / 1800;
}

DoublePoint CentreOf(const LongRect& r) {
  return {(double(r.left) + r.right) / 2, (double(r.top) + r.bottom) / 2};
}

// The box of the corners of `r` turned about `centre`.
LongRect TurnedBox(const LongRect& r, double radians, const DoublePoint& centre) {
  // All four corners are needed, as a turn can make each of them the outermost. A box of 200 by
  // 100 turned by 90 degrees about its centre becomes one of 100 by 200.
  CMatrix m = kIdentityMatrix;
  RotateAbout(centre, radians, m);
  std::array<LongPoint, 4> corners{
      {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
  TransformPoints(corners, m);
  return PointsBounds(corners);
}

// `value` percent of `whole`, the product in 64 bits and cut back to 32 as stored values were.
int32_t PercentOf(int32_t whole, int64_t percent) {
  // The division cuts towards zero, so 25 percent of 7 is 1 and -25 percent of 7 is -1.
  return Wrap<int32_t>(int64_t{whole} * percent / 100);
}

// The tiling as the pattern and the render's frame fix it.
struct Layout {
  LongRect area;       // where tiles go, after any turn of the frame
  LongRect visible;    // the clip, in the same frame
  DoublePoint centre;  // of the area before tiles were skipped
  int32_t width = 0;   // of a tile, after its turn and scale
  int32_t height = 0;
  bool stackEmpty = true;
};

// Builds the matrix of each tile, draws it, and keeps the count and the outcome for the whole
// render.
class TilePlacer {
 public:
  TilePlacer(const CObjectPattern& pattern, CRenderContext& context, CDrawingObject& tile)
      : pattern_(pattern), context_(context), tile_(tile) {
    // Mirroring across x negates the x coordinate and across y the y coordinate; with both bits
    // set the tile is turned by half a turn.
    mirror_.a = (pattern.mirrorAxes & kMirrorAcrossX) ? -1 : 1;
    mirror_.d = (pattern.mirrorAxes & kMirrorAcrossY) ? -1 : 1;
  }

  // Places one tile centred on `p`; false when the tile's drawing failed or too many tiles were
  // placed. A tile counts with the objects it stands for, so that a tile of many shared ones
  // cannot multiply them past the bound of a drawing.
  bool Place(DoublePoint p, bool mirrored, DoublePoint turnAbout) {
    // The count is raised before drawing, so the tile that would pass the bound is not drawn. A
    // tile with an expanse of 10 uses up the bound ten times as fast as one with an expanse of 1.
    placed_ += static_cast<int64_t>(tile_.expanse());
    if (placed_ > kMaxPatternTiles) return result_ = false;
    CMatrix m = kIdentityMatrix;
    // The steps are applied in this order: move, scale, mirror, turn. The tile's centre goes from
    // the origin to p first, so that the scale about p leaves it there.
    TranslateMatrixD(m, p.x, p.y);
    if (pattern_.xScale != 100 || pattern_.yScale != 100)
      ScaleAbout(p, pattern_.xScale * 0.01, pattern_.yScale * 0.01, m);
    if (mirrored) {
      // q is where the tile's centre has landed. Moving it to the origin and back makes the mirror
      // act about the centre; mirroring straight away would throw the tile to the other side of
      // the origin.
      const DoublePoint q = TransformDoublePoint({0, 0}, m);
      TranslateMatrixD(m, -q.x, -q.y);
      ConcatMatrix(m, mirror_);
      TranslateMatrixD(m, q.x, q.y);
    }
    // The turn comes last, so it acts on the tile as already mirrored. About p it turns the tile
    // in place; about the layout's centre it also carries the tile round to its position in the
    // turned pattern.
    if (pattern_.angle != 0) RotateAbout(turnAbout, Radians(pattern_.angle), m);
    CObjectTransform transform;
    transform.matrix = m;
    if (!context_.PushTransform(transform)) return result_ = false;
    // The result is kept until the transform is popped, so a failed drawing leaves the stack
    // balanced too.
    result_ = tile_.Draw(context_, 0, 0);
    (void)context_.PopTransform();
    return result_;
  }

  bool result() const { return result_; }

 private:
  const CObjectPattern& pattern_;
  CRenderContext& context_;
  CDrawingObject& tile_;
  CMatrix mirror_ = kIdentityMatrix;
  int64_t placed_ = 0;
  // Starts as true, so a pattern that places no tile counts as drawn.
  bool result_ = true;
};

// Rows (outer axis y) or columns (outer axis x): the one scheme with the axes exchanged.
bool TileLines(const CObjectPattern& pattern, const Layout& layout, TilePlacer& placer) {
  const bool rows = pattern.tileMode == kTileRows;
  const auto lo = [](const LongRect& r, bool x) { return x ? r.left : r.top; };
  const auto hi = [](const LongRect& r, bool x) { return x ? r.right : r.bottom; };
  // Inner axis: x for rows; outer axis: y for rows.
  const bool innerX = rows;
  // From here on, inner runs along a line of tiles and outer from line to line. For columns, width
  // and height change roles, and so do the x and y settings.
  const int32_t innerSize = rows ? layout.width : layout.height;
  const int32_t outerSize = rows ? layout.height : layout.width;
  const int16_t innerSpacing = rows ? pattern.xSpacing : pattern.ySpacing;
  const int16_t outerSpacing = rows ? pattern.ySpacing : pattern.xSpacing;
  const int32_t innerStep = PercentOf(innerSize, 100 + int32_t{innerSpacing});
  const int32_t outerStep = PercentOf(outerSize, 100 + int32_t{outerSpacing});
  const int32_t innerAdvance =
      Wrap<int32_t>(int64_t{innerSize} + PercentOf(innerSize, innerSpacing));
  const int32_t outerAdvance =
      Wrap<int32_t>(int64_t{outerSize} + PercentOf(outerSize, outerSpacing));
  // A tile of no size or a spacing of -100% or less would never leave its place.
  if (innerSize <= 0 || outerSize <= 0 || innerAdvance <= 0 || outerAdvance <= 0) return true;

  // Positions are kept in 64 bits, so that the loops can step past an end near the 32-bit limit
  // and still stop.
  int64_t innerLo = lo(layout.area, innerX), innerHi = hi(layout.area, innerX);
  int64_t outerLo = lo(layout.area, !innerX), outerHi = hi(layout.area, !innerX);
  int64_t s = 0;
  bool mirrorState = pattern.mirrorMode == kMirrorEveryTile;
  // The clip is used only when the transform stack is empty; otherwise the whole area is walked.
  if (layout.stackEmpty) {
    // Lines and tiles wholly before the clip are skipped.
    const auto skipped = [](int64_t visibleLo, int64_t areaLo, int32_t step) -> int64_t {
      // Rounds down, so the tile that reaches into the clip is kept. With an area from 0, a clip
      // from 1050 and a step of 200, five are skipped and the walk begins at 1000.
      if (step == 0 || visibleLo <= areaLo) return 0;
      return int16_t((visibleLo - areaLo) / step);
    };
    const int64_t outerSkip = skipped(lo(layout.visible, !innerX), outerLo, outerStep);
    const int64_t innerSkip = skipped(lo(layout.visible, innerX), innerLo, innerStep);
    if (outerSkip > 0) {
      outerLo += outerSkip * outerStep;
      // Gives the shift that the loop would have reached after the skipped lines. For tiles of
      // 200, a shift of 50 and 3 lines skipped, -150 % 100 is -50 and s is -100, the same as
      // stepping through 0, -100, 0, -100.
      s = int64_t{innerSize} * ((outerSkip * (int64_t{pattern.shift} - 100)) % 100) / 100;
    }
    if (innerSkip > 0) innerLo += innerSkip * innerStep;
    outerHi = std::min<int64_t>(outerHi, hi(layout.visible, !innerX));
    innerHi = std::min<int64_t>(innerHi, hi(layout.visible, innerX));
    // Keeps the checkerboard fixed to the area as the clip moves: a tile is mirrored when its line
    // and place numbers add up to an odd number. After skipping 3 lines and 2 tiles the first one
    // drawn is mirrored.
    if (pattern.mirrorMode == kMirrorAlternateTiles)
      mirrorState = ((outerSkip + innerSkip) & 1) != 0;
    if (pattern.mirrorMode == kMirrorAlternateLines) mirrorState = (outerSkip & 1) != 0;
  }
  // Taking off 100 before the remainder makes an offset of 0 to 99 start at or before the edge, so
  // no gap opens there. For a size of 200 and an offset of 25 this is -150, and the second tile of
  // an unspaced line starts at 50.
  const int64_t innerOffset =
      int64_t{innerSize} * ((int64_t{rows ? pattern.xOffset : pattern.yOffset} - 100) % 100) / 100;
  const int64_t outerOffset =
      int64_t{outerSize} * ((int64_t{rows ? pattern.yOffset : pattern.xOffset} - 100) % 100) / 100;

  // Remembers how the line began, since the state after its last tile depends on how many tiles
  // the line held.
  bool lineStart = mirrorState;
  for (int64_t outer = outerLo + outerOffset; outer <= outerHi; outer += outerAdvance) {
    for (int64_t inner = innerLo + s + innerOffset; inner <= innerHi; inner += innerAdvance) {
      const double centreInner = double(inner + innerSize / 2);
      const double centreOuter = double(outer + outerSize / 2);
      // Exchanges the axes back: in columns the inner position is the y coordinate.
      const DoublePoint p =
          rows ? DoublePoint{centreInner, centreOuter} : DoublePoint{centreOuter, centreInner};
      const bool mirrored = pattern.mirrorMode == kMirrorEveryTile || mirrorState;
      // A tile that turns by itself turns about its own centre, the others about the centre of the
      // layout.
      const DoublePoint about = pattern.rotationMode == kTurnEachTile ? p : layout.centre;
      if (!placer.Place(p, mirrored, about)) return false;
      if (pattern.mirrorMode == kMirrorAlternateTiles) mirrorState = !mirrorState;
    }
    // The next line begins opposite to this one, whatever the number of tiles, which gives the
    // checkerboard.
    if (pattern.mirrorMode == kMirrorAlternateTiles) mirrorState = lineStart = !lineStart;
    if (pattern.mirrorMode == kMirrorAlternateLines) mirrorState = !mirrorState;
    // Moves the next line back by the part of a tile that shift leaves over. The remainder keeps
    // the sign of s, so for a shift of 0 to 100 s stays above -innerSize and at most 0, and lines
    // begin at or before the edge.
    s = (s - PercentOf(innerSize, 100 - int32_t{pattern.shift})) % innerSize;
  }
  return true;
}

// The area the tiles cover, in the units they are placed in: the bounds on the context's stack
// when asked for and filled, else the figure's. `setAside` tells that the figure was taken back
// through the view and device matrices alone; the tiles are then placed in world units.
LongRect PatternArea(CRenderContext& context, const CElementList& list, bool useBoundsStack,
                     bool& setAside) {
  const std::vector<LongRect>& boundsStack = context.boundsStack;
  // These bounds are already in the units of the current stack, so setAside stays false and the
  // tiles are drawn under that stack.
  if (useBoundsStack && !boundsStack.empty() && IsFilledRect(boundsStack.back()))
    return boundsStack.back();
  // A copy is mapped back, because Render still needs the list in device pixels for the clip and
  // the background.
  CElementList copy;
  CopyElementList(list, copy);
  if (useBoundsStack && context.transforms.stack.size() == 0) {
    // The full matrix is derived from the other transforms and has to be brought up to date before
    // it is inverted.
    EnsureFullMatrix(context.transforms);
    TransformElementList(InvertMatrix(context.transforms.fullMatrix), copy);
  } else {
    TransformElementList(InvertMatrix(context.transforms.viewDeviceMatrix), copy);
    setAside = true;
  }
  LongRect area = kEmptyLongRect;
  ElementListBounds(area, copy);
  return area;
}

// The tile's fills, outlines or both imposed in `color`, as `mode` asks.
void Recolour(CDrawingObject& tile, uint16_t mode, const ColorRecord& color) {
  const CSolidFill fill(color, kFillRuleAlternate);
  const CDashedLineStyle line(color, 0);
  // The two bits are tested separately, so a mode may impose both; when no record can be made,
  // that side of the tile keeps its own look.
  if (mode & kRecolourFills) {
    if (const auto record = AttributeRecordOf<CFill>(&fill, kAttributeCodeFill))
      tile.SetFill(&*record, kImposeFill);
  }
  if (mode & kRecolourOutlines) {
    if (const auto record = AttributeRecordOf<CLineStyle>(&line, kAttributeCodeLineStyle))
      tile.SetLineStyle(&*record, kImposeLineStyle);
  }
}

}  // namespace

CObjectPattern::CObjectPattern() : CFill(FT_PATTERN, kFillRuleAlternate) {}

// The copy gets a clone of the tile, since Recolour sets attributes on the held object itself and
// a shared tile would take the colours of both patterns.
CObjectPattern::CObjectPattern(const CObjectPattern& other)
    : CFill(other),
      foreColor(other.foreColor),
      recolourMode(other.recolourMode),
      backColor(other.backColor),
      backColorOn(other.backColorOn),
      useBoundsStack(other.useBoundsStack),
      tileMode(other.tileMode),
      xScale(other.xScale),
      yScale(other.yScale),
      xSpacing(other.xSpacing),
      ySpacing(other.ySpacing),
      shift(other.shift),
      xOffset(other.xOffset),
      yOffset(other.yOffset),
      angle(other.angle),
      rotationMode(other.rotationMode),
      mirrorMode(other.mirrorMode),
      mirrorAxes(other.mirrorAxes),
      tile_(CloneOrNull(other.tile_)) {}

// Works on a clone, so the caller's object is not moved; null leaves the pattern without a tile.
void CObjectPattern::SetObject(CDrawingObject* tile) { tile_ = CloneCentredOnOrigin(tile); }

bool CObjectPattern::Render(CRenderContext& context, CElementList& list) const {
  Layout layout;
  bool setAside = false;
  // Has to come before the stack is set aside below, as it reads the stack to choose the units.
  layout.area = PatternArea(context, list, useBoundsStack != 0, setAside);

  const NoProgressScope noProgress;
  const DefaultAttributes& defaults = Defaults();
  const CNoFill clipFill(0, fillRule);
  // The tile and the background are drawn from these plain attributes, so that the figure's own
  // outline, line ends and effect do not show on them.
  const ScopedAttributes plain(context,
                               {.lineStyle = defaults.noLine ? defaults.noLine : defaults.blackPen,
                                .lineEnds = defaults.noLineEnd,
                                .fill = &clipFill,
                                .effect = defaults.noEffect});
  const uint16_t deviceCoords = context.renderFlags & RF_DEVICE_COORDS;
  const ScopeExit restoreFlag([&] {
    // Only the one bit is put back; changes to other render flags during the drawing stay.
    context.renderFlags = uint16_t((context.renderFlags & ~RF_DEVICE_COORDS) | deviceCoords);
  });
  context.renderFlags |= RF_DEVICE_COORDS;

  // The figure's outline becomes the clip; the list is in device pixels.
  if (!ClipToShape(context, list)) return true;
  const ScopeExit resetClip([&] { (void)context.ResetClip(); });

  // Laid before the test for a tile, so a pattern without one still shows its back colour. The
  // rectangle covers the figure's bounds and the clip cuts it to the shape.
  if (backColorOn) {
    const CSolidFill background(backColor, kFillRuleAlternate);
    const ScopedAttributes laid(context, {.fill = &background});
    LongRect figure = kEmptyLongRect;
    ElementListBounds(figure, list);
    (void)context.DrawRectangle(figure);
  }

  // Optional, because the scope is entered only in one case yet has to last until the end. Being
  // declared last of the guards, it gives the stack back before the clip and the flags are reset.
  std::optional<WorldUnitsScope> worldUnits;
  if (setAside) worldUnits.emplace(context);
  context.renderFlags &= uint16_t(~RF_DEVICE_COORDS);
  if (!tile_) return true;

  if (recolourMode) Recolour(*tile_, recolourMode, foreColor);

  LongRect tileBox = TileBox(*tile_, context);
  context.GetClipRect(layout.visible);
  layout.stackEmpty = context.transforms.stack.size() == 0;
  if (!setAside) {
    // The clip has to be in the units of the area to be compared with it. All four corners are
    // mapped, since the stack may hold a turn that two opposite corners would not show.
    std::array<LongPoint, 4> corners{{{layout.visible.left, layout.visible.top},
                                      {layout.visible.right, layout.visible.top},
                                      {layout.visible.right, layout.visible.bottom},
                                      {layout.visible.left, layout.visible.bottom}}};
    UnmapPointsFromWorld(corners, context.transforms);
    layout.visible = PointsBounds(corners);
  }
  if (rotationMode == kTurnPattern) {
    // The clip turns with the area, about the area's centre: the tiles are laid out in the
    // area's turned frame, and a clip turned about its own centre would skip tiles it shows.
    const DoublePoint centre = CentreOf(layout.area);
    // The area is turned backwards and Place turns each tile forwards again. An area of 400 by 200
    // with an angle of 90 degrees is laid out as 200 by 400, which covers the figure once turned.
    layout.area = TurnedBox(layout.area, -Radians(angle), centre);
    layout.visible = TurnedBox(layout.visible, -Radians(angle), centre);
  } else if (rotationMode == kTurnEachTile) {
    // Here the spacing follows the turned tile: one of 100 by 40 at 90 degrees takes a cell of 40
    // by 100.
    tileBox = TurnedBox(tileBox, Radians(angle), CentreOf(tileBox));
  }
  if (xScale != 100 || yScale != 100) {
    CMatrix scale = kIdentityMatrix;
    ScaleAbout(CentreOf(tileBox), xScale / 100.0, yScale / 100.0, scale);
    TransformRect(tileBox, scale);
  }
  layout.width = RectWidth(tileBox);
  layout.height = RectHeight(tileBox);
  layout.centre = {double(RectCenterX(layout.area)), double(RectCenterY(layout.area))};

  TilePlacer placer(*this, context, *tile_);
  if (tileMode == kTileOnce) {
    // Offsets are percentages of the area here, not of the tile as in rows and columns. In an area
    // 400 wide, an xOffset of 25 puts the tile 100 to the right of the centre.
    const DoublePoint p{
        double(RectCenterX(layout.area) + int64_t{RectWidth(layout.area)} * xOffset / 100),
        double(RectCenterY(layout.area) + int64_t{RectHeight(layout.area)} * yOffset / 100)};
    (void)placer.Place(p, mirrorMode != kMirrorNone, p);
  } else if (tileMode == kTileRows || tileMode == kTileColumns) {
    (void)TileLines(*this, layout, placer);
  }
  // An unknown tile mode places nothing and gives true.
  return placer.result();
}

std::unique_ptr<CFill> CObjectPattern::Clone() const {
  return std::make_unique<CObjectPattern>(*this);
}

// Settings are compared as stored, so angles of 0 and 3600 differ. Tiles match by the identity of
// their children, not by their looks, and are compared last, after the cheaper tests.
bool CObjectPattern::IsEqual(const CFill& other) const {
  const auto* p = dynamic_cast<const CObjectPattern*>(&other);
  return p && type == p->type && fillRule == p->fillRule && recolourMode == p->recolourMode &&
         backColorOn == p->backColorOn && useBoundsStack == p->useBoundsStack &&
         tileMode == p->tileMode && xScale == p->xScale && yScale == p->yScale &&
         xSpacing == p->xSpacing && ySpacing == p->ySpacing && shift == p->shift &&
         xOffset == p->xOffset && yOffset == p->yOffset && angle == p->angle &&
         rotationMode == p->rotationMode && mirrorMode == p->mirrorMode &&
         mirrorAxes == p->mirrorAxes && CompareColors(foreColor, p->foreColor) &&
         CompareColors(backColor, p->backColor) && SameGroupChildren(tile_, p->tile_);
}

// Zooms the view so that the tiles suit the small rectangle, draws the swatch through the shared
// routine and puts the view back.
void CObjectPattern::DrawSwatch(CRenderContext& context, LongRect rect,
                                const CLineStyle* pen) const {
  if (!tile_) return DrawFillSwatch(context, rect, pen, this);
  const LongRect box = TileBox(*tile_, context);
  LongPoint size[] = {{PercentOf(RectWidth(box), xScale), PercentOf(RectHeight(box), yScale)}};
  MapVectorsToDevice(size, context.transforms);
  // Mapping can give negative or zero lengths; the absolute value and the minimum of 1 keep the
  // divisions below defined.
  double w = std::max<int64_t>(1, std::abs(int64_t{size[0].x}));
  double h = std::max<int64_t>(1, std::abs(int64_t{size[0].y}));
  const double rectWidth = double(rect.right) - rect.left;
  const double rectHeight = double(rect.bottom) - rect.top;
  double fx = 0;
  double fy = 0;
  if (tileMode == kTileOnce) {
    fx = rectWidth / w;
    fy = rectHeight / h;
  } else {
    // The longer side counts for at most five times the shorter, or a long thin tile would shrink
    // until nothing could be seen. One of 1000 by 10 is treated as 50 by 10 and runs out of the
    // swatch.
    w = std::min(w, 5 * h);
    h = std::min(h, 5 * w);
    // Aims at two tiles each way. In a swatch of 100 by 60, a tile of 200 by 100 gives 0.25 and
    // 0.3; the smaller is taken, so the tile appears as 50 by 25.
    fx = rectWidth / (2 * w);
    fy = rectHeight / (2 * h);
  }
  const double s = std::min(fx, fy);
  // Held by value, since SetViewMatrix replaces the context's matrix and this one is needed again
  // afterwards.
  const CMatrix view = context.transforms.viewMatrix;
  CMatrix zoomed = view;
  ScaleAbout({0, 0}, s, s, zoomed);
  context.SetViewMatrix(zoomed);
  DrawFillSwatch(context, rect, pen, this);
  context.SetViewMatrix(view);
}

// The colour shows only while recolourMode asks for fills or outlines; setting it does not turn
// recolouring on.
bool CObjectPattern::SetColor(const ColorRecord& color) {
  foreColor = color;
  return true;
}

// Likewise seen only with backColorOn set, which this leaves as it is.
bool CObjectPattern::SetBackColor(const ColorRecord& color) {
  backColor = color;
  return true;
}

// Patterns are stored only in RIFF streams; another kind of stream gives false with nothing read.
bool CObjectPattern::Read(ByteStream& stream) {
  auto* riff = dynamic_cast<CRiffStream*>(&stream);
  return riff && Read(*riff);
}

bool CObjectPattern::Write(ByteStream& stream) const {
  auto* riff = dynamic_cast<CRiffStream*>(&stream);
  return riff && Write(*riff);
}

namespace {

bool ReadWords(CRiffStream& stream, CObjectPattern& p) {
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  // A block too short for all the fields is passed over whole and counts as read, leaving the
  // settings as they were.
  if (*length < kObjectPatternWordsSize) return stream.SkipBytes(*length);
  uint16_t flags = 0;
  if (!stream.ReadFields(p.recolourMode, flags, p.tileMode, p.xScale, p.yScale, p.xSpacing,
                         p.ySpacing, p.shift, p.xOffset, p.yOffset, p.angle, p.rotationMode,
                         p.mirrorMode, p.mirrorAxes))
    return false;
  p.backColorOn = flags & kStoredBackColorOn;
  p.useBoundsStack = (flags & kStoredNoBoundsStack) ? 0 : 1;
  // What a longer block holds beyond the known fields is skipped, so the next tag is read from the
  // right place.
  return stream.SkipBytes(*length - kObjectPatternWordsSize);
}

bool ReadColors(CRiffStream& stream, CObjectPattern& p) {
  int read = 0;
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagPatternColorsEnd) return true;
    // Colours are told apart by order alone: the first is foreColor, the second backColor. Further
    // ones are skipped, and a missing second leaves backColor unchanged.
    if (*tag == kItemColor && read < 2) {
      if (!ReadAttributeItem(stream, kItemColor, read == 0 ? p.foreColor : p.backColor))
        return false;
      ++read;
    } else if (!stream.SkipItem(*tag)) {
      return false;
    }
  }
}

}  // namespace

// Begins after the opening tag and the service code that Write puts first. Items may come in
// varying order and unknown ones are skipped, but without the end tag the read fails, with the
// fields read so far already set.
bool CObjectPattern::Read(CRiffStream& stream) {
  // The fill rule is not among the stored fields, so it is set here rather than left from earlier
  // use.
  fillRule = kFillRuleAlternate;
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    switch (*tag) {
      case kTagRegisteredAttributeEnd: return true;
      case kItemObjectPattern:
        if (!ReadWords(stream, *this)) return false;
        break;
      case kTagPatternColors:
        if (!ReadColors(stream, *this)) return false;
        break;
      case kTagObjectFrame: {
        // A tile's objects may have pattern fills with tiles of their own, so the depth is
        // bounded; level has to live until ReadDrawingObject returns.
        const NestingLevel level;
        if (!level.entered()) return false;
        RefPtr<CDrawingObject> object;
        if (!ReadDrawingObject(stream, object)) return false;
        // Other kinds of object are read, to get past them, and then dropped. A group is kept as
        // stored and is not centred again.
        if (object && object->kind() == ObjectKind::Group) tile_ = std::move(object);
        break;
      }
      default:
        if (!stream.SkipItem(*tag)) return false;
    }
  }
}

bool CObjectPattern::Write(CRiffStream& stream) const {
  const uint16_t flags = uint16_t((backColorOn ? kStoredBackColorOn : 0) |
                                  (useBoundsStack ? 0 : kStoredNoBoundsStack));
  // The chain stops at the first failed write. foreColor has to come before backColor, as
  // ReadColors goes by their order, and a missing tile is simply left out.
  return stream.WriteFields(kTagRegisteredAttribute, SVC_OBJECT_PATTERN, kItemObjectPattern,
                            kObjectPatternWordsSize, recolourMode, flags, tileMode, xScale, yScale,
                            xSpacing, ySpacing, shift, xOffset, yOffset, angle, rotationMode,
                            mirrorMode, mirrorAxes, kTagPatternColors) &&
         WriteAttributeItem(stream, kItemColor, foreColor) &&
         WriteAttributeItem(stream, kItemColor, backColor) &&
         stream.WriteFields(kTagPatternColorsEnd) && (!tile_ || tile_->Write(stream)) &&
         stream.WriteFields(kTagRegisteredAttributeEnd);
}

std::unique_ptr<CFill> CreateObjectPattern(CRiffStream& stream) {
  auto pattern = std::make_unique<CObjectPattern>();
  // A pattern that was read only in part is discarded here, so callers get a complete one or null.
  if (!pattern->Read(stream)) return nullptr;
  return pattern;
}

}  // namespace crv
