#include "scene3d/render/scene_output.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "base/arithmetic.h"
#include "geometry/elements/element.h"
#include "geometry/elements/element_list.h"
#include "geometry/point_kernels.h"
#include "geometry/transforms/transform_state.h"
#include "image/image_ref.h"
#include "render/attributes/plain_fills.h"
#include "scene3d/graph/appearance.h"
#include "scene3d/render/shaded_fill.h"

namespace crv {

namespace {

// The copy raster operation of image rows.
constexpr uint32_t kSourceCopy = 0x00CC0020;
// Polygons of up to this many sides keep their shaded edges on the stack.
constexpr size_t kInlineShadedEdges = 4;

// While it lives: a geometric line style in its device-unit form, and coordinates taken as
// device pixels.
class DeviceFaceScope {
 public:
  explicit DeviceFaceScope(CRenderContext& context) : context_(context) {
    const CLineStyle* style = context.lineStyle.get();
    if (style && style->kind == LS_GEOMETRIC) {
      context.ResolveLineWidth(style, deviceStyle_, true);
      if (deviceStyle_) lineStyle_.emplace(context, AttributeOverride{.lineStyle = style});
    }
    savedFlags_ = context.SetRenderFlags(context.GetRenderFlags() | RF_DEVICE_COORDS);
  }
  DeviceFaceScope(const DeviceFaceScope&) = delete;
  DeviceFaceScope& operator=(const DeviceFaceScope&) = delete;
  ~DeviceFaceScope() {
    context_.SetRenderFlags(static_cast<uint16_t>((context_.GetRenderFlags() & ~RF_DEVICE_COORDS) |
                                                  (savedFlags_ & RF_DEVICE_COORDS)));
  }

 private:
  CRenderContext& context_;
  uint16_t savedFlags_ = 0;
  std::unique_ptr<CLineStyle> deviceStyle_;
  // Declared after the substitute, so that the saved style returns before it is destroyed.
  std::optional<ScopedAttributes> lineStyle_;
};

Vector3F FirstColour(std::span<const Vector3F> colours) {
  return colours.empty() ? Vector3F{} : colours.front();
}

// The contours into the open path: the first ends at contourEnds[0], each further one at its own
// end; points behind the last end are not drawn.
bool DrawContoursIntoPath(CRenderContext& context, std::span<const LongPoint> points,
                          std::span<const int16_t> contourEnds) {
  if (contourEnds.empty()) return context.DrawPolyline(points, true);
  size_t start = 0;
  for (const int16_t end : contourEnds) {
    if (end < 0 || static_cast<size_t>(end) < start || static_cast<size_t>(end) >= points.size())
      break;
    if (!context.DrawPolyline(points.subspan(start, end - start + 1), true)) return false;
    start = static_cast<size_t>(end) + 1;
  }
  return true;
}

bool FillShaded(RenderPass3D& pass, std::span<const LongPoint> points,
                std::span<const Vector3F> colours) {
  const size_t count = points.size();
  ShadedEdge3D inlineEdges[kInlineShadedEdges];
  std::vector<ShadedEdge3D> heapEdges;
  std::span<ShadedEdge3D> edges(inlineEdges);
  if (count > kInlineShadedEdges) {
    heapEdges.resize(count);
    edges = heapEdges;
  }
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t next = (i + 1) % count;
    const Vector3F a = i < colours.size() ? colours[i] : FirstColour(colours);
    const Vector3F b = next < colours.size() ? colours[next] : FirstColour(colours);
    if (SetUpShadedEdge(points[i].x, points[next].x, points[i].y, points[next].y, a, b,
                        edges[kept]))
      ++kept;
  }
  return kept == 0 || FillShadedPolygon(pass, edges.first(kept));
}

}  // namespace

bool RectsMeet(const LongRect& a, const LongRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool ContinueScene(const RenderPass3D& pass) {
  return !pass.context || pass.context->ContinueDrawing();
}

bool DrawSceneLine(RenderPass3D& pass, std::span<const LongPoint, 2> points) {
  if (pass.context && !pass.context->DrawPolyline(points, false)) return false;
  return ContinueScene(pass);
}

bool DrawScenePolygon(RenderPass3D& pass, std::span<const LongPoint> points) {
  if (pass.context && !pass.context->DrawPolyline(points, true)) return false;
  return ContinueScene(pass);
}

bool DrawSceneContours(RenderPass3D& pass, std::span<const LongPoint> points,
                       std::span<const int16_t> contourEnds) {
  if (pass.context && pass.context->StartPath(kPathPaintInterior | kPathAlwaysSet, 0)) {
    static_cast<void>(DrawContoursIntoPath(*pass.context, points, contourEnds));
    pass.context->FinishPath(false);
  }
  // Even a path that could not be opened answers the progress test.
  return ContinueScene(pass);
}

bool FillSceneFace(RenderPass3D& pass, std::span<const LongPoint> points,
                   std::span<const Vector3F> colours) {
  if (points.empty()) return false;
  if (!pass.context) return ContinueScene(pass);
  CRenderContext& context = *pass.context;
  CElementList list;
  list.elements.push_back(InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0));
  // A face of more points than an element holds cannot be drawn, which is a failed drawing.
  if (list.elements.front().points.size() != points.size()) return false;
  std::span<LongPoint> device = list.elements.front().points;
  MapPointsToDevice(device, context.transforms);
  bool result = true;
  {
    const DeviceFaceScope scope(context);
    if (RectsMeet(PointsBounds(device), pass.deviceClip)) {
      if (pass.renderMode == 3) {
        const CSolidFill fill(ColourRecord3D(FirstColour(colours)), kFillRuleAlternate);
        const ScopedAttributes filled(context, {.fill = &fill});
        result = context.RenderElements(list);
      } else if (pass.renderMode == 4) {
        result = FillShaded(pass, device, colours);
      }
    }
  }
  return result && ContinueScene(pass);
}

bool FillSceneFaceContours(RenderPass3D& pass, std::span<const LongPoint> points,
                           std::span<const int16_t> contourEnds,
                           std::span<const Vector3F> colours) {
  if (!pass.context || points.empty()) return true;
  CRenderContext& context = *pass.context;
  std::vector<LongPoint> device(points.begin(), points.end());
  MapPointsToDevice(device, context.transforms);
  const DeviceFaceScope scope(context);
  if (!RectsMeet(PointsBounds(device), pass.deviceClip) ||
      (pass.renderMode != 3 && pass.renderMode != 4))
    return true;
  // Colours are not interpolated across several contours: the first one fills.
  const CSolidFill fill(ColourRecord3D(FirstColour(colours)), kFillRuleAlternate);
  const ScopedAttributes filled(context, {.fill = &fill});
  if (!context.StartPath(kPathPaintInterior | kPathAlwaysSet, 0)) return false;
  // A contour the path refuses leaves the face incomplete, which is a failed drawing.
  const bool whole = DrawContoursIntoPath(context, device, contourEnds);
  return context.FinishPath(false) && whole;
}

bool DrawSceneImageRows(RenderPass3D& pass, const CImageRef& rows, const LongRect& source,
                        const LongRect& destination) {
  if (!pass.context) return false;
  return pass.context->DrawImage(destination, kSourceCopy, rows, &source);
}

}  // namespace crv
