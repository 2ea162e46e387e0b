/*
 * Carries points between the pipeline's stages and turns polygons into what the render mode needs.
 * `AddPolygon` picks the route: lines drawn at once, a shaded face appended to the face list, or
 * edges passed on through `PassAddEdge`. The routes share `MoveVertices` for the points and, for
 * faces and edges, `TakeNormal` for the facing test. The polygon's spans are working storage: the
 * line route may overwrite its points and the scanline route its normals, so a caller cannot count
 * on finding them unchanged.
 */
#include "scene3d/render/vertex_stages.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/arithmetic.h"
#include "geometry/transforms/transform_state.h"
#include "render/context/render_context.h"
#include "scene3d/graph/appearance.h"
#include "scene3d/graph/camera.h"
#include "scene3d/render/box_edges.h"
#include "scene3d/render/face_list.h"
#include "scene3d/render/scene_output.h"

namespace crv {

namespace {

constexpr int16_t kFlatFaceMode = 3;

// A normal of the current node's coordinates in world coordinates: the inverse's 3x3 part
// applied as to a column.
Vector3F WorldNormal(const Vector3F& n, const RenderPass3D& pass) {
  // Using the inverse this way keeps a normal perpendicular under uneven scaling. With x doubled,
  // the normal (1, 1, 0) becomes (0.5, 1, 0), while the surface direction (1, -1, 0) becomes (2,
  // -1, 0); their dot product is still 0.
  Transform3D inverse = CurrentTransform(pass.state);
  InvertTransform(inverse);
  const auto& m = inverse.m;
  Vector3F out;
  MakeVector3F(m[0] * n.x + m[1] * n.y + m[2] * n.z, m[3] * n.x + m[4] * n.y + m[5] * n.z,
               m[6] * n.x + m[7] * n.y + m[8] * n.z, out);
  return out;
}

Vector3F Negated(const Vector3F& v) { return {-v.x, -v.y, -v.z}; }

bool AddLines(const PolygonIn3D& polygon, RenderPass3D& pass) {
  const std::span<Vector3F> points = polygon.points;
  if (points.size() < 2) return true;
  // Projects in place, so the caller's points hold projected coordinates afterwards.
  if (polygon.stage < Stage3D::Projected)
    MoveVertices(points, points, polygon.stage, Stage3D::Projected, pass);
  const bool everySegment = pass.renderMode == 2;
  // Modes 0 and 1 draw a line quad as its single segment; mode 2 goes round all its sides.
  if (polygon.line && !everySegment) {
    const LongPoint segment[2] = {TruncatedXY(points[0]), TruncatedXY(points[1])};
    return DrawSceneLine(pass, segment);
  }
  bool result = true;
  for (size_t i = 0; i < points.size(); ++i) {
    // The remainder closes the outline: with four points the last segment runs from point 3 to
    // point 0.
    const LongPoint segment[2] = {TruncatedXY(points[i]),
                                  TruncatedXY(points[(i + 1) % points.size()])};
    result = DrawSceneLine(pass, segment);
    if (!result && !everySegment) return false;
  }
  return result;
}

// The face normal in world coordinates and whether the polygon is seen; a polygon seen from
// behind that is two-sided turns its normals round. Flat faces are judged from any stage, the
// scanline's only from the object stage (others count as seen).
bool TakeNormal(const PolygonIn3D& polygon, RenderPass3D& pass, Vector3F& normal, bool scanline) {
  normal = polygon.normals[0];
  const bool object = polygon.stage == Stage3D::Object;
  if (!object && scanline) return true;
  Vector3F first;
  // One point is enough to judge the facing, and it is moved into a local copy so that the
  // polygon's points keep their stage.
  MoveVertices(polygon.points.first(1), std::span(&first, 1), polygon.stage, Stage3D::World, pass);
  if (object) normal = WorldNormal(normal, pass);
  if (IsFaceTowardCamera(first, normal, *pass.camera)) return true;
  if (!polygon.twoSided) return false;
  normal = Negated(normal);
  if (scanline) {
    // Starts at 1 because the turned face normal goes back through `normal`, which the scanline
    // route stores in `normals[0]`. The others are still in object coordinates here; turning them
    // before the transform gives the same result as after it.
    const size_t count = polygon.perVertexNormals ? polygon.normals.size() : 1;
    for (size_t k = 1; k < count; ++k) polygon.normals[k] = Negated(polygon.normals[k]);
  }
  return true;
}

bool AddFlatFace(const PolygonIn3D& polygon, RenderPass3D& pass) {
  // Counted before any test, so a polygon that is dropped takes a number too.
  ++pass.counter;
  CAppearance3D* appearance = CurrentAppearance(pass.state);
  // Without an appearance nothing shades: a shape of only a line style makes no faces.
  if (!appearance || !pass.faceList) return true;
  Vector3F normal;
  // A face turned away is no failure, hence true.
  if (!TakeNormal(polygon, pass, normal, false)) return true;
  try {
    const size_t count = polygon.points.size();
    std::vector<Vector3F> world(count), eye(count);
    MoveVertices(polygon.points, world, polygon.stage, Stage3D::World, pass);
    MoveVertices(world, eye, Stage3D::World, Stage3D::Camera, pass);
    auto face = std::make_unique<Face3D>();
    InitFaceFromArrays(world, normal, eye, RefPtr<CObject3D>(appearance), *face);
    if (polygon.line) face->flags |= FACE_LINE;
    // Shading has to come before the append, which gives the face away.
    ShadeFaceFlat(pass, *face);
    pass.faceList->AppendFace(std::move(face));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool AddScanPolygon(const PolygonIn3D& polygon, RenderPass3D& pass) {
  // All edges of this polygon carry this one number.
  const int32_t faceNumber = ++pass.counter;
  CAppearance3D* appearance = CurrentAppearance(pass.state);
  if (!appearance) return true;
  const std::span<Vector3F> normals = polygon.normals;
  Vector3F faceNormal;
  if (!TakeNormal(polygon, pass, faceNormal, true)) return true;
  normals[0] = faceNormal;
  const size_t count = polygon.points.size();
  // A line quad's edge runs from point 0 to point 2, so it needs at least three points.
  if (count < 2 || (polygon.line && count < 3)) return true;
  try {
    std::vector<Vector3F> world(count);
    std::vector<DevicePoint3D> device(count);
    MoveVertices(polygon.points, world, polygon.stage, Stage3D::World, pass);
    ToDevicePoints(world, device, Stage3D::World, pass);
    // Bounded by both spans, so that a point and a normal exist for each index below it.
    const size_t normalCount = polygon.perVertexNormals ? std::min(count, normals.size()) : 1;
    if (polygon.stage == Stage3D::Object) {
      // Starts at 1 because `TakeNormal` has already carried the face normal to world coordinates;
      // a second transform would spoil it.
      for (size_t k = 1; k < normalCount; ++k) normals[k] = WorldNormal(normals[k], pass);
    }
    // Mode 4 shades at the corners, so its edges carry colours; mode 5 leaves the normals in place
    // and its edges carry those.
    if (pass.renderMode == 4) {
      const LightList3D lights = pass.lights ? LightList3D(*pass.lights) : LightList3D();
      for (size_t k = 0; k < normalCount; ++k) {
        Vector3F colour, second;
        appearance->Shade(world[k], normals[k], pass.camera->eye, lights, colour, second);
        normals[k] = colour;
      }
    }
    // Points without a normal of their own use the first value, which after shading is the first
    // colour.
    const auto value = [&](size_t k) { return k < normalCount ? normals[k] : normals[0]; };
    const auto addEdge = [&](size_t a, size_t b, uint8_t flags) {
      auto edge = std::make_unique<ScanEdge3D>();
      edge->flags = flags;
      // An edge that cannot be set up is simply freed, and the polygon goes on with the others.
      if (SetUpEdge(pass, world[a], world[b], value(a), value(b), device[a], device[b], faceNumber,
                    *edge))
        PassAddEdge(std::move(edge), pass);
    };
    if (polygon.line) {
      addEdge(0, 2, SCAN_EDGE_LINE);
    } else {
      for (size_t k = 0; k < count; ++k) addEdge(k, (k + 1) % count, 0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

LongPoint TruncatedXY(const Vector3F& point) {
  return {Saturate<int32_t>(point.x), Saturate<int32_t>(point.y)};
}

Transform3D EyeTransform(RenderPass3D& pass) {
  // The refresh must come first, since the view transform is read straight from the camera.
  RefreshCamera(*pass.camera);
  Transform3D eye;
  ComposeTransform(CurrentTransform(pass.state), pass.camera->viewTransform, eye);
  return eye;
}

bool MoveVertices(std::span<const Vector3F> source, std::span<Vector3F> destination, Stage3D from,
                  Stage3D to, RenderPass3D& pass) {
  // The shorter span decides how many points are handled.
  const size_t count = std::min(source.size(), destination.size());
  if (source.data() != destination.data()) std::copy_n(source.begin(), count, destination.begin());
  if (from >= to) return false;
  const std::span<Vector3F> points = destination.first(count);
  Transform3D m;
  // One matrix gathers the steps needed, relying on the stages being ordered. Object to Projected
  // combines the node's transform with the view and then projects; World to Camera uses the view
  // alone.
  if (from == Stage3D::Object) m = CurrentTransform(pass.state);
  if (to > Stage3D::World && from < Stage3D::Camera) {
    // Without a camera the destination holds just the untransformed copy.
    if (!pass.camera) return false;
    RefreshCamera(*pass.camera);
    Transform3D eye;
    ComposeTransform(m, pass.camera->viewTransform, eye);
    m = eye;
  }
  for (Vector3F& p : points) TransformPointInPlace3D(p, m);
  if (to > Stage3D::Camera && from < Stage3D::Projected)
    pass.camera->ProjectPoints(points, pass.sx, pass.sy);
  return true;
}

void ToDevicePoints(std::span<const Vector3F> points, std::span<DevicePoint3D> out, Stage3D from,
                    RenderPass3D& pass) {
  // Works on a copy, so the source points keep their stage.
  std::vector<Vector3F> projected(points.begin(), points.end());
  MoveVertices(projected, projected, from, Stage3D::Projected, pass);
  const size_t count = std::min(projected.size(), out.size());
  std::vector<LongPoint> xy(count);
  for (size_t k = 0; k < count; ++k) {
    xy[k] = {SaturateRound<int32_t>(projected[k].x), SaturateRound<int32_t>(projected[k].y)};
    // A projected depth of 0.5 becomes 536870912; depths of 2 and more saturate.
    out[k].depth = SaturateRound<int32_t>(projected[k].z * kDeviceDepthScale);
  }
  // Without a context x and y stay as projected and rounded.
  if (pass.context) MapPointsToDevice(xy, pass.context->transforms);
  for (size_t k = 0; k < count; ++k) {
    out[k].x = xy[k].x;
    out[k].y = xy[k].y;
  }
}

void UnmapDevicePoints(std::span<const LongPoint> points, std::span<Vector3F> out, bool vectors,
                       RenderPass3D& pass) {
  if (!pass.camera) return;
  Transform3D inverse = EyeTransform(pass);
  // Despite its name, the matrix is still the forward one here; its translation, the node's origin
  // in camera coordinates, must be read before the inversion.
  const Vector3F origin{static_cast<float>(inverse.m[9]), static_cast<float>(inverse.m[10]),
                        static_cast<float>(inverse.m[11])};
  InvertTransform(inverse);
  const size_t count = std::min(points.size(), out.size());
  std::vector<LongPoint> local(points.begin(), points.begin() + static_cast<ptrdiff_t>(count));
  if (pass.context) {
    if (vectors)
      UnmapVectorsFromDevice(local, pass.context->transforms);
    else
      UnmapPointsFromDevice(local, pass.context->transforms);
  }
  for (size_t k = 0; k < count; ++k) {
    out[k] = {static_cast<float>(local[k].x), static_cast<float>(local[k].y), origin.z};
    pass.camera->UnprojectPoints(std::span(&out[k], 1), pass.sx, pass.sy);
    if (vectors) {
      // A vector has no position, but the inverse below also takes the translation away. Adding
      // the origin first cancels that: with a pure shift of 10, a vector of 3 becomes 13 and comes
      // back as 3.
      out[k].x += origin.x;
      out[k].y += origin.y;
    }
    TransformPointInPlace3D(out[k], inverse);
  }
}

bool PassAddEdge(ScanEdgePtr edge, RenderPass3D& pass) {
  // The cast gives null for a missing face list or one of another kind; the edge is then freed on
  // return and the answer is false.
  auto* renderer = dynamic_cast<CScanlineRenderer3D*>(pass.faceList);
  return renderer && renderer->AddEdge(std::move(edge), pass);
}

bool AddPolygon(const PolygonIn3D& polygon, RenderPass3D& pass) {
  // The later steps read the first normal and the camera without testing them again.
  if (polygon.points.empty() || polygon.normals.empty() || !pass.camera) return false;
  switch (pass.renderMode) {
    case 0:
    case 1:
    case 2: return AddLines(polygon, pass);
    case kFlatFaceMode: return AddFlatFace(polygon, pass);
    case 4:
    case 5: return AddScanPolygon(polygon, pass);
    default: return false;
  }
}

bool AddPolygonAlternate(const PolygonIn3D&, RenderPass3D&) { return false; }

}  // namespace crv
