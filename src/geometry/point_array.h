// The growable list of points behind every element, flattener and outline. Its capacity is a
// stated figure with a hard limit, which the growth rules depend on; the real storage behind it
// grows geometrically.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/byte_stream.h"
#include "geometry/point_callback.h"
#include "geometry/point_rect.h"

namespace crv {

// Capacity stays below this; 32,767 points is the most an array holds, the most a signed 16-bit
// count names (the figure counts of a poly-polygon, the vertex indices of a 3D mesh). Drawings
// made with 16-bit memory held fewer than 8,190 points an outline; a stored list of more than
// the limit is refused.
inline constexpr size_t kPointCapacityLimit = 32768;
inline constexpr size_t kMaxPointCount = kPointCapacityLimit - 1;
// What `ReservePoints` adds beyond the shortfall.
inline constexpr size_t kPointGrowthSlack = 32;

class PointArray {
 public:
  PointArray() = default;
  // Exactly these points, with no spare capacity. More than `kMaxPointCount` points are refused:
  // the array is then empty, which `size()` shows.
  explicit PointArray(std::span<const LongPoint> points);

  size_t size() const { return points_.size(); }
  bool empty() const { return points_.empty(); }
  // The stated capacity: what the growth rules have granted.
  size_t capacity() const { return capacity_; }

  LongPoint* data() { return points_.data(); }
  const LongPoint* data() const { return points_.data(); }
  LongPoint* begin() { return points_.data(); }
  LongPoint* end() { return points_.data() + points_.size(); }
  const LongPoint* begin() const { return points_.data(); }
  const LongPoint* end() const { return points_.data() + points_.size(); }
  LongPoint& operator[](size_t i) { return points_[i]; }
  const LongPoint& operator[](size_t i) const { return points_[i]; }
  LongPoint& front() { return points_.front(); }
  LongPoint& back() { return points_.back(); }
  const LongPoint& front() const { return points_.front(); }
  const LongPoint& back() const { return points_.back(); }

  std::span<LongPoint> points() { return points_; }
  std::span<const LongPoint> points() const { return points_; }
  operator std::span<LongPoint>() { return points_; }
  operator std::span<const LongPoint>() const { return points_; }

  // Adds a point within the capacity already granted (see `ReservePoints`).
  void PushReserved(LongPoint p) {
    assert(points_.size() < capacity_);
    points_.push_back(p);
  }
  // Drops the points from `count` on; the capacity stays.
  void Truncate(size_t count) {
    if (count < points_.size()) points_.resize(count);
  }
  // Forgets the points and the capacity: a new array.
  void Free();
  // Moves the points out, leaving a new array.
  std::vector<LongPoint> Release();

  friend bool operator==(const PointArray& a, const PointArray& b) {
    return a.points_ == b.points_;
  }

 private:
  friend bool GrowPointArray(PointArray& array, size_t extra);
  friend bool ReadPointArray(ByteStream& stream, PointArray& array);
  friend bool ReadPointArrayWithCapacity(ByteStream& stream, PointArray& array);

  std::vector<LongPoint> points_;
  uint32_t capacity_ = 0;
};

// Raises the capacity by `extra`; false, with nothing changed, when it would reach the limit or
// memory runs out.
[[nodiscard]] bool GrowPointArray(PointArray& array, size_t extra);
// True when the capacity is at least `needed` afterwards; grows to `needed` + 32 (or to the
// limit) when it must.
[[nodiscard]] bool ReservePoints(PointArray& array, size_t needed);
// The capacity `ReservePoints` grants an array that must hold `needed` points and has room for
// fewer: the slack beyond them, as far as `kMaxPointCount`; nothing when `needed` is beyond it.
std::optional<size_t> ReservedCapacity(size_t needed);
// All or nothing.
[[nodiscard]] bool AppendPoints(PointArray& array, std::span<const LongPoint> points);
// Offers the points one by one to `AppendPointMerged`: repeats are dropped and exactly
// horizontal, vertical and diagonal runs are merged.
[[nodiscard]] bool AppendPointsMerged(PointArray& array, std::span<const LongPoint> points);
// Through the merge rule, growing the array when needed.
[[nodiscard]] bool AppendPointMerged(PointArray& array, LongPoint p);
void ReversePoints(std::span<LongPoint> points);

// The stream form: an unsigned 16-bit count, then each point as x and y, signed 32-bit.
uint32_t PointArrayStreamSize(std::span<const LongPoint> points);
// Empties the list, then reads it. A count above `kMaxPointCount` is refused. On failure the list
// is empty. The capacity of a `PointArray` is not touched by the first form (it grows only as far
// as the points need); the second sets it to the count.
[[nodiscard]] bool ReadPointArray(ByteStream& stream, PointArray& array);
[[nodiscard]] bool ReadPointArray(ByteStream& stream, std::vector<LongPoint>& points);
[[nodiscard]] bool ReadPointArrayWithCapacity(ByteStream& stream, PointArray& array);
[[nodiscard]] bool WritePointArray(ByteStream& stream, std::span<const LongPoint> points);

// The edge walks of the line stepper over consecutive points (the closing edge is not walked):
// the last callback result, true for fewer than two points.
bool StepPointArrayEdges(RunCallback callback, std::span<const LongPoint> points);
bool WalkPointArrayEdges(PointCallback callback, std::span<const LongPoint> points);

}  // namespace crv
