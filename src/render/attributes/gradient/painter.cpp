#include "render/attributes/gradient/painter.h"

#include <algorithm>
#include <cstdlib>

#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "crvrendr/gdi.h"
#include "geometry/point_kernels.h"
#include "geometry/trig.h"
#include "geometry/wide_math.h"
#include "paint/default_attributes.h"
#include "render/attributes/gradient/linear.h"
#include "render/attributes/gradient/radial.h"
#include "render/attributes/gradient/square.h"
#include "render/context/offscreen_context.h"

namespace crv {

namespace {

// How RenderGradient limited the bands to the shape.
enum class Mask { NONE, OFFSCREEN, DESTINATION };

// Raster operations of the XOR mask.
constexpr uint16_t kRopCopy = R2_COPYPEN;
constexpr uint16_t kRopXor = R2_XORPEN;
constexpr uint32_t kSourceCopy = 0x00CC0020;  // SRCCOPY

// Tries the shape as the context's clip path: the device's own when it can, the software clip
// otherwise, unless the device must clip alone (ForceXISClipping off on a display, or a radial
// gradient on anything but a plotter).
bool ClipToShape(const GradientSpec& spec, CElementList& shape, CRenderContext& context) {
  const int16_t kind = context.device->caps.kind;
  const bool deviceOnly =
      Settings().forceXISClipping == 0 &&
      (kind == DT_RASDISPLAY || (spec.type == GRAD_RADIAL && kind != DT_PLOTTER));
  const uint16_t mode =
      kPathPaintInterior | kPathAlwaysSet | (deviceOnly ? kPathDeviceClipOnly : 0);
  if (!context.StartPath(mode, 1)) return false;
  (void)context.RenderElements(shape);
  return context.FinishPath(false);
}

// The raster operation of the context and of its device, which takes the context's at every
// request.
void SetMix(CRenderContext& context, uint16_t rop) {
  context.rop2 = rop;
  if (context.device) context.device->rop2 = rop;
}

// Copies the area (device pixels of the context) into the offscreen context, whose view then
// starts at the area's corner; false when the offscreen context has no bitmap to draw on.
bool CopyIntoOffscreen(COffscreenRenderContext& offscreen, CRenderContext& context,
                       const LongRect& area) {
  if (!offscreen.device || !offscreen.bitmap) return false;
  // The corner in the context's object coordinates, which its matrices map back to the area's.
  LongRect corner{area.left, area.top, area.left, area.top};
  UnmapRectFromDevice(corner, context.transforms);
  const LongPoint from{corner.left, corner.top};
  if (!offscreen.BlitFrom({0, 0, area.right - area.left, area.bottom - area.top}, kSourceCopy,
                          &context, &from))
    return false;
  offscreen.SetViewMatrix({1, 0, 0, 1, -double(area.left), -double(area.top)});
  return true;
}

// Mirrored or enveloped shapes are cut into spans along the nearer axis rather than masked.
bool ShapeIsDistorted(const CRenderContext& context) {
  const CTransformStack& stack = context.transforms.stack;
  if (stack.envelopeEntries != 0) return true;
  if (stack.entries.empty()) return false;
  const CMatrix& m = stack.entries.back().matrix;
  return m.a < 0 || m.d < 0;
}

AngleTenths ContextRotation(CRenderContext& context) {
  EnsureFullMatrix(context.transforms);
  AngleTenths angle = 0;
  (void)ClassifyTransformStrict(context.transforms.fullMatrix, angle);
  return angle;
}

// Both XOR passes with the shape painted black between them: outside the shape the passes
// cancel, inside only the second remains.
template <class Painter, class Engine>
bool RenderMasked(Engine engine, Painter& painter, GradientMode first, bool masked,
                  CElementList& shape, CRenderContext& target) {
  if (!engine(first, painter)) return false;
  if (!masked) return true;
  SetMix(target, kRopCopy);
  {
    const ScopedAttributes black(target, {.fill = Defaults().blackFill});
    (void)target.RenderElements(shape);
  }
  SetMix(target, kRopXor);
  const bool result = engine(GradientMode::XOR_SECOND, painter);
  SetMix(target, kRopCopy);
  return result;
}

// What every band engine is given besides the gradient and the way.
struct BandGeometry {
  std::span<SubPolygon> subPolygons;
  AngleTenths rotation;
  const LongRect* clipBox;
  int32_t aspectX;
  int32_t aspectY;
  uint8_t bandWidth;
};

// The bands of a linear or square gradient painted by `Render` on `target`, both XOR passes
// when `masked`.
template <class Painter, auto Render>
bool PaintBandsMasked(const GradientSpec& spec, const BandGeometry& g, GradientMode first,
                      bool masked, CElementList& shape, CRenderContext& target) {
  Painter painter(target);
  return RenderMasked(
      [&](GradientMode mode, Painter& p) {
        return Render(spec, g.subPolygons, g.rotation, g.clipBox, g.aspectX, g.aspectY, g.bandWidth,
                      mode, p);
      },
      painter, first, masked, shape, target);
}

// The bands of the gradient's type on `target`, both XOR passes when `masked`. A radial gradient is
// never masked and paints on `context` itself. An unknown type paints nothing and fails, as
// stored drawings expect.
bool PaintBands(const GradientSpec& spec, const BandGeometry& g, GradientMode first, bool masked,
                bool clipped, CElementList& shape, CRenderContext& target,
                CRenderContext& context) {
  switch (spec.type) {
    case GRAD_LINEAR:
      return PaintBandsMasked<CLinearGradientPainter, RenderLinearGradient>(spec, g, first, masked,
                                                                            shape, target);
    case GRAD_TYPE2:
      return PaintBandsMasked<CType2GradientPainter, RenderType2Gradient>(spec, g, first, masked,
                                                                          shape, target);
    case GRAD_RADIAL: {
      // Without a clip path it paints through spans.
      CRadialGradientPainter painter(context);
      const bool ellipses = (context.device->caps.shapeCaps & DCAPS_ELLIPSE) != 0;
      const bool result =
          RenderRadialGradient(spec, g.subPolygons, g.rotation, g.clipBox, g.aspectX, g.aspectY,
                               ellipses, g.bandWidth, clipped, painter);
      painter.Destroy();
      return result;
    }
    default: return false;
  }
}

}  // namespace

bool RenderGradient(const GradientSpec& spec, const CElementList& list, CRenderContext& context) {
  COutputDevice* device = context.device.get();
  if (!device) return true;
  CElementList shape;
  CopyElementList(list, shape);

  const DefaultAttributes& defaults = Defaults();
  device->lineStyle = defaults.noLine;
  device->rop2 = kRopCopy;
  const LongRect clipBox = device->GetClipBox();
  const int32_t aspectX = device->caps.aspectX ? device->caps.aspectX : 1;
  const int32_t aspectY = device->caps.aspectY ? device->caps.aspectY : 1;

  const bool metafile = device->caps.kind == DT_METAFILE;
  const ScopedValue<uint8_t> bandRes(
      context.gradientBandWidth,
      metafile ? uint8_t(Settings().wmfGradientRes & 0xFF) : context.gradientBandWidth);
  const uint8_t bandWidth = context.gradientBandWidth ? context.gradientBandWidth
                            : spec.bandWidth          ? spec.bandWidth
                                                      : kDefaultGradientBandWidth;

  const uint16_t savedFlags = context.GetRenderFlags();
  context.SetRenderFlags(savedFlags | RF_DEVICE_COORDS);
  const ScopeExit restoreFlags([&] { context.SetRenderFlags(savedFlags); });
  // Bands are plain filled polygons: no outline, no line ends and not the shape's effect.
  const ScopedAttributes bandAttributes(
      context, {.lineStyle = defaults.noLine ? defaults.noLine : defaults.blackPen,
                .lineEnds = defaults.noLineEnd,
                .effect = defaults.noEffect});

  bool spans = false;
  if (spec.type == GRAD_LINEAR) {
    const int32_t total = int32_t(spec.angle) + ContextRotation(context);
    spans = total % 900 == 0;
  }
  bool clipped = false;
  Mask mask = Mask::NONE;
  // Where the bands are drawn: the context itself, or for the XOR mask an offscreen copy of the
  // shape's area, so that the screen never shows the passes.
  CRenderContext* target = &context;
  std::optional<COffscreenRenderContext> offscreen;
  std::optional<ScopedAttributes> offscreenAttributes;
  LongRect area;
  if (!spans) {
    clipped = ClipToShape(spec, shape, context);
    if (!clipped && ShapeIsDistorted(context)) {
      spans = true;
    } else if (!clipped && spec.type != GRAD_RADIAL) {
      LongRect bounds = kEmptyLongRect;
      ElementListBounds(bounds, shape);
      if (!IntersectLongRect(bounds, clipBox, area)) return true;
      offscreen.emplace(context, area.right - area.left + 1, area.bottom - area.top + 1);
      if (CopyIntoOffscreen(*offscreen, context, area)) {
        mask = Mask::OFFSCREEN;
        target = &*offscreen;
        target->device->lineStyle = defaults.noLine;
        offscreenAttributes.emplace(
            *target,
            AttributeOverride{.lineStyle = defaults.noLine ? defaults.noLine : defaults.blackPen,
                              .lineEnds = defaults.noLineEnd,
                              .effect = defaults.noEffect});
      } else {
        // No offscreen context: the passes run on the destination itself.
        offscreen.reset();
        mask = Mask::DESTINATION;
      }
      SetMix(*target, kRopXor);
    }
  }
  // Also after a failed pass: later drawing must not XOR.
  const ScopeExit copyAgain([&] {
    if (mask != Mask::NONE) SetMix(*target, kRopCopy);
  });
  const ScopeExit unclip([&] {
    if (clipped) (void)context.ResetClip();
  });

  CPolyPolygon polygons;
  if (!FlattenElementList(false, false, shape) || !ElementListToPolyPolygon(polygons, shape))
    return false;
  const GradientMode first = spans                ? GradientMode::SPANS
                             : mask != Mask::NONE ? GradientMode::XOR_FIRST
                                                  : GradientMode::CLIPPED;
  const BandGeometry geometry{.subPolygons = polygons.subpolygons,
                              .rotation = ContextRotation(context),
                              .clipBox = &clipBox,
                              .aspectX = aspectX,
                              .aspectY = aspectY,
                              .bandWidth = bandWidth};
  bool result =
      PaintBands(spec, geometry, first, mask != Mask::NONE, clipped, shape, *target, context);
  if (mask == Mask::OFFSCREEN && result) {
    // Back onto the context in one transfer, in its device pixels.
    offscreen->SetDeviceMatrix(kIdentityMatrix);
    offscreen->SetViewMatrix(kIdentityMatrix);
    const LongPoint origin{0, 0};
    result = context.BlitFrom(area, kSourceCopy, &*offscreen, &origin);
  }
  return result;
}

CGradientPainter::CGradientPainter(CRenderContext& context, uint16_t pieceLimit)
    : CPolygonFiller(context.fill && context.fill->fillRule == kFillRuleWinding, true),
      context(context),
      device(context.device.get()),
      pieceLimit_(pieceLimit) {}

void CGradientPainter::SelectBandColor(const ColorRecord& color) {
  band_.reset();
  bandFill_.color = color;
  bandFill_.fillRule = kFillRuleAlternate;
  band_.emplace(context, AttributeOverride{.fill = &bandFill_});
  if (device) device->fill = &bandFill_;
}

void CGradientPainter::RestoreBandColor() { band_.reset(); }

bool CGradientPainter::OutputBandPiece(const LongRect& piece) {
  if (context.scanConverter) {
    InlineElementList block;
    InitInlineElementList(block);
    // The rectangle element's right and bottom lie outside it.
    block.element() = InitRectElement(GraphicElementKind::Rect,
                                      {piece.left, piece.top, piece.right + 1, piece.bottom + 1});
    (void)context.RenderElements(block.list);
    FreeInlineElementList(block);
  } else if (device) {
    (void)device->FillRect(piece);
  }
  return CountPiece();
}

bool CGradientPainter::CountPiece() {
  if (++pieceCount_ <= pieceLimit_) return true;
  pieceCount_ = 0;
  return ContinueDrawing();
}

bool CGradientPainter::FillShapeSpans(std::span<const SubPolygon> subPolygons,
                                      const LongRect& clipBox) {
  // Rows outside the clip box would be cut away by the engines: they are not scanned at all.
  SetClipRows(clipBox.top, clipBox.bottom);
  std::vector<std::span<const LongPoint>> figures(subPolygons.begin(), subPolygons.end());
  const bool filled = FillPolyPolygon(figures);
  return Flush() && filled;
}

bool CGradientPainter::ContinueDrawing() {
  const AbortProc proc = context.GetAbortProc();
  return !proc || proc(context);
}

bool CGradientPainter::DrawBandPolygon(std::span<const LongPoint> points) {
  InlineElementList block;
  InitInlineElementList(block);
  block.element() = InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0);
  const bool result = context.RenderElements(block.list);
  FreeInlineElementList(block);
  return result;
}

bool CGradientPainter::EmitSpan(int32_t left, int32_t right, int32_t y) {
  return AddSpan(left, right, y);
}

int32_t ColumnsToRows(int32_t v, int32_t aspectX, int32_t aspectY) {
  return aspectX == aspectY ? v : MulDivRound(v, aspectX, aspectY);
}

int32_t RowsToColumns(int32_t v, int32_t aspectX, int32_t aspectY) {
  return aspectX == aspectY ? v : MulDivRound(v, aspectY, aspectX);
}

LongRect SubPolygonBounds(std::span<const SubPolygon> subPolygons) {
  LongRect bounds = kEmptyLongRect;
  for (const auto& sub : subPolygons) ExtendRectByPoints(bounds, sub);
  return bounds;
}

LongRect TurnedBounds(std::span<const SubPolygon> subPolygons, LongPoint centre, AngleTenths angle,
                      int32_t aspectX, int32_t aspectY) {
  LongRect bounds = kEmptyLongRect;
  for (const auto& sub : subPolygons)
    for (const LongPoint& p : sub) {
      const LongPoint q = RotatePointAbout(p, centre, angle, aspectX, aspectY);
      ExtendRectByPoints(bounds, std::span(&q, 1));
    }
  return bounds;
}

int16_t NormaliseAngle(int32_t angle, int32_t modulus) {
  const int32_t r = angle % modulus;
  return int16_t(r < 0 ? r + modulus : r);
}

}  // namespace crv
