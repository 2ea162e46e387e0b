// Outlines of many points drawn through the exports: a closed curve through points and an open
// spline, each as long as a poly primitive holds, on the surface and in the import filter's
// metafile. The points lie on a wavy ring known in closed form, so the mathematics says where
// the outline must be; wmf2gd draws the metafile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "support/library/library_fixture.h"
#include "support/model/riff_builder.h"
#include "support/png_file.h"

namespace crv {
namespace {

const RECT kWhole{0, 0, 800, 600};

// The ring: radius 25000 + 2000 sin 7a about (30000, 30000), in world units.
double RingRadius(double a) { return 25000 + 2000 * std::sin(7 * a); }

// A path shape of `n` points on the ring, as a poly primitive's stored items (212 the points,
// 116 a type byte each) with a black cosmetic pen (line style kind 2, an RGB colour record,
// dash 0). A curve through points has type 3 at every point and closes on a copy of the first
// point, typed 0x83; a spline has 0x20 between two plain ends and stays open.
Bytes RingShape(int n, bool curve) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    points.emplace_back(int32_t(std::lround(30000 + RingRadius(a) * std::cos(a))),
                        int32_t(std::lround(30000 + RingRadius(a) * std::sin(a))));
  }
  Bytes types(size_t(n), curve ? 0x03 : 0x20);
  if (curve) {
    points.push_back(points.front());
    types.push_back(0x83);
  } else {
    types.front() = types.back() = 0;
  }
  const Bytes pen = Concat({Half(2), Bytes{0, 0, 0, 0, 0, 0, 0}, Half(0)});
  const Bytes attributes = Concat({Tag(0x800000C0), Item(192, pen), Tag(0x800000C1)});
  return Shape(PolyPrimitive(points, types), attributes);
}

// How a picture of the ring is wrong. The ring's top, right and bottom in the picture place it;
// then every inked pixel must lie within 4 pixels of the ring (wmf2gd draws a wider pen), and every
// half degree along the ring must have ink within 2 pixels (the spline's open end excepted).
struct RingFaults {
  int64_t inked = 0, stray = 0, uncovered = 0;
};
RingFaults JudgeRing(int width, int height, const std::function<bool(int, int)>& inked) {
  RingFaults faults;
  int top = height, bottom = -1, left = width, right = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (inked(x, y)) {
        ++faults.inked;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  if (faults.inked == 0) return faults;
  // The ring's extent in world units, sampled finely.
  double wTop = 1e9, wBottom = -1e9, wLeft = 1e9, wRight = -1e9;
  for (int k = 0; k < 36000; ++k) {
    const double a = 2 * std::numbers::pi * k / 36000;
    wTop = std::min(wTop, RingRadius(a) * std::sin(a));
    wBottom = std::max(wBottom, RingRadius(a) * std::sin(a));
    wLeft = std::min(wLeft, RingRadius(a) * std::cos(a));
    wRight = std::max(wRight, RingRadius(a) * std::cos(a));
  }
  const double scale = (bottom - top) / (wBottom - wTop);
  const double cx = left - wLeft * scale, cy = top - wTop * scale;
  // Distance from a pixel to the ring, by the radius at its angle: the ring is flat enough that
  // this is within a few per cent of the true distance.
  const auto away = [&](int x, int y) {
    const double dx = (x - cx) / scale, dy = (y - cy) / scale;
    return std::abs(std::hypot(dx, dy) - RingRadius(std::atan2(dy, dx))) * scale;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (inked(x, y) && away(x, y) > 4) ++faults.stray;
  for (int k = 1; k < 719; ++k) {
    const double a = 2 * std::numbers::pi * k / 720;
    const int x = int(std::lround(cx + RingRadius(a) * std::cos(a) * scale));
    const int y = int(std::lround(cy + RingRadius(a) * std::sin(a) * scale));
    bool found = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        found = found || (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height &&
                          inked(x + dx, y + dy));
    faults.uncovered += !found;
  }
  return faults;
}

void ExpectWholeRing(const RingFaults& faults) {
  EXPECT_GT(faults.inked, 1000);
  EXPECT_EQ(faults.stray, 0);
  EXPECT_EQ(faults.uncovered, 0);
}

using LongOutlines = LibraryTest;

TEST_F(LongOutlines, ACurveRingAndASplineOfManyPointsDrawWholeOnTheSurfaceAndInTheMetafile) {
  const struct {
    int points;
    bool curve;
  } rows[] = {{256, true}, {1023, true}, {2740, true}, {8000, true}, {2740, false}, {8000, false}};
  for (const auto& [n, curve] : rows) {
    const std::string name = std::string(curve ? "curve-" : "spline-") + std::to_string(n);
    SCOPED_TRACE(name);
    const std::string drawing = OneSheetFile({RingShape(n, curve)}, name + ".kq8");
    void* loaded = LOADDRAWING(drawing.c_str());
    ASSERT_NE(loaded, nullptr);
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFF);
    ASSERT_EQ(DRAWPAGE(loaded, surface, &kWhole, nullptr, 1, 1), 1);
    FREEDRAWING(loaded);
    (void)WritePng(PicturePath("library-long-" + name + ".png"), pixels, 800, 600);
    ExpectWholeRing(JudgeRing(800, 600, [&](int x, int y) {
      return (pixels[size_t(y) * 800 + size_t(x)] & 0xFFFFFF) == 0;
    }));

    ImportFileSpec spec{};
    std::strncpy(spec.path, drawing.c_str(), sizeof spec.path - 1);
    const std::string metafile = BuildPath("library-long-" + name + ".wmf");
    const std::string picture = PicturePath("library-long-" + name + "-wmf.png");
    ImportPictureInfo info{};
    ASSERT_EQ(OUTPUTGR(nullptr, 0, &spec, metafile.c_str(), &info, 0, 0, 0), FILTER_OK);
    ASSERT_EQ(
        RunCommand("wmf2gd -t png -o '" + picture + "' '" + metafile + "' >/dev/null 2>&1").status,
        0);
    const auto read = ReadPng(picture);
    ASSERT_TRUE(read);
    ExpectWholeRing(
        JudgeRing(read->width, read->height, [&](int x, int y) { return read->At(x, y) == 0u; }));
  }
}

}  // namespace
}  // namespace crv
