// Curve flattening and path conversion against their references.
#include <array>
#include <random>
#include <vector>

#include "comparison.h"
#include "geometry/curves/kernels.h"
#include "geometry/elements/element_list.h"
#include "geometry/elements/path_list.h"

namespace crv {
namespace {

constexpr size_t kCubics = 100'000;

// The fixed seed gives both workloads the same curves in every run, so their times are comparable.
std::vector<std::array<LongPoint, 4>> Cubics() {
  std::mt19937 random(1);
  std::uniform_int_distribution<int32_t> coordinate(-100'000, 100'000);
  std::vector<std::array<LongPoint, 4>> cubics(kCubics);
  for (auto& cubic : cubics)
    for (auto& p : cubic) p = {coordinate(random), coordinate(random)};
  return cubics;
}

void FlattenCubics(benchmark::State& state) {
  const auto cubics = Cubics();
  for (auto _ : state) {
    // Both workloads fold every point into such a sum and hand it to DoNotOptimize, without which
    // the compiler could drop the evaluation.
    int64_t sum = 0;
    for (const auto& cubic : cubics)
      FlattenCubic(
          [&](int32_t x, int32_t y) {
            sum += x ^ y;
            return true;
          },
          cubic.data());
    benchmark::DoNotOptimize(sum);
  }
}

// The same 33 points of each cubic from the Bernstein form in doubles.
void EvaluateCubics(benchmark::State& state) {
  const auto cubics = Cubics();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& p : cubics) {
      for (int j = 0; j <= 32; ++j) {
        const double t = j / 32.0, s = 1 - t;
        // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. Each point is
        // thus a weighted mean of the control points and stays within their range of 100,000
        // either way, so the conversion to int32_t cannot overflow. The conversion cuts toward
        // zero.
        const double w0 = s * s * s, w1 = 3 * t * s * s, w2 = 3 * t * t * s, w3 = t * t * t;
        const auto x = static_cast<int32_t>(w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x);
        const auto y = static_cast<int32_t>(w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y);
        sum += x ^ y;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

// Builds a path of `figures` closed ellipses, flattens it into a list and bounds that.
void BuildFlattenAndBound(benchmark::State& state, int32_t figures) {
  for (auto _ : state) {
    // The path is built anew in each iteration, so building it is timed along with flattening and
    // bounding.
    CPathList path = InitPathList(kPathClosedElementsApart, 0);
    for (int32_t i = 0; i < figures; ++i) {
      // Lays the ellipses on a grid of 200 to a row, 3000 apart and 2000 by 1200 in size, so that
      // none overlap: figure 201 lands at (3000, 3000). With 20,000 figures there are 100 rows,
      // and y stays below 300,000.
      const int32_t x = (i % 200) * 3000, y = (i / 200) * 3000;
      const CGraphicElement e =
          InitRectElement(GraphicElementKind::Ellipse, {x, y, x + 2000, y + 1200});
      if (!AddElementToCurrentFigure(e, nullptr, path)) state.SkipWithError("add");
    }
    CElementList list;
    if (!PathToElementList(list, false, true, 1, path)) state.SkipWithError("convert");
    LongRect bounds = kEmptyLongRect;
    ElementListBounds(bounds, list);
    benchmark::DoNotOptimize(bounds);
  }
}

const Comparison kFlattenCubic("FlattenCubic, 100,000 cubics : double Bernstein at 33 points",
                               FlattenCubics, EvaluateCubics, 2);
// Both sides run the same code, with ten times the figures on ours. Cost that grows in step with
// the count gives a ratio near 10, within the target of 12, while quadratic cost would come out
// near 100.
const Comparison kPathFigures(
    "Path of 20,000 ellipses built, flattened, bounded : 2,000",
    [](benchmark::State& state) { BuildFlattenAndBound(state, 20'000); },
    [](benchmark::State& state) { BuildFlattenAndBound(state, 2'000); }, 12);

}  // namespace
}  // namespace crv
