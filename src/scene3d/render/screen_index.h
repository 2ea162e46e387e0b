// The depth sort's index of faces by their screen extents: a grid of cells, each listing the
// faces whose extent reaches it, so that the search for a face's first conflict looks only at
// faces that may overlap it on the screen, in list order. Positions follow the sort's swaps and
// cuts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene3d/math/point2f.h"

namespace crv {

struct ScreenExtent {
  Point2F minimum;
  Point2F maximum;
};

class ScreenIndex {
 public:
  // Cells along each side, at most; and the cells a face may span before it is listed apart.
  static constexpr size_t kMaxCellsPerSide = 256;
  static constexpr size_t kMaxCellsPerFace = 64;

  void Build(const std::vector<ScreenExtent>& extents);
  void Swap(size_t a, size_t b);
  // The face at `position` gives way to two, with these extents, at `position` and after it.
  void Split(size_t position, const ScreenExtent& first, const ScreenExtent& second);
  // The positions after `after` of the faces whose extents may meet `extent`, ascending; or
  // every later position, where walking the cells would look at more entries than that (a face
  // listed in many crowded cells is met once in each). Answers the entries looked at, at most the
  // number of later faces.
  size_t Candidates(const ScreenExtent& extent, size_t after, std::vector<size_t>& out);
  // What names the face at `position` as long as it is not cut, whatever swaps move it.
  uint32_t IdAt(size_t position) const { return ids_[position]; }

 private:
  struct CellSpan {
    size_t left, top, right, bottom;
    size_t Cells() const { return (right - left + 1) * (bottom - top + 1); }
  };
  CellSpan SpanOf(const ScreenExtent& extent) const;
  void Add(uint32_t id, const ScreenExtent& extent);

  float originX_ = 0, originY_ = 0;
  float cellWidth_ = 1, cellHeight_ = 1;
  size_t side_ = 1;
  std::vector<std::vector<uint32_t>> cells_;
  // Faces too large for the grid.
  std::vector<uint32_t> large_;
  // By face id: its position, or kGone once it was cut; by position: the face id.
  std::vector<size_t> positions_;
  std::vector<uint32_t> ids_;
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
  static constexpr size_t kGone = static_cast<size_t>(-1);
};

}  // namespace crv
