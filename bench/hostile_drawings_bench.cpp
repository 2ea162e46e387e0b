// The hostile drawings through the test host, each drawn to PNG and printed to EPS by a process of
// its own: the slowest run and the largest peak against what any file of up to a megabyte may
// take.
#include <cstdio>
#include <optional>
#include <string>

#include "comparison.h"
#include "library/startup.h"
#include "support/library/hostile_drawings.h"

namespace crv {
namespace {

constexpr double kMostSeconds = 10;
constexpr double kMostBytes = 1024.0 * 1024 * 1024;
// A run past this is stopped: far past the bound, it only shows that the bound is missed.
constexpr const char* kStopAfter = "120";

struct Worst {
  double seconds = 0;
  double peakBytes = 0;
};

std::optional<Worst> MeasureAll() {
  if (!StartLibrary()) return std::nullopt;
  const auto drawings = HostileDrawings();
  StopLibrary();
  const TemporaryFolder folder;
  Worst worst;
  for (size_t i = 0; i < drawings.size(); ++i) {
    const std::string drawing = folder / ("hostile-" + std::to_string(i) + ".kq8");
    WriteWholeFile(drawing, drawings[i].file);
    for (const char* verb : {"draw", "eps"}) {
      const std::string out = folder / (std::string("out.") + (verb[0] == 'd' ? "png" : "eps"));
      const auto run = MeasureProcess({"timeout", kStopAfter, CRV_KQ8HOST, verb, drawing, out});
      // 0 drawn, 1 refused or failed; anything else is a crash or a stop.
      if (!run || run->status > 1) return std::nullopt;
      std::fprintf(stderr, "%-48s %-4s %7.2f s %8.1f MB  exit %d\n", drawings[i].name.c_str(), verb,
                   run->seconds, run->peakBytes / 1e6, run->status);
      worst.seconds = std::max(worst.seconds, run->seconds);
      worst.peakBytes = std::max(worst.peakBytes, run->peakBytes);
    }
  }
  return worst;
}

const std::optional<Worst>& Measured() {
  static const std::optional<Worst> worst = MeasureAll();
  return worst;
}

const Bound kSlowest(
    "Hostile drawings, slowest kq8host draw or eps : 10 s",
    [] { return Measured() ? std::optional(Measured()->seconds) : std::nullopt; }, kMostSeconds,
    Unit::Seconds);
const Bound kLargest(
    "Hostile drawings, largest peak memory of kq8host draw or eps : 1 GiB",
    [] { return Measured() ? std::optional(Measured()->peakBytes) : std::nullopt; }, kMostBytes,
    Unit::Bytes);

}  // namespace
}  // namespace crv
