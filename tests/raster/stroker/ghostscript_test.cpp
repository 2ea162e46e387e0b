// Solid strokes of every cap and join against Ghostscript's own stroking of the same path, and
// turned elliptical pens against the exact pen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/png_file.h"
#include "support/raster/span_mask.h"
#include "support/raster/stroke_recorder.h"
#include "support/test_files.h"

namespace crv {
namespace {

constexpr int kSize = 400;
constexpr int32_t kWidth = 36;

const std::vector<LongPoint> kPath{{60, 330}, {150, 70}, {250, 300}, {360, 120}, {330, 360}};

using Mask = std::vector<uint8_t>;

struct Stroke {
  CPolyPolygon outline;
  Mask mask;
};

// A pen of two widths, turned by an angle in tenths.
struct Pen {
  int32_t x = kWidth, y = kWidth;
  AngleTenths angle = 0;
};

Stroke OurStroke(StrokeCapStyle cap, StrokeJoinStyle join, const Pen& pen = {}) {
  StrokeRecorder stroker(
      {.widths = {pen.x, pen.y}, .penAngle = pen.angle, .cap = cap, .join = join});
  std::vector<LongPoint> points = kPath;
  EXPECT_TRUE(stroker.Stroke(points, false, false));
  Stroke stroke{.mask = Mask(kSize * kSize)};
  CPolyPolygon& outline = stroke.outline;
  for (const auto& polygon : stroker.polygons) outline.subpolygons.push_back(polygon);
  SpanRecorder filler(true, true);
  EXPECT_TRUE(filler.FillPolyPolygon(outline));
  for (const auto& span : filler.spans) {
    if (span.y < 0 || span.y >= kSize) continue;
    for (int x = std::max(span.left, 0); x <= std::min(span.right, kSize - 1); ++x) {
      stroke.mask[size_t(span.y) * kSize + x] = 1;
    }
  }
  return stroke;
}

Mask GhostscriptMask(const TemporaryFolder& folder, int cap, int join, const Pen& pen = {}) {
  // Our miter limit: turns up to 169 degrees, an angle of 11 degrees between the segments.
  std::ostringstream ps;
  ps << "0 " << kSize << " translate 1 -1 scale " << cap << " setlinecap " << join
     << " setlinejoin 10.43 setmiterlimit newpath " << kPath[0].x << ' ' << kPath[0].y
     << " moveto\n";
  for (size_t i = 1; i < kPath.size(); ++i) ps << kPath[i].x << ' ' << kPath[i].y << " lineto\n";
  // The path is laid down; a round pen of width 2 in a space turned and scaled by the pen's
  // axes is the elliptical pen. Our angles turn counter-clockwise on a page whose y grows down.
  ps << -pen.angle / 10.0 << " rotate " << pen.x / 2.0 << ' ' << pen.y / 2.0
     << " scale 2 setlinewidth stroke showpage\n";
  WriteWholeFile(folder / "stroke.ps", ps.str());
  const std::string size = std::to_string(kSize);
  const CommandResult result =
      RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r72 -g" + size + "x" + size +
                 " -sOutputFile=" + (folder / "stroke.png") + " " + (folder / "stroke.ps"));
  EXPECT_EQ(result.status, 0);
  const std::optional<Picture> picture = ReadPng(folder / "stroke.png");
  Mask mask(kSize * kSize);
  if (!picture || picture->width != kSize || picture->height != kSize) {
    ADD_FAILURE() << "no picture from Ghostscript";
    return mask;
  }
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = (picture->pixels[i] & 0xFF) < 128;
  return mask;
}

// The pixels that differ and whose centres lie more than 2 pixels from our outline.
int DifferencesAwayFromTheEdge(const Stroke& ours, const Mask& theirs) {
  int count = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const size_t i = size_t(y) * kSize + x;
      if (ours.mask[i] != theirs[i] && DistanceToEdges(ours.outline, x + 0.5, y + 0.5) > 2) ++count;
    }
  }
  return count;
}

void SaveMask(const Mask& mask, const std::string& path) {
  std::vector<uint32_t> pixels(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) pixels[i] = mask[i] ? 0 : 0xFFFFFF;
  EXPECT_TRUE(WritePng(path, pixels, kSize, kSize));
}

TEST(StrokerAgainstGhostscript, SolidStrokesMatchAwayFromTheEdge) {
  const TemporaryFolder folder;
  // PostScript numbers caps butt, round, square and joins miter, round, bevel.
  const struct {
    StrokeCapStyle cap;
    int psCap;
  } caps[] = {{StrokeCapStyle::CAP_FLAT, 0},
              {StrokeCapStyle::CAP_ROUND, 1},
              {StrokeCapStyle::CAP_SQUARE, 2}};
  const struct {
    StrokeJoinStyle join;
    int psJoin;
  } joins[] = {{StrokeJoinStyle::JOIN_MITER, 0},
               {StrokeJoinStyle::JOIN_ROUND, 1},
               {StrokeJoinStyle::JOIN_BEVEL, 2}};
  for (const auto& [cap, psCap] : caps) {
    for (const auto& [join, psJoin] : joins) {
      const Stroke ours = OurStroke(cap, join);
      const Mask theirs = GhostscriptMask(folder, psCap, psJoin);
      EXPECT_GT(std::count(ours.mask.begin(), ours.mask.end(), 1), 30'000);
      EXPECT_EQ(DifferencesAwayFromTheEdge(ours, theirs), 0) << psCap << " " << psJoin;
      if (const char* keep = std::getenv("CRV_KEEP_PICTURES")) {
        SaveMask(ours.mask, std::string(keep) + "/stroke-" + std::to_string(psCap) + "-" +
                                std::to_string(psJoin) + ".png");
      }
    }
  }
  // The comparison sees a wrong cap.
  EXPECT_GT(
      DifferencesAwayFromTheEdge(OurStroke(StrokeCapStyle::CAP_FLAT, StrokeJoinStyle::JOIN_MITER),
                                 GhostscriptMask(folder, 2, 0)),
      100);
}

TEST(StrokerAgainstGhostscript, EllipticalPensMatchAwayFromTheEdge) {
  const TemporaryFolder folder;
  const struct {
    Pen pen;
    StrokeCapStyle cap;
    int psCap;
    StrokeJoinStyle join;
    int psJoin;
  } cases[] = {
      {{48, 16, 0}, StrokeCapStyle::CAP_ROUND, 1, StrokeJoinStyle::JOIN_ROUND, 1},
      {{48, 16, 300}, StrokeCapStyle::CAP_SQUARE, 2, StrokeJoinStyle::JOIN_BEVEL, 2},
      {{16, 44, 1200}, StrokeCapStyle::CAP_FLAT, 0, StrokeJoinStyle::JOIN_ROUND, 1},
      {{40, 20, 2550}, StrokeCapStyle::CAP_ROUND, 1, StrokeJoinStyle::JOIN_MITER, 0},
  };
  for (const auto& c : cases) {
    const Stroke ours = OurStroke(c.cap, c.join, c.pen);
    const Mask theirs = GhostscriptMask(folder, c.psCap, c.psJoin, c.pen);
    EXPECT_GT(std::count(ours.mask.begin(), ours.mask.end(), 1), 20'000);
    EXPECT_EQ(DifferencesAwayFromTheEdge(ours, theirs), 0) << c.pen.angle;
    if (const char* keep = std::getenv("CRV_KEEP_PICTURES")) {
      SaveMask(ours.mask, std::string(keep) + "/pen-" + std::to_string(c.pen.angle) + ".png");
      SaveMask(theirs, std::string(keep) + "/pen-gs-" + std::to_string(c.pen.angle) + ".png");
    }
  }
  // The comparison sees a pen turned the wrong way.
  EXPECT_GT(DifferencesAwayFromTheEdge(
                OurStroke(StrokeCapStyle::CAP_ROUND, StrokeJoinStyle::JOIN_ROUND, {48, 16, 300}),
                GhostscriptMask(folder, 1, 1, {48, 16, -300})),
            100);
}

// Whether (x, y) lies within the pen placed somewhere on the path: the round caps and joins of
// a turned elliptical pen are the pen itself. In the pen's own frame, scaled to its axes, the
// pen is the unit circle.
bool UnderThePen(const Pen& pen, double x, double y) {
  const double angle = pen.angle * std::numbers::pi / 1800;
  const double c = std::cos(angle), s = std::sin(angle), a = pen.x / 2.0, b = pen.y / 2.0;
  const auto frame = [&](double px, double py) {
    // y up, turned back by the pen angle, scaled to the axes.
    const double u = px, v = -py;
    return std::pair{(u * c + v * s) / a, (-u * s + v * c) / b};
  };
  const auto [qx, qy] = frame(x, y);
  for (size_t i = 0; i + 1 < kPath.size(); ++i) {
    const auto [x0, y0] = frame(kPath[i].x, kPath[i].y);
    const auto [x1, y1] = frame(kPath[i + 1].x, kPath[i + 1].y);
    const double dx = x1 - x0, dy = y1 - y0;
    const double t = std::clamp(((qx - x0) * dx + (qy - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    if (std::hypot(qx - x0 - t * dx, qy - y0 - t * dy) <= 1) return true;
  }
  return false;
}

TEST(StrokerAgainstThePen, RoundPartsOfATurnedPenAreThePenItself) {
  // Ghostscript's own turned pens are up to two pixels too wide on their round parts.
  const auto differences = [](const Stroke& ours, const Pen& pen) {
    int count = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const bool inked = ours.mask[size_t(y) * kSize + x];
        if (inked != UnderThePen(pen, x + 0.5, y + 0.5) &&
            DistanceToEdges(ours.outline, x + 0.5, y + 0.5) > 1)
          ++count;
      }
    }
    return count;
  };
  for (const Pen pen : {Pen{48, 16, 300}, Pen{20, 50, 1350}}) {
    const Stroke ours = OurStroke(StrokeCapStyle::CAP_ROUND, StrokeJoinStyle::JOIN_ROUND, pen);
    EXPECT_EQ(differences(ours, pen), 0) << pen.angle;
    // The comparison sees a pen turned the wrong way.
    EXPECT_GT(differences(ours, {pen.x, pen.y, AngleTenths(-pen.angle)}), 100) << pen.angle;
  }
}

}  // namespace
}  // namespace crv
