#include "scene3d/render/face_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "scene3d/render/depth_sort.h"
#include "scene3d/render/face_list.h"

namespace crv {
namespace {

// A wavy ring of `points` vertices about `centre`, of radius `radius`, in the plane
// z = centre.z + slope x, its projection its eye x and y.
Face3D Ring(int points, Vector3F centre, float radius, float slope) {
  Face3D face;
  for (int k = 0; k < points; ++k) {
    const double angle = 2 * std::numbers::pi * k / points;
    const double r = radius * (1 + 0.2 * std::sin(7 * angle));
    const auto x = static_cast<float>(centre.x + r * std::cos(angle));
    const auto y = static_cast<float>(centre.y + r * std::sin(angle));
    const Vector3F eye{x, y, centre.z + slope * (x - centre.x)};
    face.vertices.push_back({.position = eye, .eye = eye});
    face.points.push_back({x, y});
  }
  UpdateFaceDepthRange(face);
  return face;
}

Face3D Triangle(Vector3F a, Vector3F b, Vector3F c) {
  Face3D face;
  for (const Vector3F& e : {a, b, c}) {
    face.vertices.push_back({.position = e, .eye = e});
    face.points.push_back({e.x, e.y});
  }
  UpdateFaceDepthRange(face);
  return face;
}

// The plane tests answer with runs as they do vertex by vertex: for planes through the ring's
// own plane, nearly parallel ones just above and below it within and beyond the tolerance, and
// planes across it, at small and at huge coordinates.
TEST(FaceRuns, PlaneTestsAnswerAsEveryVertexDoes) {
  const struct {
    float scale;
    double tolerance;
  } cases[] = {{1, 0.01}, {1e8f, 1.5e4}};
  std::mt19937 random(7);
  for (const auto& [scale, tolerance] : cases) {
    const Vector3F centre{0.3f * scale, -0.2f * scale, -2 * scale};
    Face3D ring = Ring(2000, centre, scale, 0.4f);
    const FaceRuns runs(ring);
    std::uniform_real_distribution<float> spread(-1.5f * scale, 1.5f * scale);
    std::uniform_real_distribution<float> tilt(-1e-4f, 1e-4f);
    std::uniform_real_distribution<double> offset(-3 * tolerance, 3 * tolerance);
    int above = 0, below = 0;
    for (int k = 0; k < 400; ++k) {
      // Three points of a plane: near the ring's own, or any.
      const bool nearlyParallel = k % 2 == 0;
      Vector3F corner[3];
      for (Vector3F& c : corner) {
        const float x = spread(random), y = spread(random);
        const double z = nearlyParallel
                             ? centre.z + (0.4 + tilt(random)) * (x - centre.x) + offset(random)
                             : spread(random);
        c = {x, y, static_cast<float>(z)};
      }
      Face3D plane = Triangle(corner[0], corner[1], corner[2]);
      Face3D bare = ring;
      const bool expected = HasVertexBeforePlane(bare, plane, tolerance);
      EXPECT_EQ(HasVertexBeforePlane(ring, plane, tolerance, &runs), expected) << scale << " " << k;
      EXPECT_EQ(HasVertexBeyondPlane(plane, ring, tolerance, &runs),
                HasVertexBeyondPlane(plane, bare, tolerance))
          << scale << " " << k;
      (expected ? above : below) += 1;
    }
    // Both answers were met.
    EXPECT_GT(above, 40) << scale;
    EXPECT_GT(below, 40) << scale;
  }
}

// A point inside by the runs is a point inside by the even-odd count over every edge: at a grid
// of points, at the vertices themselves and at their heights.
TEST(FaceRuns, PointsInsideAnswerAsEveryEdgeDoes) {
  Face3D ring = Ring(1500, {0, 0, -5}, 10, 0);
  ring.points[700].y = std::numeric_limits<float>::quiet_NaN();
  const FaceRuns runs(ring);
  const auto everyEdge = [&](const Point2F& point) {
    std::vector<double> xs, ys;
    for (const Point2F& p : ring.points) {
      xs.push_back(double{p.x} - point.x);
      ys.push_back(double{p.y} - point.y);
    }
    return OriginInsidePolygon(xs, ys);
  };
  std::vector<Point2F> probes;
  for (float x = -13; x <= 13; x += 0.37f)
    for (float y = -13; y <= 13; y += 0.41f) probes.push_back({x, y});
  for (size_t k = 0; k < ring.points.size(); k += 7) {
    probes.push_back(ring.points[k]);
    probes.push_back({0, ring.points[k].y});
  }
  int inside = 0;
  for (const Point2F& probe : probes) {
    const bool expected = everyEdge(probe);
    EXPECT_EQ(runs.MayHoldHeight(probe.y) && runs.HoldsPoint(ring, probe), expected)
        << probe.x << ", " << probe.y;
    inside += expected;
  }
  EXPECT_GT(inside, 500);
}

}  // namespace
}  // namespace crv
