/*
 * Feeds small hand-made outlines to the outline solid's splitting, profile, grouping and crossing
 * code and compares the results with figures worked out by hand. A subclass stands in for a real
 * solid: the base code divides a contour at its corners and hands each piece to the overridden
 * BuildRun, which stores it instead of making meshes. The grouping tests move a list of polygons
 * into such a solid and read the contours it then holds, while the profile, area and crossing
 * tests call free functions on plain point arrays.
 */
#include "scene3d/solids/outline_solid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/elements/element.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/solids/contour_groups.h"

namespace crv {
namespace {

// Records the runs it is handed.
class RunRecorder final : public COutlineSolid3D {
 public:
  // The outline may be left null, which suits tests that pass points straight to
  // SplitRunsAtCorners.
  explicit RunRecorder(std::unique_ptr<CElementList> outline = nullptr)
      : COutlineSolid3D(std::move(outline), 1) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<RunRecorder>(*this); }
  int32_t GetBounds(Box3D&) override { return 0; }
  // Forwards to the base, so the Render test exercises the base's own decision to draw or not.
  bool Render(RenderPass3D& pass) override { return COutlineSolid3D::Render(pass); }
  bool EstimateSize(RenderPass3D&) override { return true; }
  // Copies the points because a span owns nothing; the record can then be read after the split has
  // returned.
  bool BuildRun(MeshList3D&, std::span<const Vector3F> points, bool closed) override {
    runs.push_back({std::vector<Vector3F>(points.begin(), points.end()), closed});
    return true;
  }
  bool BuildMeshes(RenderPass3D&) override { return true; }

  struct Run {
    std::vector<Vector3F> points;
    bool closed;
  };
  // Grows across calls, so a test that splits several contours with one solid clears it before
  // each new split.
  std::vector<Run> runs;
};

// The first point is not repeated at the end. With 64 points the direction turns by 360 / 64 =
// 5.625 degrees at each.
std::vector<Vector3F> Circle(int count, double radius) {
  std::vector<Vector3F> points;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    points.push_back(
        {static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 0});
  }
  return points;
}

CGraphicElement Polygon(const std::vector<LongPoint>& points) {
  return InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0);
}

// Gives count + 1 points: at i == count the modulo brings the angle back to 0, so the last point
// equals the first exactly and the contour is closed.
std::vector<LongPoint> Ring(int count, int radius, int cx = 0, int cy = 0) {
  std::vector<LongPoint> points;
  for (int i = 0; i <= count; ++i) {
    const double a = 2 * std::numbers::pi * (i % count) / count;
    points.push_back({cx + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                      cy + static_cast<int32_t>(std::lround(radius * std::sin(a)))});
  }
  return points;
}

TEST(OutlineSolid, RunsSplitAtSharpCorners) {
  RunRecorder solid;
  MeshList3D meshes;
  const std::vector<Vector3F> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  ASSERT_TRUE(solid.SplitRunsAtCorners(meshes, square, true));
  // Neighbouring runs share their corner point, so four corners give four runs of two points, the
  // last ending where the first began.
  ASSERT_EQ(solid.runs.size(), 4u);
  for (const auto& run : solid.runs) EXPECT_EQ(run.points.size(), 2u);
  EXPECT_EQ(solid.runs[3].points[1], square[0]);

  solid.runs.clear();
  ASSERT_TRUE(solid.SplitRunsAtCorners(meshes, Circle(64, 100), true));
  ASSERT_EQ(solid.runs.size(), 1u);
  EXPECT_TRUE(solid.runs[0].closed);

  // A circle with one point pulled out: one sharp corner, its neighbours just short of one.
  std::vector<Vector3F> drop = Circle(64, 100);
  // Moving the point from radius 100 to 115 makes a turn of about 115 degrees there and about 49
  // degrees at each neighbour. A lone corner leaves nothing to divide, so one run of 64 points is
  // expected.
  drop[20] = {drop[20].x * 1.15f, drop[20].y * 1.15f, 0};
  solid.runs.clear();
  ASSERT_TRUE(solid.SplitRunsAtCorners(meshes, drop, true));
  ASSERT_EQ(solid.runs.size(), 1u);
  EXPECT_EQ(solid.runs[0].points.size(), 64u);

  // An open profile with right-angled corners at points 3 and 7.
  const std::vector<Vector3F> open = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0},
                                      {3, 2, 0}, {3, 3, 0}, {3, 4, 0}, {4, 4, 0}, {5, 4, 0}};
  solid.runs.clear();
  ASSERT_TRUE(solid.SplitRunsAtCorners(meshes, open, false));
  ASSERT_EQ(solid.runs.size(), 3u);
  // Points 0 to 3, 3 to 7 and 7 to 9 make runs of 4, 5 and 3: twelve from ten points, since both
  // corners count twice.
  EXPECT_EQ(solid.runs[0].points.size(), 4u);
  EXPECT_EQ(solid.runs[1].points.size(), 5u);
  EXPECT_EQ(solid.runs[2].points.size(), 3u);
  EXPECT_FALSE(solid.runs[2].closed);
}

TEST(OutlineSolid, ProfilesDropPointsOnTheLineAndAreasHaveASign) {
  std::vector<Vector3F> profile;
  // (5, 0) lies about half a unit off the line from (0, 0) to (10, 1) and is dropped; (10, 1) lies
  // a full unit off the line between its neighbours and stays.
  const LongPoint points[] = {{0, 0}, {5, 0}, {10, 1}, {20, 0}};
  ProfileFromPoints(points, profile);
  const std::vector<Vector3F> expected = {{0, 0, 0}, {10, 1, 0}, {20, 0, 0}};
  EXPECT_EQ(profile, expected);
  std::vector<Vector3F> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  EXPECT_EQ(OutlineArea(square), 100);
  // The same points in the opposite order enclose the same area, so only the sign changes.
  std::reverse(square.begin(), square.end());
  EXPECT_EQ(OutlineArea(square), -100);
}

TEST(OutlineSolid, ProfilesOfDenseOutlinesKeepTheirShape) {
  // A polygon whose every point lies within a unit of the line to the next one: each dropped
  // point must stay within a unit or so of the profile, however many were dropped before it.
  constexpr double kRadius = 20000;
  // Points are about 90 units apart for 700 and about 3 for 20,000. Before rounding, each rises at
  // most some 0.2 units above the line between its neighbours, so a test against neighbours alone
  // could drop the whole arc.
  for (const int n : {700, 20000}) {
    std::vector<LongPoint> points;
    for (int i = 0; i < n; ++i) {
      const double a = std::numbers::pi * i / (n - 1);
      points.push_back({static_cast<int32_t>(std::lround(kRadius * std::cos(a))),
                        static_cast<int32_t>(std::lround(kRadius * std::sin(a)))});
    }
    std::vector<Vector3F> profile;
    ProfileFromPoints(points, profile);
    EXPECT_LT(profile.size(), points.size() / 2) << n;
    double farthest = 0;
    // Kept from one point to the next, so the search never returns to earlier segments and does
    // not rescan the whole profile for each of the 20,000 points.
    size_t segment = 0;
    for (const LongPoint& p : points) {
      // The profile runs in the outline's order: the nearest segment is this one or later.
      double nearest = INFINITY;
      for (size_t k = segment; k + 1 < profile.size(); ++k) {
        const double ax = profile[k].x, ay = profile[k].y;
        const double bx = profile[k + 1].x - ax, by = profile[k + 1].y - ay;
        const double t =
            std::clamp(((p.x - ax) * bx + (p.y - ay) * by) / (bx * bx + by * by), 0.0, 1.0);
        const double d = std::hypot(p.x - ax - t * bx, p.y - ay - t * by);
        if (d < nearest) nearest = d, segment = k;
        // A projection that falls before the segment's end settles the search; only one clamped to
        // 1 can have a nearer segment further on.
        if (t < 1) break;
      }
      farthest = std::max(farthest, nearest);
    }
    EXPECT_LE(farthest, 1.5) << n;
  }
}

TEST(OutlineSolid, ContoursGroupIntoOuterOnesAndTheirHoles) {
  auto outline = std::make_unique<CElementList>();
  outline->elements.push_back(Polygon(Ring(32, 1000)));
  outline->elements.push_back(Polygon(Ring(32, 400)));
  // A second shape inside the first ring's hole keeps to itself.
  CGraphicElement second = Polygon(Ring(16, 100));
  // Set before push_back, which stores a copy. Only this contour is marked, and the ring of radius
  // 50 after it is still expected in its group.
  second.spare = 1;
  outline->elements.push_back(second);
  outline->elements.push_back(Polygon(Ring(16, 50)));
  RunRecorder solid(std::move(outline));
  ASSERT_TRUE(BuildContourGroups(solid));
  ASSERT_EQ(solid.contours.size(), 2u);
  ASSERT_EQ(solid.contours[0].size(), 1u);
  // The numbers are positions in the outline's element list and do not restart for each shape,
  // hence 2 and 3 for the second.
  EXPECT_EQ(solid.contours[0][0].contours, (std::vector<int16_t>{0, 1}));
  ASSERT_EQ(solid.contours[1].size(), 1u);
  EXPECT_EQ(solid.contours[1][0].contours, (std::vector<int16_t>{2, 3}));
  ReleaseOutlineCaches(solid);
  EXPECT_TRUE(solid.contours.empty());
}

TEST(OutlineSolid, AHoleOnItsOuterContourIsTestedFromItsNextPoint) {
  auto outline = std::make_unique<CElementList>();
  outline->elements.push_back(Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
  // (100, 50) lies on the square's right edge, where inside or outside is undecided; the next
  // point, (50, 40), is clearly inside.
  outline->elements.push_back(Polygon({{100, 50}, {50, 40}, {50, 60}, {100, 50}}));
  RunRecorder solid(std::move(outline));
  ASSERT_TRUE(BuildContourGroups(solid));
  ASSERT_EQ(solid.contours.size(), 1u);
  ASSERT_EQ(solid.contours[0].size(), 1u);
  EXPECT_EQ(solid.contours[0][0].contours.size(), 2u);
}

TEST(OutlineSolid, NothingDrawsWithoutBoundsOrWithBoundsOfAPoint) {
  RenderPass3D pass;
  pass.renderMode = 3;
  RunRecorder none;
  EXPECT_FALSE(none.Render(pass));
  auto outline = std::make_unique<CElementList>();
  outline->elements.push_back(Polygon({{5, 5}, {5, 5}, {5, 5}}));
  RunRecorder point(std::move(outline));
  EXPECT_FALSE(point.Render(pass));
  // The same point-sized outline that was just refused is accepted in this mode.
  pass.renderMode = kRenderModeHook;
  EXPECT_TRUE(point.Render(pass));
}

TEST(OutlineSolid, SelfIntersectionTests) {
  // The edges (0, 0) to (100, 100) and (100, 0) to (0, 100) meet at (50, 50). The first point is
  // not repeated here, unlike in the polygons above.
  const LongPoint figureEight[] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};
  EXPECT_TRUE(ContourCrossesItself(figureEight));
  const LongPoint square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  EXPECT_FALSE(ContourCrossesItself(square));
  EXPECT_TRUE(SegmentsCross({0, 0}, {10, 10}, {0, 10}, {10, 0}));
  EXPECT_FALSE(SegmentsCross({0, 0}, {10, 0}, {0, 5}, {10, 5}));
  // The square moved by 50 both ways: the outlines meet at (100, 50) and (50, 100).
  const LongPoint shifted[] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
  EXPECT_TRUE(ContoursCross(square, shifted));
  // A rectangle around the origin that meets the x axis at -1 and 2. The one below, from x = 3 to
  // 5, has both meetings on the same side of the origin and gives a hugely negative result instead
  // of a position.
  const std::vector<double> xs = {-1, 2, 2, -1}, ys = {-1, -1, 1, 1};
  EXPECT_DOUBLE_EQ(NearestCrossing(xs, ys), 2);
  const std::vector<double> away = {3, 5, 5, 3};
  EXPECT_LT(NearestCrossing(away, ys), -1e30);
}

}  // namespace
}  // namespace crv
