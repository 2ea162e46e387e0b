/*
 * Builds unit-sized solids as cached meshes and draws them. Render is the common path: Rebuild
 * brings the cache up to date, Meshes hands it over, and the meshes are drawn in turn. Round
 * solids pick a segment count for each pass and rebuild when it changes, while the pyramid builds
 * once until its cache is released. Cubes share one static set of faces, which any of them can
 * empty. Estimates come from formulas, without building a mesh.
 */
#include "scene3d/solids/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>

#include "base/arithmetic.h"
#include "scene3d/render/render_pass.h"

namespace crv {

namespace {

constexpr uint32_t kDetailBytes = 4;
constexpr float kHalf = 0.5f;
// A sine or cosine smaller than this becomes exactly 0. In doubles sin(pi) is about 1.2e-16, which
// would leave a point at half a turn slightly off the x axis.
constexpr double kTrigZero = 1e-6;
constexpr int32_t kMinSegments = 8;
constexpr double kWholeTurn = 2 * std::numbers::pi;
const Vector3F kUp{0, 1, 0};

// The point of the base circle at angle `a`: exact zeros near the axes.
Vector3F CirclePoint(double a, float y = -kHalf) {
  const double c = std::cos(a);
  const double s = std::sin(a);
  Vector3F point;
  MakeVector3F(std::fabs(c) < kTrigZero ? 0.0 : kHalf * c, y,
               std::fabs(s) < kTrigZero ? 0.0 : kHalf * s, point);
  return point;
}

// The points at `first` x s, (first + step) x s, ... for n points.
std::vector<Vector3F> Circle(int32_t n, int32_t first, int32_t step, float y = -kHalf) {
  std::vector<Vector3F> points;
  points.reserve(static_cast<size_t>(std::max(n, 0)));
  // Angles are products, not a running sum, so rounding errors do not pile up. With n = 8, first =
  // 1 and step = 1 they run 45, 90, ... 360 degrees.
  const double s = kWholeTurn / n;
  for (int32_t i = 0; i < n; ++i) points.push_back(CirclePoint((first + i * step) * s, y));
  return points;
}

double TurnedLength(const Transform3D& t, double x, double y, double z) {
  const auto& m = t.m;
  const double tx = x * m[0] + y * m[3] + z * m[6];
  const double ty = x * m[1] + y * m[4] + z * m[7];
  const double tz = x * m[2] + y * m[5] + z * m[8];
  return std::sqrt(tx * tx + ty * ty + tz * tz);
}

MeshCache3D& CubeFaces() {
  static MeshCache3D faces;
  return faces;
}

// The estimate fields every primitive writes; the two others are the caller's.
void Estimate(RenderPass3D& pass, int32_t bytes, int32_t faces, int32_t vertices) {
  SizeEstimate3D& e = *pass.statistics;
  e.bytes = bytes;
  e.faces = faces;
  e.vertices = vertices;
  e.firstFlag = 0;
  e.secondFlag = 1;
  e.thirdFlag = 1;
}

}  // namespace

bool CPrimitiveSolid3D::Read(CObjectStream3D& stream) {
  SubRecord3D header;
  int32_t detail = 0;
  if (!stream.BeginRead(header.type, header.size) || !stream.stream().ReadFields(detail))
    return false;
  // Set only after the header and the value have both been read, so a failed read keeps the old
  // detail and meshes.
  detail_ = detail;
  ReleaseCache();
  return true;
}

bool CPrimitiveSolid3D::Write(CObjectStream3D& stream) const {
  return stream.BeginWrite(TypeId(), kDetailBytes) && stream.stream().WriteFields(detail_) &&
         stream.EndWrite(TypeId());
}

int32_t CPrimitiveSolid3D::GetBounds(Box3D& box) {
  box = {{-kHalf, -kHalf, -kHalf}, {}, {kHalf, kHalf, kHalf}};
  return 1;
}

void CPrimitiveSolid3D::SetDetail(int32_t detail) {
  // A new value must drop the meshes: the pyramid's Rebuild checks only for an empty cache and
  // would go on drawing the old side count.
  if (detail == detail_) return;
  detail_ = detail;
  ReleaseCache();
}

void CPrimitiveSolid3D::ReleaseCache() { cache_.clear(); }

void CPrimitiveSolid3D::Keep(RefPtr<CMesh3D> mesh, bool built) {
  if (built) cache_.push_back(std::move(mesh));
}

bool CPrimitiveSolid3D::Render(RenderPass3D& pass) {
  // Draws nothing; for a cube the release empties the set that all cubes share.
  if (pass.renderMode == kRenderModeHook) {
    ReleaseCache();
    return true;
  }
  if (pass.renderMode == kRenderModeEstimate) return pass.statistics && EstimateSize(pass);
  Rebuild(pass);
  // Fetched after Rebuild, which fills it. An empty set counts as failure, and the first mesh that
  // fails ends the drawing.
  const MeshCache3D& meshes = Meshes();
  if (meshes.empty()) return false;
  bool result = true;
  for (const auto& mesh : meshes) {
    result = mesh->Render(pass);
    if (!result) break;
  }
  return result;
}

int32_t CRoundSolid3D::SegmentCountForTolerance(const RenderPass3D& pass) const {
  const Transform3D& t = CurrentTransform(pass.state);
  double r = std::max(TurnedLength(t, kHalf, 0, 0), TurnedLength(t, 0, 0, kHalf));
  if (RoundInY()) r = std::max(r, TurnedLength(t, 0, kHalf, 0));
  const double size = 4 * r;
  const double d = std::max(detail_, 1);
  // Leaving here also keeps the next step in range: beyond it d / size lies between 0 and 1, and
  // size is not zero.
  if (size <= d) return kMinSegments;
  // At a uniform scale of 100 and detail 1, r is 50 and size 200; acos(0.995) is about 0.1, which
  // gives 31 segments, made even as 32.
  int32_t n = Saturate<int32_t>(kWholeTurn / (2 * std::acos(1 - d / size)));
  if (n % 2 != 0) n = SaturateAdd(n, 1);
  return MaxSegments(std::max(n, kMinSegments));
}

void CRoundSolid3D::Rebuild(RenderPass3D& pass) {
  const int32_t n = SegmentCountForTolerance(pass);
  // An empty cache is built even at an unchanged count, so released meshes come back at the next
  // drawing.
  if (!cache_.empty() && n == segments_) return;
  segments_ = n;
  ReleaseCache();
  try {
    Build(n);
  } catch (const std::bad_alloc&) {
    // What was built stays.
  }
}

void CConeSolid::Build(int32_t n) {
  // The slanted edge from the base rim to the apex on the axis; a full turn sweeps out the side.
  const std::array<Vector3F, 2> profile{{{kHalf, -kHalf, 0}, {0, kHalf, 0}}};
  auto side = MakeRef<CMesh3D>(true);
  const bool built = RevolveToMesh(profile, kWholeTurn, n, false, *side);
  Keep(side, built);
  if (built) {
    auto base = MakeRef<CMesh3D>(true);
    Keep(base, MakePolygonMesh(Circle(n, 0, 1), kUp, false, *base));
  }
  closed_ = true;
}

void CCylinderSolid::Build(int32_t n) {
  const std::vector<Vector3F> bottom = Circle(n, 1, 1);
  auto side = MakeRef<CMesh3D>(true);
  const bool built = ExtrudeToMesh(bottom, kUp, {.steps = 1, .caps = false, .closed = true}, *side);
  Keep(side, built);
  if (!built) return;
  auto lower = MakeRef<CMesh3D>(true);
  Keep(lower, MakePolygonMesh(bottom, kUp, false, *lower));
  auto upper = MakeRef<CMesh3D>(true);
  // Runs backwards over the lower cap's angles, -45 to -360 degrees at n = 8. The opposite winding
  // makes the two caps face away from each other.
  Keep(upper, MakePolygonMesh(Circle(n, -1, -1, kHalf), kUp, false, *upper));
}

void CSphereSolid::Build(int32_t n) {
  // Half a circle from pole to pole, with the poles written out so that their radius is exactly 0.
  // At n = 8 it has 9 points, turned in 16 segments.
  std::vector<Vector3F> profile{{0, -kHalf, 0}};
  for (int32_t i = 1; i < n; ++i) {
    const double a = i * std::numbers::pi / n;
    Vector3F point;
    MakeVector3F(kHalf * std::sin(a), -kHalf * std::cos(a), 0, point);
    profile.push_back(point);
  }
  profile.push_back({0, kHalf, 0});
  auto mesh = MakeRef<CMesh3D>(true);
  Keep(mesh, RevolveToMesh(profile, kWholeTurn, 2 * n, false, *mesh));
}

bool CConeSolid::EstimateSize(RenderPass3D& pass) {
  const int32_t n = SegmentCountForTolerance(pass);
  // The n side triangles and the base have 3n + n corners: n = 32 gives 33 faces and 128 vertices.
  Estimate(pass, SaturateAdd(FaceBytes(1, n), FaceBytes(n / 2, 3)), SaturateAdd(n, 1),
           SaturateMul(4, n));
  return true;
}

bool CCylinderSolid::EstimateSize(RenderPass3D& pass) {
  const int32_t n = SegmentCountForTolerance(pass);
  Estimate(pass, SaturateAdd(FaceBytes(1, n), FaceBytes(n / 2, 4)), SaturateAdd(n, 2),
           SaturateMul(6, n));
  return true;
}

bool CSphereSolid::EstimateSize(RenderPass3D& pass) {
  const int32_t n = SegmentCountForTolerance(pass);
  const int32_t square = SaturateMul(n, n);
  // There are n bands of 2n faces, four corners each: n = 8 gives 128 faces and 512 vertices.
  Estimate(pass, FaceBytes(square, 4), SaturateMul(2, square), SaturateMul(8, square));
  return true;
}

int32_t CPyramidSolid::Sides() const {
  return std::clamp(detail_, kMinPyramidSides, kMaxPyramidSides);
}

void CPyramidSolid::Rebuild(RenderPass3D&) {
  if (!cache_.empty()) return;
  const int32_t n = Sides();
  try {
    const double s = kWholeTurn / n;
    for (int32_t i = 1; i <= n; ++i) {
      // Corner i precedes corner i - 1 so that the triangle runs counter-clockwise seen from
      // outside.
      const std::array<Vector3F, 3> triangle{
          {{0, kHalf, 0}, CirclePoint(i * s), CirclePoint((i - 1) * s)}};
      auto face = MakeRef<CMesh3D>(true);
      const bool built = MakePolygonMesh(triangle, kUp, false, *face);
      Keep(face, built);
      if (!built) break;
    }
    auto base = MakeRef<CMesh3D>(true);
    Keep(base, MakePolygonMesh(Circle(n, 1, 1), kUp, false, *base));
  } catch (const std::bad_alloc&) {
    // What was built stays.
  }
  closed_ = true;
}

bool CPyramidSolid::EstimateSize(RenderPass3D& pass) {
  const int32_t n = Sides();
  Estimate(pass, SaturateAdd(FaceBytes(1, n), FaceBytes(n / 2, 3)), SaturateAdd(n, 1),
           SaturateMul(4, n));
  return true;
}

// The reference is to the live set, so destroying or releasing any cube empties it for its holder
// too.
const MeshCache3D& SharedCubeFaces() { return CubeFaces(); }

void BuildCubeFaces() {
  MeshCache3D& faces = CubeFaces();
  if (!faces.empty()) return;
  constexpr float h = kHalf;
  // In order, the faces at z = -0.5, y = 0.5, x = -0.5, y = -0.5, x = 0.5 and z = 0.5, each
  // counter-clockwise from outside.
  static constexpr std::array<std::array<Vector3F, 4>, 6> kFaces{{
      {{{h, h, -h}, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}}},
      {{{h, h, -h}, {-h, h, -h}, {-h, h, h}, {h, h, h}}},
      {{{-h, h, -h}, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}}},
      {{{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}},
      {{{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}},
      {{{h, h, h}, {-h, h, h}, {-h, -h, h}, {h, -h, h}}},
  }};
  try {
    for (const auto& points : kFaces) {
      auto face = MakeRef<CMesh3D>(true);
      if (MakePolygonMesh(points, {0, 0, 1}, false, *face)) faces.push_back(std::move(face));
    }
  } catch (const std::bad_alloc&) {
    // The faces built so far serve.
  }
}

void ReleaseCubeFaces() { CubeFaces().clear(); }

CCubeSolid::~CCubeSolid() { ReleaseCubeFaces(); }

void CCubeSolid::ReleaseCache() { ReleaseCubeFaces(); }

void CCubeSolid::Rebuild(RenderPass3D&) { BuildCubeFaces(); }

const MeshCache3D& CCubeSolid::Meshes() const { return SharedCubeFaces(); }

bool CCubeSolid::EstimateSize(RenderPass3D& pass) {
  Estimate(pass, FaceBytes(3, 4), 6, 24);
  return true;
}

CPyramidShape3D::CPyramidShape3D(int32_t sides) {
  // Names the base class because this class's own SetDetail ignores its argument; detail() then
  // gives the solid what the base stored.
  static_cast<void>(CShape3D::SetDetail(sides));
  SetGeometry(MakeRef<CPyramidSolid>(detail()));
}

CCubeShape3D::CCubeShape3D() {
  static_cast<void>(CShape3D::SetDetail(4));
  SetGeometry(MakeRef<CCubeSolid>());
}

}  // namespace crv
