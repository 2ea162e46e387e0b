/*
 * Keeps a list of points, taken in pairs as separate segments, and draws each pair as a line. The
 * bounds are held beside the points: reading computes them afresh and adding a segment widens
 * them, so code that changes `points` directly must bring them up to date itself. The shape
 * chooses the line style in the context first and then has its geometry draw.
 */
#include "scene3d/solids/line_set.h"

#include <array>
#include <new>

#include "base/arithmetic.h"
#include "paint/default_attributes.h"
#include "render/context/render_context.h"
#include "scene3d/graph/camera.h"
#include "scene3d/graph/line_style3d.h"
#include "scene3d/math/vector_records.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/render/scene_output.h"

namespace crv {

namespace {

constexpr int32_t kPointBytes = 12;
constexpr int16_t kFirstShadedMode = 3;
constexpr int16_t kLastShadedMode = 5;

}  // namespace

bool CLineSet3D::Read(CObjectStream3D& stream) {
  if (!ReadVectorArray3D(stream, points)) return false;
  bounds_ = Box3D{};
  PointsBox3D(points.items(), bounds_);
  // The box's middle is kept at zero here and after each added segment, so both ways of filling
  // the set leave it alike.
  bounds_.middle = {};
  return true;
}

bool CLineSet3D::Write(CObjectStream3D& stream) const { return WriteVectorArray3D(stream, points); }

int32_t CLineSet3D::GetBounds(Box3D& box) {
  box = bounds_;
  return Saturate<int32_t>(points.size());
}

bool CLineSet3D::AddSegment(const Vector3F& a, const Vector3F& b) {
  // Noted before appending: the first segment must start from a fresh box, later ones widen the
  // existing one.
  const bool had = !points.empty();
  try {
    points.Append(a);
    points.Append(b);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!had) bounds_ = Box3D{};
  ExtendBox3D(bounds_, bounds_, a);
  ExtendBox3D(bounds_, bounds_, b);
  bounds_.middle = {};
  return true;
}

bool CLineSet3D::AddSegment2D(double x0, double y0, double x1, double y1) {
  Vector3F a;
  Vector3F b;
  MakeVector3F(x0, y0, 0, a);
  MakeVector3F(x1, y1, 0, b);
  return AddSegment(a, b);
}

bool CLineSet3D::EstimateSize(RenderPass3D& pass) {
  if (!pass.statistics) return false;
  // Saturated, as is the byte count below: four points give 48 bytes.
  const auto count = Saturate<int32_t>(points.size());
  *pass.statistics = {.bytes = SaturateMul(kPointBytes, count),
                      .faces = 0,
                      .vertices = count,
                      .firstFlag = 0,
                      .secondFlag = 1,
                      .thirdFlag = 1};
  return true;
}

bool CLineSet3D::Render(RenderPass3D& pass) {
  if (pass.renderMode == kRenderModeEstimate) return EstimateSize(pass);
  if (points.empty() || !pass.camera) return false;
  RefreshCamera(*pass.camera);
  Transform3D eye;
  // Composed once, since all segments share the node's transform and the view.
  ComposeTransform(CurrentTransform(pass.state), pass.camera->viewTransform, eye);
  bool result = true;
  // Stops at the first line that fails. An unpaired last point is ignored: five points give two
  // lines.
  for (size_t k = 0; k + 1 < points.size() && result; k += 2) {
    std::array<Vector3F, 2> ends;
    // The ends are moved into local copies, so the stored points stay in object coordinates for
    // the next pass.
    TransformPoint3D(ends[0], points[k], eye);
    TransformPoint3D(ends[1], points[k + 1], eye);
    pass.camera->ProjectPoints(ends, pass.sx, pass.sy);
    const LongPoint line[2] = {
        {SaturateRound<int32_t>(ends[0].x), SaturateRound<int32_t>(ends[0].y)},
        {SaturateRound<int32_t>(ends[1].x), SaturateRound<int32_t>(ends[1].y)}};
    result = DrawSceneLine(pass, line);
  }
  return result;
}

bool CLineSetShape3D::Render(RenderPass3D& pass) {
  MarkChanged();
  if (!geometry()) return false;
  // The shaded modes colour what they take in through an appearance: without one there is
  // nothing to hand them.
  if (pass.renderMode >= kFirstShadedMode && pass.renderMode <= kLastShadedMode &&
      !CurrentAppearance(pass.state))
    return false;
  if (pass.context) {
    const auto* own = dynamic_cast<const CLineStyle3D*>(GetExtra().get());
    // The shape's extra supplies the style if it is a line style; a missing extra or one of
    // another kind selects the default.
    const CLineStyle* style = own ? static_cast<const CLineStyle*>(own) : Defaults().noLine;
    pass.context->SetLineStyle(true, style);
  }
  // Comes after the style is set, because the geometry sets none itself.
  return geometry()->Render(pass);
}

}  // namespace crv
