// Path shapes drawn through the GDI device against the same figures as SVG through librsvg,
// which shares nothing with the library: away from the edges, every pixel agrees.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/primitives/regular_polygon_primitive.h"
#include "paint/default_attributes.h"
#include "render/attributes/plain_fills.h"
#include "support/library/library_fixture.h"
#include "support/model/stream_fixtures.h"
#include "support/png_file.h"

namespace crv {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Figure {
  RefPtr<CPathPrimitive> primitive;
  uint8_t r, g, b;
  std::string svg;  // the same figure, with its fill left out
};

std::string Points(const std::vector<LongPoint>& points) {
  std::string text;
  for (const LongPoint& p : points) text += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  return text;
}

// A five-pointed star of outer radius 100 and inner radius 50 about (450, 420), its first point
// straight up, as the library lays out a star from its centre and first vertex.
std::string StarPolygon() {
  std::string text;
  for (int k = 0; k < 10; ++k) {
    const double radius = k % 2 ? 50.0 : 100.0;
    const double angle = std::numbers::pi / 2 + k * std::numbers::pi / 5;
    text += std::to_string(450 + radius * std::cos(angle)) + "," +
            std::to_string(420 - radius * std::sin(angle)) + " ";
  }
  return "<polygon points=\"" + text + "\"";
}

std::vector<Figure> Figures() {
  const std::vector<LongPoint> concave{{40, 40}, {240, 60}, {150, 120}, {260, 220}, {30, 200}};
  // Two cubic segments, back to where they began.
  const std::vector<LongPoint> curve{{580, 60},  {700, 20},  {780, 120}, {720, 200},
                                     {660, 260}, {560, 220}, {580, 60}};
  return {
      {MakeRef<CPolyPrimitive>(0, concave, true), 220, 30, 30,
       "<polygon points=\"" + Points(concave) + "\""},
      {MakeRef<CEllipsePrimitive>(LongRect{300, 40, 520, 200}), 30, 60, 220,
       "<ellipse cx=\"410\" cy=\"120\" rx=\"110\" ry=\"80\""},
      {MakeRef<CPolyPrimitive>(kPatternBezier, curve, false), 20, 160, 60,
       "<path d=\"M 580 60 C 700 20 780 120 720 200 C 660 260 560 220 580 60 Z\""},
      {MakeRef<CEllipsePrimitive>(LongRect{50, 320, 250, 520}), 200, 0, 200,
       "<circle cx=\"150\" cy=\"420\" r=\"100\""},
      {MakeRef<CRegularPolygonPrimitive>(LongPoint{450, 420}, LongPoint{450, 320}, 50, 5, 0), 255,
       140, 0, StarPolygon()},
      {MakeRef<CRectPrimitive>(LongRect{580, 320, 760, 520}, 60), 0, 190, 210,
       "<rect x=\"580\" y=\"320\" width=\"180\" height=\"200\" rx=\"30\" ry=\"30\""},
  };
}

std::string Svg(const std::vector<Figure>& figures) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\">"
      "<rect width=\"800\" height=\"600\" fill=\"white\"/>";
  for (const Figure& f : figures)
    svg += f.svg + " fill=\"rgb(" + std::to_string(f.r) + "," + std::to_string(f.g) + "," +
           std::to_string(f.b) + ")\"/>";
  return svg + "</svg>";
}

using SvgComparison = LibraryTest;

TEST_F(SvgComparison, FilledFiguresMatchLibrsvgAwayFromTheirEdges) {
  const std::vector<Figure> figures = Figures();
  auto group = MakeRef<CGroupObject>();
  for (const Figure& f : figures) {
    auto shape = MakeRef<CPathShape>(f.primitive);
    const CSolidFill fill(RgbRecord(f.r, f.g, f.b));
    const auto record = AttributeRecordOf<CFill>(&fill, kAttributeCodeFill);
    shape->SetFill(&*record, 0);
    group->AddChild(shape);
  }
  {
    // One world unit to the pixel, without outlines.
    CRenderContext context(surface);
    ASSERT_NE(context.device, nullptr);
    context.SetDeviceMatrix(kIdentityMatrix);
    ASSERT_TRUE(context.SetLineStyle(false, Defaults().noLine));
    ASSERT_TRUE(group->Draw(context, 0, 0));
  }
  const std::string svg = BuildPath("library-figures.svg");
  const std::string reference = BuildPath("library-figures.png");
  WriteWholeFile(svg, [&] {
    const std::string text = Svg(figures);
    return Bytes(text.begin(), text.end());
  }());
  ASSERT_EQ(RunCommand("rsvg-convert -o '" + reference + "' '" + svg + "'").status, 0);
  const auto expected = ReadPng(reference);
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->width, kWidth);
  ASSERT_EQ(expected->height, kHeight);
  const auto ours = [&](int x, int y) { return pixels[size_t(y) * kWidth + x] & 0xFFFFFF; };

  // A pixel whose neighbours 2 pixels around are all of its colour lies 2 pixels or more from an
  // edge of librsvg's picture.
  const auto settled = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (expected->At(x + dx, y + dy) != expected->At(x, y)) return false;
    return true;
  };
  int64_t compared = 0;
  int64_t differing = 0;
  for (int y = 2; y < kHeight - 2; ++y)
    for (int x = 2; x < kWidth - 2; ++x) {
      if (!settled(x, y)) continue;
      ++compared;
      if (ours(x, y) != expected->At(x, y)) {
        if (differing < 10) ADD_FAILURE() << x << ", " << y << ": " << std::hex << ours(x, y);
        ++differing;
      }
    }
  EXPECT_GT(compared, kWidth * kHeight * 9 / 10);
  EXPECT_EQ(differing, 0);

  // A disc of radius 100 covers pi 100^2 pixels.
  int64_t disc = 0;
  for (int y = 300; y < 540; ++y)
    for (int x = 30; x < 270; ++x) disc += ours(x, y) == 0xC800C8;
  EXPECT_NEAR(double(disc), 31416.0, 31416.0 * 0.02);
}

}  // namespace
}  // namespace crv
