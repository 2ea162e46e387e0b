/*
 * Constructing one of the comparison types appends a row to a single shared list and measures
 * nothing yet. main() walks that list in order, and a row's workloads run when it is printed. Each
 * side yields seconds or bytes, or none on failure, and the ratio of the two is held against the
 * row's target. In-process workloads are timed through the benchmark library, while whole
 * processes are spawned under GNU time, which reports back through a pipe. A failed workload makes
 * the exit status 1; a missed target is marked in the table and leaves the status alone.
 */
#include "comparison.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace crv {
namespace {

// Serves both kinds of measurement: the timed repetitions in Measure and the runs in SmallestPeak.
constexpr int kRepetitions = 3;
constexpr double kSecondsPerRepetition = 0.1;

// A measurement of one side of a row, in its unit; none when the workload failed.
using Measurement = std::function<std::optional<double>()>;

// Either `both` is set and the two single measurements are null, or the reverse; PrintRow tests
// `both` first and calls the others without a check.
struct Row {
  std::string name;
  Measurement ours;
  Measurement reference;
  double target;
  Unit unit;
  // Both sides at once, where they are measured by turns.
  TurnsComparison::Workload both = nullptr;
};

// The list is a local static so that it exists by the time the first constructor in another source
// file adds to it, whatever order the files' constants are initialized in.
std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

// Keeps the fastest repetition: whatever else the machine does can only add time.
class FastestRun : public benchmark::BenchmarkReporter {
 public:
  // True lets the library go on to the runs; false would stop it and leave no time to report.
  bool ReportContext(const Context&) override { return true; }

  // With repetitions the library also reports aggregates such as the mean, which are skipped here
  // along with runs that ended in an error. The accumulated time covers all iterations of a run:
  // 0.12 s over 40 iterations counts as 3 ms. If every run failed, the result stays empty and the
  // row reads as failed.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double time = run.real_accumulated_time / static_cast<double>(run.iterations);
      seconds_ = std::min(seconds_.value_or(time), time);
    }
  }

  std::optional<double> seconds() const { return seconds_; }

 private:
  std::optional<double> seconds_;
};

// The library's registry is global, so it is emptied first; otherwise the workloads of earlier
// rows would run again and their times would enter this minimum.
std::optional<double> Measure(const Comparison::Workload& workload) {
  benchmark::ClearRegisteredBenchmarks();
  benchmark::RegisterBenchmark("workload", workload)
      ->MinTime(kSecondsPerRepetition)
      ->Repetitions(kRepetitions)
      ->UseRealTime();
  FastestRun reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return reporter.seconds();
}

// The smallest peak of a few runs: whatever else the machine does can only add pages.
std::optional<double> SmallestPeak(const MemoryComparison::Workload& workload) {
  std::optional<double> smallest;
  for (int i = 0; i < kRepetitions; ++i) {
    const auto bytes = workload();
    // One failed run voids the whole measurement, even when earlier runs gave a figure.
    if (!bytes) return std::nullopt;
    smallest = std::min(smallest.value_or(*bytes), *bytes);
  }
  return smallest;
}

// Returns false when a side has no value; a ratio above the target still returns true.
[[nodiscard]] bool PrintRow(const Row& row) {
  std::optional<double> ours, reference;
  if (row.both) {
    // When the pair is none, both values stay empty and the row is reported as failed below.
    if (const auto both = row.both()) std::tie(ours, reference) = *both;
  } else {
    ours = row.ours();
    reference = row.reference();
  }
  if (!ours || !reference) {
    std::printf("| %-72s | the workload failed |\n", row.name.c_str());
    return false;
  }
  // The ratio comes from the unscaled values, so the scale affects the printed figures alone.
  // Megabytes are decimal here: 1 GiB prints as 1074 MB.
  const double ratio = *ours / *reference;
  const bool seconds = row.unit == Unit::Seconds;
  const double scale = seconds ? 1e3 : 1e-6;
  const char* unit = seconds ? "ms" : "MB";
  std::printf("| %-72s | %9.4g %s | %9.4g %s | %6.2f | %6.2f%s |\n", row.name.c_str(),
              *ours * scale, unit, *reference * scale, unit, ratio, row.target,
              ratio <= row.target ? "       " : " missed");
  // Rows can take long, so each is pushed out as soon as it is known, also when the output is a
  // pipe or a file.
  std::fflush(stdout);
  return true;
}

}  // namespace

Comparison::Comparison(std::string name, Workload ours, Workload reference, double target) {
  Rows().push_back({std::move(name), [ours = std::move(ours)] { return Measure(ours); },
                    [reference = std::move(reference)] { return Measure(reference); }, target,
                    Unit::Seconds});
}

MemoryComparison::MemoryComparison(std::string name, Workload ours, Workload reference,
                                   double target) {
  Rows().push_back({std::move(name), [ours = std::move(ours)] { return SmallestPeak(ours); },
                    [reference = std::move(reference)] { return SmallestPeak(reference); }, target,
                    Unit::Bytes});
}

TurnsComparison::TurnsComparison(std::string name, Workload both, double target) {
  // The null measurements are never called, since PrintRow takes the branch for `both`.
  Rows().push_back({std::move(name), nullptr, nullptr, target, Unit::Seconds, std::move(both)});
}

// The reference side is a constant, so the printed ratio is the share of the limit used: a worst
// case of 7.5 s against a limit of 10 gives 0.75. The limit must be in the same unit as the
// workload's result.
Bound::Bound(std::string name, Workload worst, double limit, Unit unit) {
  Rows().push_back(
      {std::move(name), std::move(worst), [limit] { return std::optional(limit); }, 1.0, unit});
}

std::optional<ProcessRun> MeasureProcess(const std::vector<std::string>& command) {
  // The kernel starts a child's peak at its parent's size, and keeps it across exec: GNU time
  // stands between, small, and writes the time and peak of the program it runs to descriptor 3.
  std::vector<std::string> words = {"/usr/bin/time", "-f", "%e %M", "-o", "/dev/fd/3"};
  words.insert(words.end(), command.begin(), command.end());
  // The pointers lead into the strings of `words`, which must therefore stay unchanged until the
  // spawn; the closing null marks the end of the list.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int report[2];
  if (pipe(report) != 0) return std::nullopt;
  std::fflush(nullptr);
  // Spawned without copying this process's page tables, so that what a row costs does not grow
  // with what the rows before it left in the benchmark's memory.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they are added. If the pipe got descriptors 3
  // and 4, the read end 3 has to be closed before 4 is duplicated onto 3, or the close would take
  // away the report's own descriptor.
  posix_spawn_file_actions_addclose(&actions, report[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, report[1], 3);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the loop below, which would otherwise wait
  // for an end of file that cannot come.
  close(report[1]);
  std::string text;
  char buffer[64];
  for (ssize_t n; child > 0 && (n = read(report[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(report[0]);
  int status = 0;
  // The child is waited for after its report is read to the end, so it cannot block on a full
  // pipe, and it leaves no zombie behind.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
  // Seconds and kilobytes on the last line: GNU time first notes an exit status other than 0.
  const size_t last = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
  // The search above starts before the final newline. For "Command exited with non-zero status
  // 1\n0.52 20480\n" it finds the newline after the 1, and the figures start at 0.52; with a
  // single line nothing is found and they start at the beginning.
  const char* figures = text.c_str() + (last == std::string::npos ? 0 : last + 1);
  char* end = nullptr;
  const double seconds = std::strtod(figures, &end);
  const double kilobytes = std::strtod(end, nullptr);
  // An empty or unreadable report parses as 0 and is rejected here. Otherwise 20480 kilobytes
  // become 20,971,520 bytes.
  if (kilobytes <= 0) return std::nullopt;
  return ProcessRun{WEXITSTATUS(status), seconds, kilobytes * 1024};
}

std::optional<double> PeakResidentBytes(const std::vector<std::string>& command) {
  const auto run = MeasureProcess(command);
  if (!run || run->status != 0) return std::nullopt;
  return run->peakBytes;
}

// The two minima are kept apart and may come from different rounds: (5, 9) then (4, 10) gives (4,
// 9). With `runs` at 0 or below the result is none.
std::optional<std::pair<double, double>> FastestByTurns(const std::vector<std::string>& ours,
                                                        const std::vector<std::string>& reference,
                                                        int runs) {
  using Clock = std::chrono::steady_clock;
  // Times the whole call by the steady clock, as GNU time's figure has just two decimals. The cost
  // of spawning and of GNU time itself is therefore included, on both sides alike.
  const auto seconds = [](const std::vector<std::string>& command) -> std::optional<double> {
    const Clock::time_point start = Clock::now();
    if (!PeakResidentBytes(command)) return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  // Both run on the processor this program is on: those of a shared machine differ in speed.
  cpu_set_t all;
  // The full mask is kept so that it can be put back at the end; the children inherit the narrowed
  // one.
  const bool pinned = sched_getaffinity(0, sizeof all, &all) == 0;
  if (pinned) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    (void)sched_setaffinity(0, sizeof one, &one);
  }
  std::optional<std::pair<double, double>> fastest;
  for (int i = 0; i < runs; ++i) {
    const auto mine = seconds(ours);
    const auto theirs = seconds(reference);
    if (!mine || !theirs) {
      // Leaves the loop instead of returning, so that the processor mask is still restored below.
      fastest.reset();
      break;
    }
    fastest = fastest
                  ? std::pair(std::min(fastest->first, *mine), std::min(fastest->second, *theirs))
                  : std::pair(*mine, *theirs);
  }
  if (pinned) (void)sched_setaffinity(0, sizeof all, &all);
  return fastest;
}

// Both substitutions have to come before the match, which relies on the configured aliases and
// defaults they fill in. Fontconfig picks the closest font it has, so an unknown family usually
// yields another family's file, not an empty path.
std::string FontFile(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  std::string path;
  // The string belongs to `match`, so it is copied into `path` before the pattern is destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

// Repeats a phrase of 60 characters until the text is long enough, then cuts it, possibly inside a
// word: 100 characters come from two copies cut back from 120.
std::string Words(size_t characters) {
  const std::string words = "the quick brown fox jumps over the lazy dog and pack my box ";
  std::string text;
  while (text.size() < characters) text += words;
  text.resize(characters);
  return text;
}

FreeTypeFace::FreeTypeFace(const char* family, unsigned pixels) {
  if (FT_Init_FreeType(&library_) != 0) return;
  if (FT_New_Face(library_, FontFile(family).c_str(), 0, &face_) != 0) {
    // Keeps face() null after a failure, whatever the call left behind; the library stays open and
    // is released by the destructor.
    face_ = nullptr;
    return;
  }
  FT_Set_Pixel_Sizes(face_, 0, pixels);
}

// The face goes first: closing the library also frees the faces opened from it, and the face
// pointer would then be stale.
FreeTypeFace::~FreeTypeFace() {
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

}  // namespace crv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the library's own flags from the arguments, so what comes first
  // now is the row filter.
  const std::string_view filter = argc > 1 ? argv[1] : "";
  bool ok = true;
  // `&=` calls PrintRow even after a failure, so one broken workload does not hide the rows that
  // follow.
  for (const crv::Row& row : crv::Rows())
    if (row.name.find(filter) != std::string::npos) ok &= crv::PrintRow(row);
  return ok ? 0 : 1;
}
