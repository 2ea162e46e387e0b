// Point transforms against copying the same bytes.
#include <cstring>
#include <random>
#include <vector>

#include "comparison.h"
#include "geometry/matrix.h"
#include "geometry/point_array.h"

namespace crv {
namespace {

constexpr size_t kPoints = 1'000'000;

// Seeded with a constant, so each workload that calls this works on the same million points.
std::vector<LongPoint> Points() {
  std::mt19937 random(2);
  std::uniform_int_distribution<int32_t> coordinate(-1'000'000, 1'000'000);
  std::vector<LongPoint> points(kPoints);
  for (LongPoint& p : points) p = {coordinate(random), coordinate(random)};
  return points;
}

void TransformGeneral(benchmark::State& state) {
  std::vector<LongPoint> points = Points();
  // A rotation with a small offset: the points stay in range however often they turn.
  const CMatrix m{0.866, -0.5, 0.5, 0.866, 12.5, -9.25};
  for (auto _ : state) {
    // Works in place, so each iteration starts from the points the last one left. The matrix
    // shrinks lengths very slightly, as 0.866² + 0.5² = 0.999956, which keeps repeated turns from
    // growing the coordinates.
    TransformPoints(points, m);
    benchmark::DoNotOptimize(points.data());
  }
}

void CopyPoints(benchmark::State& state) {
  const std::vector<LongPoint> source = Points();
  // Copying here allocates and touches the target before the timing starts, so the loop measures
  // the memcpy and not the first use of the memory.
  std::vector<LongPoint> points = source;
  for (auto _ : state) {
    std::memcpy(points.data(), source.data(), kPoints * sizeof(LongPoint));
    benchmark::DoNotOptimize(points.data());
  }
}

// Point by point through the merging append, 8000 points at a time.
void AppendMerged(benchmark::State& state) {
  const std::vector<LongPoint> source = Points();
  for (auto _ : state) {
    size_t kept = 0;
    // 1,000,000 points make exactly 125 blocks of 8000. With a count that is not a multiple of
    // 8000, the points after the last full block would be left out, here and in PushBack alike.
    for (size_t start = 0; start + 8000 <= kPoints; start += 8000) {
      // Each block starts with an empty array, so the cost of growing it is paid 125 times per
      // iteration.
      PointArray array;
      for (size_t i = start; i < start + 8000; ++i) {
        if (!AppendPointMerged(array, source[i])) state.SkipWithError("append");
      }
      kept += array.size();
    }
    benchmark::DoNotOptimize(kept);
  }
}

// No space is reserved, so the vector reallocates as it grows within each block; that growth is
// part of the reference's time.
void PushBack(benchmark::State& state) {
  const std::vector<LongPoint> source = Points();
  for (auto _ : state) {
    size_t kept = 0;
    for (size_t start = 0; start + 8000 <= kPoints; start += 8000) {
      std::vector<LongPoint> array;
      for (size_t i = start; i < start + 8000; ++i) array.push_back(source[i]);
      kept += array.size();
    }
    benchmark::DoNotOptimize(kept);
  }
}

// The reference does no arithmetic at all, hence a target well above 1.
const Comparison kTransform("TransformPoints, 1,000,000 points, general matrix : memcpy",
                            TransformGeneral, CopyPoints, 8);
const Comparison kMerged("AppendPointMerged, 1,000,000 points : vector push_back", AppendMerged,
                         PushBack, 8);

}  // namespace
}  // namespace crv
