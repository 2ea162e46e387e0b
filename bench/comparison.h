// A speed target: our time for a workload over a reference's time, both measured in one run.
//
//   void FillSurface(benchmark::State& state) { ...; for (auto _ : state) ...; }
//   void ClearBytes(benchmark::State& state) { ... }
//   const Comparison kFill("Solid fill, 2000 x 2000 : memset", FillSurface, ClearBytes, 1.5);
//
// A memory target compares the peak resident size of two processes in the same way:
//
//   const MemoryComparison kPeak("Draw : rsvg-convert", [] { return PeakResidentBytes(ours); },
//                                [] { return PeakResidentBytes(theirs); }, 1.0);
//
// Two workloads that must meet the same conditions, such as two whole processes, are compared by
// turns, each side keeping its fastest run, so that a change in what else the machine does falls
// on both alike:
//
//   const TurnsComparison kRun("Draw : rsvg-convert",
//                              [] { return FastestByTurns(ours, theirs); }, 0.2);
//
// A bound holds the worst case of a workload to a fixed limit, as the reference with a target of
// 1:
//
//   const Bound kWorst("Hostile drawings, slowest : 10 s", [] { return WorstSeconds(); }, 10,
//                      Unit::Seconds);
//
// The program's main() runs every comparison whose name holds its argument, if it is given one,
// and prints a table row for each, in the order they were made.
#pragma once

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace crv {

// The file of the face that Fontconfig matches to `family`, empty when none.
std::string FontFile(const char* family);

// Running text of `characters` characters: words and spaces, for the text workloads.
std::string Words(size_t characters);

// A FreeType face of `family` at `pixels`, for the references that render glyphs themselves.
class FreeTypeFace {
 public:
  FreeTypeFace(const char* family, unsigned pixels);
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace();
  // Null when the face could not be opened.
  FT_Face face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

class Comparison {
 public:
  using Workload = std::function<void(benchmark::State&)>;

  // `target` is the highest acceptable ratio.
  Comparison(std::string name, Workload ours, Workload reference, double target);
};

class MemoryComparison {
 public:
  // Bytes, or none when the workload failed.
  using Workload = std::function<std::optional<double>()>;

  // `target` is the highest acceptable ratio.
  MemoryComparison(std::string name, Workload ours, Workload reference, double target);
};

class TurnsComparison {
 public:
  // Our seconds and the reference's, or none when either failed.
  using Workload = std::function<std::optional<std::pair<double, double>>()>;

  // `target` is the highest acceptable ratio.
  TurnsComparison(std::string name, Workload both, double target);
};

enum class Unit { Seconds, Bytes };

class Bound {
 public:
  // The worst case in the unit, or none when the workload failed.
  using Workload = std::function<std::optional<double>()>;

  Bound(std::string name, Workload worst, double limit, Unit unit);
};

// How a process ran: its exit status, wall time and peak resident size.
struct ProcessRun {
  int status;
  double seconds;
  double peakBytes;
};

// Runs `command` (its program found on the PATH) under /usr/bin/time, its output discarded; none
// when it could not run or ended by a signal.
std::optional<ProcessRun> MeasureProcess(const std::vector<std::string>& command);
// Its peak resident size in bytes, or none when it did not exit with 0.
std::optional<double> PeakResidentBytes(const std::vector<std::string>& command);
// The fastest wall times of `ours` and `reference`, run one after the other `runs` times; none
// when a run did not exit with 0.
std::optional<std::pair<double, double>> FastestByTurns(const std::vector<std::string>& ours,
                                                        const std::vector<std::string>& reference,
                                                        int runs = 10);

}  // namespace crv
