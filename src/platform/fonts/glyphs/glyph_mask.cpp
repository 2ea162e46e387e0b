#include "platform/fonts/glyphs/glyph_mask.h"

#include "platform/fonts/faces/loaded_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <limits>

namespace crv::platform::fonts {
namespace {

// FreeType's outline in 26.6 device units.
struct RasterOutline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contourEnds;

  void Add(DesignPoint p, char tag) {
    points.push_back(
        {static_cast<FT_Pos>(std::lround(p.x * 64)), static_cast<FT_Pos>(std::lround(p.y * 64))});
    tags.push_back(tag);
  }
};

constexpr double kMaxCoordinate = 1 << 20;  // Device units; far beyond kMaxMaskSide.

bool WithinRange(const DesignOutline& outline) {
  auto fits = [](DesignPoint p) {
    return std::abs(p.x) < kMaxCoordinate && std::abs(p.y) < kMaxCoordinate;
  };
  for (const Contour& contour : outline.contours) {
    if (!fits(contour.start)) return false;
    for (const Segment& segment : contour.segments)
      for (size_t i = 0; i < segment.Count(); ++i)
        if (!fits(segment.points[i])) return false;
  }
  return true;
}

bool Build(const DesignOutline& outline, RasterOutline& raster) {
  if (!WithinRange(outline)) return false;
  for (const Contour& contour : outline.contours) {
    raster.Add(contour.start, FT_CURVE_TAG_ON);
    for (size_t s = 0; s < contour.segments.size(); ++s) {
      const Segment& segment = contour.segments[s];
      const bool last = s + 1 == contour.segments.size();
      switch (segment.kind) {
        case SegmentKind::Line: break;
        case SegmentKind::Conic: raster.Add(segment.points[0], FT_CURVE_TAG_CONIC); break;
        case SegmentKind::Cubic:
          raster.Add(segment.points[0], FT_CURVE_TAG_CUBIC);
          raster.Add(segment.points[1], FT_CURVE_TAG_CUBIC);
          break;
      }
      // The closing point is the start again, which FreeType supplies itself.
      if (!last) raster.Add(segment.End(), FT_CURVE_TAG_ON);
    }
    if (raster.points.size() > static_cast<size_t>(std::numeric_limits<short>::max())) return false;
    raster.contourEnds.push_back(static_cast<short>(raster.points.size() - 1));
  }
  return !raster.points.empty();
}

void FindRuns(GlyphMask& mask) {
  for (int32_t row = 0; row < mask.height; ++row)
    for (int32_t column = 0; column < mask.width;) {
      if (!mask.Covers(column, row)) {
        // Whole empty bytes are passed at once.
        const uint8_t byte = mask.bits[static_cast<size_t>(row) * static_cast<size_t>(mask.pitch) +
                                       static_cast<size_t>(column >> 3)];
        column = byte == 0 && (column & 7) == 0 ? column + 8 : column + 1;
        continue;
      }
      const int32_t first = column;
      while (column < mask.width && mask.Covers(column, row)) ++column;
      mask.runs.push_back({row, first, column});
    }
}

FT_Outline FreeTypeOutline(RasterOutline& raster) {
  FT_Outline ft{};
  ft.n_contours = static_cast<decltype(ft.n_contours)>(raster.contourEnds.size());
  ft.n_points = static_cast<decltype(ft.n_points)>(raster.points.size());
  ft.points = raster.points.data();
  ft.tags = raster.tags.data();
  ft.contours = raster.contourEnds.data();
  ft.flags = FT_OUTLINE_NONE;
  return ft;
}

std::optional<MaskBox> BoxOf(const FT_Outline& ft) {
  FT_BBox box;
  FT_Outline_Get_CBox(&ft, &box);
  // Pixels are lit by their centres, so the box rounds to the nearest pixel edges.
  auto edge = [](FT_Pos at) { return static_cast<int32_t>((at + 32) >> 6); };
  MaskBox mask;
  mask.left = edge(box.xMin);
  const int32_t right = edge(box.xMax);
  const int32_t bottom = edge(box.yMin);
  mask.top = edge(box.yMax);
  mask.width = right - mask.left;
  mask.height = mask.top - bottom;
  if (mask.width <= 0 || mask.height <= 0 || mask.width > kMaxMaskSide ||
      mask.height > kMaxMaskSide)
    return std::nullopt;
  return mask;
}

}  // namespace

std::optional<MaskBox> MaskBoxOf(const DesignOutline& outline) {
  RasterOutline raster;
  if (!Build(outline, raster)) return std::nullopt;
  return BoxOf(FreeTypeOutline(raster));
}

GlyphMask RasteriseOutline(const DesignOutline& outline) {
  RasterOutline raster;
  if (!Build(outline, raster)) return {};
  FT_Outline ft = FreeTypeOutline(raster);
  const auto box = BoxOf(ft);
  if (!box) return {};
  GlyphMask mask{.left = box->left, .top = box->top, .width = box->width, .height = box->height};
  const int32_t bottom = mask.top - mask.height;
  mask.pitch = (mask.width + 7) / 8;
  mask.bits.assign(static_cast<size_t>(mask.pitch) * static_cast<size_t>(mask.height), 0);
  FT_Outline_Translate(&ft, -static_cast<FT_Pos>(mask.left) * 64,
                       -static_cast<FT_Pos>(bottom) * 64);
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(mask.height);
  bitmap.width = static_cast<unsigned>(mask.width);
  bitmap.pitch = mask.pitch;
  bitmap.buffer = mask.bits.data();
  bitmap.num_grays = 2;
  bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
  if (FT_Outline_Get_Bitmap(FreeTypeLibrary(), &ft, &bitmap) != 0) return {};
  FindRuns(mask);
  return mask;
}

}  // namespace crv::platform::fonts
