// Solid strokes of every cap and join against Ghostscript's own stroking of the same path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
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

Stroke OurStroke(StrokeCapStyle cap, StrokeJoinStyle join) {
  StrokeRecorder stroker({.widths = {kWidth, kWidth}, .cap = cap, .join = join});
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

Mask GhostscriptMask(const TemporaryFolder& folder, int cap, int join) {
  // Our miter limit: turns up to 169 degrees, an angle of 11 degrees between the segments.
  std::ostringstream ps;
  ps << "0 " << kSize << " translate 1 -1 scale " << kWidth << " setlinewidth " << cap
     << " setlinecap " << join << " setlinejoin 10.43 setmiterlimit newpath " << kPath[0].x << ' '
     << kPath[0].y << " moveto\n";
  for (size_t i = 1; i < kPath.size(); ++i) ps << kPath[i].x << ' ' << kPath[i].y << " lineto\n";
  ps << "stroke showpage\n";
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

}  // namespace
}  // namespace crv
