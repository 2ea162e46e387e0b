#include "scene3d/solids/polyline3d.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scene3d/render/render_pass.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// Notes the x extent of every quad it is handed.
class CRecordingPolyline3D final : public CPolyline3D {
 public:
  using CPolyline3D::CPolyline3D;
  bool EmitQuad(RenderPass3D&, std::span<Vector3F, 4> quad) override {
    runs.emplace_back(std::min(quad[0].x, quad[1].x), std::max(quad[0].x, quad[1].x));
    quads.push_back({quad[0], quad[1], quad[2], quad[3]});
    return true;
  }
  std::vector<std::pair<float, float>> runs;
  std::vector<std::array<Vector3F, 4>> quads;
};

// A piece along x from 0 to `length`: a piece starts at its earlier point.
CRecordingPolyline3D Along(float length, int16_t pattern, double unit) {
  CRecordingPolyline3D line;
  const Vector3F ends[] = {{0, 0, 0}, {length, 0, 0}};
  EXPECT_TRUE(line.SetPoints(ends, {0, 1, 0}));
  line.SetDashPattern(pattern, 0.1);
  line.SetDashUnit(unit);
  return line;
}

TEST(Polyline3D, DashPatternsGiveTheirRuns) {
  using Runs = std::vector<std::pair<float, float>>;
  const struct {
    float length;
    int16_t pattern;
    Runs runs;
  } cases[] = {{10, 2, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}}},
               {8.5f, 2, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
               {12, 1, {{0, 4}, {5, 9}}},
               {5, 0, {{0, 5}}},
               {0.05f, 2, {}}};
  for (const auto& [length, pattern, runs] : cases) {
    CRecordingPolyline3D line = Along(length, pattern, 1);
    RenderPass3D pass;
    EXPECT_TRUE(line.Render(pass));
    EXPECT_EQ(line.runs, runs) << length << " " << pattern;
  }
  // A unit that would never end the walk draws the piece solid.
  for (const double unit : {0.0, -1.0, 1e-9}) {
    CRecordingPolyline3D line = Along(10, 2, unit);
    RenderPass3D pass;
    EXPECT_TRUE(line.Render(pass));
    EXPECT_EQ(line.runs, (Runs{{0, 10}})) << unit;
  }
  EXPECT_EQ(DashPatterns3D(43).size(), 37u);
  EXPECT_TRUE(DashPatterns3D(44).empty());
}

TEST(Polyline3D, ClosedLinesJoinTheirEndsAndRibbonsLieAcrossTheDirection) {
  for (const bool closed : {false, true}) {
    CRecordingPolyline3D line(closed);
    const Vector3F points[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    ASSERT_TRUE(line.SetPoints(points, {0, 0, 2}));
    line.SetWidth(4);
    RenderPass3D pass;
    EXPECT_TRUE(line.Render(pass));
    EXPECT_EQ(line.quads.size(), closed ? 3u : 2u);
    // From point 0 to point 1, two units to each side along z.
    EXPECT_EQ(line.quads[0][0], (Vector3F{0, 0, 2}));
    EXPECT_EQ(line.quads[0][1], (Vector3F{10, 0, 2}));
    EXPECT_EQ(line.quads[0][3], (Vector3F{0, 0, -2}));
    if (closed) {
      // The closing piece runs from the last point back to the first.
      EXPECT_EQ(line.quads[2][0], (Vector3F{10, 10, 2}));
      EXPECT_EQ(line.quads[2][1], (Vector3F{0, 0, 2}));
    }
    Box3D box;
    EXPECT_EQ(line.GetBounds(box), 3);
    EXPECT_EQ(box.minimum, (Vector3F{-2, -2, 0}));
    EXPECT_EQ(box.maximum, (Vector3F{12, 12, 0}));
  }
  CRecordingPolyline3D single;
  const Vector3F one[] = {{1, 1, 1}};
  ASSERT_TRUE(single.SetPoints(one, {0, 1, 0}));
  RenderPass3D pass;
  EXPECT_TRUE(single.Render(pass));
  EXPECT_TRUE(single.quads.empty());
  // A new line lies along z until its width is set.
  EXPECT_EQ(CPolyline3D().sideOffset, (Vector3F{0, 0, 0.5f}));
}

TEST(Polyline3D, TheBodyCarriesPointsDirectionAndPattern) {
  CPolyline3D line(true);
  const Vector3F points[] = {{1, 2, 3}, {4, 5, 6}};
  ASSERT_TRUE(line.SetPoints(points, {0, 0, 1}));
  line.SetDashPattern(7, 0.25);
  line.SetDashUnit(3);
  line.SetWidth(8);
  const Bytes body = Written3D([&](auto& stream) { EXPECT_TRUE(line.Write(stream)); });
  CPolyline3D read;
  ASSERT_TRUE(Read3D(body, [&](auto& stream) { EXPECT_TRUE(read.Read(stream)); }));
  EXPECT_TRUE(read.closed);
  EXPECT_EQ(read.points.size(), 2u);
  EXPECT_EQ(read.dashIndex, 7);
  EXPECT_EQ(read.width, 8);
  EXPECT_EQ(read.sideOffset, (Vector3F{0, 0, 4}));
  // The bounds come from the points: the box moved by the side offset, then half the width out.
  Box3D bounds;
  EXPECT_EQ(read.GetBounds(bounds), 2);
  EXPECT_EQ(bounds.minimum, (Vector3F{-3, -2, 3}));
  EXPECT_EQ(bounds.maximum, (Vector3F{8, 9, 6}));
  EXPECT_EQ(Written3D([&](auto& stream) { EXPECT_TRUE(read.Write(stream)); }), body);
  const auto copy = CloneAs(line);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->closed);
  EXPECT_EQ(Written3D([&](auto& stream) { EXPECT_TRUE(copy->Write(stream)); }), body);
  for (size_t size = 0; size < body.size(); ++size) {
    const Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size));
    CPolyline3D partial;
    Read3D(cut, [&](auto& stream) { EXPECT_FALSE(partial.Read(stream)) << size; });
  }
}

}  // namespace
}  // namespace crv
