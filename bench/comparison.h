// A speed target: our time for a workload over a reference's time, both measured in one run.
//
//   void FillSurface(benchmark::State& state) { ...; for (auto _ : state) ...; }
//   void ClearBytes(benchmark::State& state) { ... }
//   const Comparison kFill("Solid fill, 2000 x 2000 : memset", FillSurface, ClearBytes, 1.5);
//
// The program's main() runs every comparison whose name holds its argument, if it is given one,
// and prints a table row for each.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace crv {

class Comparison {
 public:
  using Workload = std::function<void(benchmark::State&)>;

  // `target` is the highest acceptable ratio.
  Comparison(std::string name, Workload ours, Workload reference, double target);
};

}  // namespace crv
