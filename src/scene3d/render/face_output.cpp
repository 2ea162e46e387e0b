/*
 * Turns a projected and coloured face into drawing calls. The points are rounded first, then the
 * face goes out as a segment, a polygon or a set of contours, with the context's attributes or in
 * the face's own colours. The answer of the drawing call is passed back, so the caller can stop on
 * false.
 */
#include "scene3d/render/face_output.h"

#include "base/arithmetic.h"
#include "render/attributes/pens.h"
#include "scene3d/graph/appearance.h"
#include "scene3d/render/scene_output.h"

namespace crv {

namespace {

constexpr float kRoundingThreshold = 0.00001f;

// The segment of a line face, from its point 0 to its point 2.
bool EmitLineFace(const Face3D& face, const std::vector<LongPoint>& points, RenderPass3D& pass) {
  // Too few points means nothing to draw, not a failure.
  if (points.size() < 3) return true;
  const LongPoint segment[2] = {points[0], points[2]};
  if (DrawsWithContextAttributes(face.appearance.get()) || !pass.context)
    return DrawSceneLine(pass, segment);
  const Vector3F colour = face.colours.empty() ? Vector3F{} : face.colours.front();
  const CDashedLineStyle pen(ColourRecord3D(colour), 0);
  // Must stay a named local: the pen applies for as long as it lives, which has to cover the
  // drawing call below.
  const ScopedAttributes drawn(*pass.context, {.lineStyle = &pen});
  return DrawSceneLine(pass, segment);
}

}  // namespace

int32_t RoundFaceCoordinate(float value) {
  // The half is added away from zero before the conversion: 2.5 is passed on as 3.0, and in the
  // branch below -2.5 as -3.0.
  if (value > kRoundingThreshold) return Saturate<int32_t>(double{value} + 0.5);
  if (value < kRoundingThreshold) return Saturate<int32_t>(double{value} - 0.5);
  return 0;
}

std::vector<LongPoint> FaceOutline(const Face3D& face) {
  std::vector<LongPoint> points;
  points.reserve(face.points.size());
  for (const Point2F& p : face.points)
    points.push_back({RoundFaceCoordinate(p.x), RoundFaceCoordinate(p.y)});
  return points;
}

bool EmitFace(const Face3D& face, RenderPass3D& pass) {
  const std::vector<LongPoint> points = FaceOutline(face);
  if (face.IsLine()) return EmitLineFace(face, points, pass);
  if (DrawsWithContextAttributes(face.appearance.get())) return DrawScenePolygon(pass, points);
  if (points.empty()) return true;
  return FillSceneFace(pass, points, face.colours);
}

bool EmitMultiContourFace(const Face3D& face, RenderPass3D& pass) {
  const std::vector<LongPoint> points = FaceOutline(face);
  if (DrawsWithContextAttributes(face.appearance.get()))
    return DrawSceneContours(pass, points, face.contourEnds);
  return FillSceneFaceContours(pass, points, face.contourEnds, face.colours);
}

}  // namespace crv
