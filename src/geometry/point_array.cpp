/*
 * Grows, appends to and streams lists of points whose length is bounded by `kMaxPointCount`. An
 * array carries a stated capacity beside the real capacity of its vector: the growth functions
 * raise both, and the append functions reserve first and then push within what was granted.
 * Merging appends drop repeated points and stretch straight runs. The stored form is a 16-bit
 * count followed by 8 bytes a point, and failures are reported through the return value.
 */
#include "geometry/point_array.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/byte_order.h"
#include "geometry/point_kernels.h"

namespace crv {
namespace {

constexpr size_t kStoredPointSize = 8;

// The points of a stored list, or nothing. Storage grows with the bytes really read.
std::optional<std::vector<LongPoint>> ReadPoints(ByteStream& stream) {
  const auto count = stream.ReadUInt16();
  if (!count || *count > kMaxPointCount) return std::nullopt;
  std::vector<uint8_t> spare;
  const auto bytes = stream.ReadView(size_t{*count} * kStoredPointSize, spare);
  if (!bytes) return std::nullopt;
  // Allocated only once the bytes are in hand, so a stored count larger than the stream can supply
  // fails before this.
  std::vector<LongPoint> points(*count);
  const uint8_t* next = bytes->data();
  for (LongPoint& p : points) {
    p = {LoadLittle<int32_t>(next), LoadLittle<int32_t>(next + 4)};
    next += kStoredPointSize;
  }
  return points;
}

}  // namespace

PointArray::PointArray(std::span<const LongPoint> points) {
  // A list above the limit is not cut short: none of it is taken and the array stays empty, so the
  // caller has to compare sizes to notice.
  if (points.size() > kMaxPointCount) return;
  points_.assign(points.begin(), points.end());
  capacity_ = static_cast<uint32_t>(points.size());
}

void PointArray::Free() {
  points_ = {};
  capacity_ = 0;
}

std::vector<LongPoint> PointArray::Release() {
  // The storage leaves with the returned vector, so the stated capacity has to drop to 0 with it.
  capacity_ = 0;
  return std::exchange(points_, {});
}

bool GrowPointArray(PointArray& array, size_t extra) {
  const size_t capacity = size_t{array.capacity_} + extra;
  if (capacity >= kPointCapacityLimit) return false;
  // The stated capacity follows the growth rules; the storage behind it grows geometrically, so
  // that appending point by point stays linear.
  if (capacity > array.points_.capacity()) {
    try {
      // With storage for 100 and 101 wanted, this asks for 200, if the limit allows, while the
      // stated capacity becomes 101. If memory runs out, both the points and the stated capacity
      // stay as they were.
      array.points_.reserve(
          std::min(kMaxPointCount, std::max(capacity, 2 * array.points_.capacity())));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  array.capacity_ = static_cast<uint32_t>(capacity);
  return true;
}

std::optional<size_t> ReservedCapacity(size_t needed) {
  if (needed > kMaxPointCount) return std::nullopt;
  // The slack is a saving of reallocations, not a part of the limit: an array close to the limit
  // is granted what is left of it.
  return std::min(needed + kPointGrowthSlack, kMaxPointCount);
}

bool ReservePoints(PointArray& array, size_t needed) {
  if (array.capacity() >= needed) return true;
  const std::optional<size_t> granted = ReservedCapacity(needed);
  // The grant is at least `needed`, which is above the present capacity here, so the unsigned
  // subtraction cannot wrap.
  return granted && GrowPointArray(array, *granted - array.capacity());
}

bool AppendPoints(PointArray& array, std::span<const LongPoint> points) {
  // Room for the whole list is secured first, so a refusal leaves the array's points untouched.
  // `points` must not view this array's own storage, which the reservation may move.
  if (!ReservePoints(array, array.size() + points.size())) return false;
  for (const LongPoint& p : points) array.PushReserved(p);
  return true;
}

namespace {

// Within the capacity already reserved.
void MergeReserved(PointArray& array, LongPoint p) {
  const size_t count = array.size();
  // A repeat of the last point is dropped. When `ExtendsRun` accepts p after the last two points A
  // and B, p overwrites B, leaving A, p and the count unchanged.
  if (count > 0 && array.back() == p) return;
  if (count >= 2 && ExtendsRun(p, array.back(), array[count - 2])) {
    array.back() = p;
  } else {
    array.PushReserved(p);
  }
}

}  // namespace

bool AppendPointsMerged(PointArray& array, std::span<const LongPoint> points) {
  // Reserves for the worst case, in which no point merges.
  if (!ReservePoints(array, array.size() + points.size())) return false;
  for (const LongPoint& p : points) MergeReserved(array, p);
  return true;
}

bool AppendPointMerged(PointArray& array, LongPoint p) {
  // Room for one more is requested before it is known whether p merges, so `MergeReserved` can
  // always push.
  if (array.size() >= array.capacity() && !ReservePoints(array, array.size() + 1)) return false;
  MergeReserved(array, p);
  return true;
}

void ReversePoints(std::span<LongPoint> points) { std::reverse(points.begin(), points.end()); }

uint32_t PointArrayStreamSize(std::span<const LongPoint> points) {
  // Three points take 2 + 8 * 3 = 26 bytes.
  return static_cast<uint32_t>(2 + kStoredPointSize * points.size());
}

bool ReadPointArray(ByteStream& stream, PointArray& array) {
  array.points_.clear();
  auto points = ReadPoints(stream);
  if (!points) return false;
  // The stated capacity never falls here: reading 3 points into an array with capacity 100 leaves
  // 100, where `ReadPointArrayWithCapacity` then sets 3. A failed read leaves the array empty with
  // its old capacity.
  array.capacity_ = std::max(array.capacity_, static_cast<uint32_t>(points->size()));
  array.points_ = std::move(*points);
  return true;
}

bool ReadPointArray(ByteStream& stream, std::vector<LongPoint>& points) {
  // Cleared before reading, so that a failure leaves an empty list and not the old points.
  points.clear();
  auto read = ReadPoints(stream);
  if (!read) return false;
  points = std::move(*read);
  return true;
}

bool ReadPointArrayWithCapacity(ByteStream& stream, PointArray& array) {
  if (!ReadPointArray(stream, array)) return false;
  array.capacity_ = static_cast<uint32_t>(array.size());
  return true;
}

bool WritePointArray(ByteStream& stream, std::span<const LongPoint> points) {
  // Checked before anything is written and before the count is narrowed to 16 bits.
  if (points.size() > kMaxPointCount) return false;
  if (!stream.WriteFields(static_cast<uint16_t>(points.size()))) return false;
  if (points.empty()) return true;
  // The points are encoded into one buffer and written in one call. If that call fails, the count
  // is already in the stream.
  std::vector<uint8_t> bytes(points.size() * kStoredPointSize);
  uint8_t* next = bytes.data();
  for (const LongPoint& p : points) {
    StoreLittle(next, p.x);
    StoreLittle(next + 4, p.y);
    next += kStoredPointSize;
  }
  return stream.Write(bytes.data(), bytes.size());
}

}  // namespace crv
