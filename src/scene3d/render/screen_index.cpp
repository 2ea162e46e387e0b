/*
 * A grid over the screen narrows down which faces later in an ordering may overlap a given extent.
 * `Build` files each face's id in the cells its extent covers; `Swap` and `Split` then keep the
 * order and the id-to-position table inverse to each other. Because cells hold ids, not positions,
 * reordering leaves the grid untouched.
 */
#include "scene3d/render/screen_index.h"

#include <algorithm>
#include <cmath>

namespace crv {

namespace {

// Values off the grid land in its border cells: with origin 0, size 10 and side 4, 25 gives cell 2
// and 40 gives 3. Stored and queried extents clamp alike, so overlapping ones still share a cell.
// The 1e9 cap keeps the cast defined for infinity.
size_t CellOf(float value, float origin, float size, size_t side) {
  const double cell = std::floor((double{value} - origin) / size);
  if (!(cell > 0)) return 0;  // NaN too
  return std::min(static_cast<size_t>(std::min(cell, 1e9)), side - 1);
}

}  // namespace

void ScreenIndex::Build(const std::vector<ScreenExtent>& extents) {
  const size_t count = extents.size();
  float left = 0, top = 0, right = 0, bottom = 0;
  for (size_t k = 0; k < count; ++k) {
    const ScreenExtent& e = extents[k];
    left = k ? std::min(left, e.minimum.x) : e.minimum.x;
    top = k ? std::min(top, e.minimum.y) : e.minimum.y;
    right = k ? std::max(right, e.maximum.x) : e.maximum.x;
    bottom = k ? std::max(bottom, e.maximum.y) : e.maximum.y;
  }
  // Roughly one cell per face: 100 faces ask for 10 by 10, subject to the cap. No faces still give
  // one cell.
  side_ = std::clamp<size_t>(static_cast<size_t>(std::sqrt(static_cast<double>(count))), 1,
                             kMaxCellsPerSide);
  originX_ = left;
  originY_ = top;
  const auto size = [&](float extent) {
    const double cell = double{extent} / static_cast<double>(side_);
    // Faces all on one vertical or horizontal line have no extent across it; 1 avoids a division
    // by zero in `CellOf`.
    return std::isfinite(cell) && cell > 0 ? static_cast<float>(cell) : 1.0f;
  };
  cellWidth_ = size(right - left);
  cellHeight_ = size(bottom - top);
  cells_.assign(side_ * side_, {});
  large_.clear();
  positions_.resize(count);
  ids_.resize(count);
  seen_.assign(count, 0);
  stamp_ = 0;
  for (size_t k = 0; k < count; ++k) {
    positions_[k] = k;
    ids_[k] = static_cast<uint32_t>(k);
    Add(static_cast<uint32_t>(k), extents[k]);
  }
}

ScreenIndex::CellSpan ScreenIndex::SpanOf(const ScreenExtent& e) const {
  return {CellOf(e.minimum.x, originX_, cellWidth_, side_),
          CellOf(e.minimum.y, originY_, cellHeight_, side_),
          CellOf(e.maximum.x, originX_, cellWidth_, side_),
          CellOf(e.maximum.y, originY_, cellHeight_, side_)};
}

void ScreenIndex::Add(uint32_t id, const ScreenExtent& extent) {
  const CellSpan span = SpanOf(extent);
  if (span.Cells() > kMaxCellsPerFace) {
    large_.push_back(id);
    return;
  }
  for (size_t y = span.top; y <= span.bottom; ++y)
    for (size_t x = span.left; x <= span.right; ++x) cells_[y * side_ + x].push_back(id);
}

void ScreenIndex::Swap(size_t a, size_t b) {
  std::swap(ids_[a], ids_[b]);
  positions_[ids_[a]] = a;
  positions_[ids_[b]] = b;
}

void ScreenIndex::Split(size_t position, const ScreenExtent& first, const ScreenExtent& second) {
  // The old id stays in its cells, and this mark makes `Candidates` skip it. Splitting position 2
  // of ids 0 to 4 gives 0 1 5 6 3 4, so ids 3 and 4 move to positions 4 and 5.
  positions_[ids_[position]] = kGone;
  const auto firstId = static_cast<uint32_t>(positions_.size());
  positions_.push_back(position);
  positions_.push_back(position + 1);
  seen_.resize(positions_.size(), 0);
  ids_[position] = firstId;
  ids_.insert(ids_.begin() + static_cast<ptrdiff_t>(position) + 1, firstId + 1);
  for (size_t k = position + 2; k < ids_.size(); ++k) positions_[ids_[k]] = k;
  Add(firstId, first);
  Add(firstId + 1, second);
}

// Returns the number of entries examined, repeats and split faces included, so it can exceed the
// size of `out`.
size_t ScreenIndex::Candidates(const ScreenExtent& extent, size_t after, std::vector<size_t>& out) {
  out.clear();
  const size_t later = after < ids_.size() ? ids_.size() - after - 1 : 0;
  const CellSpan span = SpanOf(extent);
  size_t entries = large_.size();
  if (span.Cells() <= kMaxCellsPerFace) {
    for (size_t y = span.top; y <= span.bottom; ++y)
      for (size_t x = span.left; x <= span.right; ++x) entries += cells_[y * side_ + x].size();
  }
  if (span.Cells() > kMaxCellsPerFace || entries > later) {
    // A large face may meet anything, and crowded cells hold no fewer: every later face, in
    // order. Those the cells leave out lie apart on the screen and are found safe as such.
    for (size_t k = after + 1; k < ids_.size(); ++k) out.push_back(k);
    return later;
  }
  // A new stamp invalidates all earlier marks without clearing them. After a wrap, old marks could
  // match again, hence the reset; 0 stays reserved for unseen ids.
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  const auto take = [&](uint32_t id) {
    if (seen_[id] == stamp_) return;
    seen_[id] = stamp_;
    const size_t position = positions_[id];
    if (position != kGone && position > after) out.push_back(position);
  };
  for (size_t y = span.top; y <= span.bottom; ++y)
    for (size_t x = span.left; x <= span.right; ++x)
      for (const uint32_t id : cells_[y * side_ + x]) take(id);
  for (const uint32_t id : large_) take(id);
  // Cells yield ids in grid order; sorting restores ascending positions, as in the full scan.
  std::sort(out.begin(), out.end());
  return entries;
}

}  // namespace crv
