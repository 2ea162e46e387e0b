#include "comparison.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace crv {
namespace {

constexpr int kRepetitions = 3;
constexpr double kSecondsPerRepetition = 0.1;

struct Row {
  std::string name;
  Comparison::Workload ours;
  Comparison::Workload reference;
  double target;
};

std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

// Keeps the fastest repetition: whatever else the machine does can only add time.
class FastestRun : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }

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

[[nodiscard]] bool PrintRow(const Row& row) {
  const auto ours = Measure(row.ours);
  const auto reference = Measure(row.reference);
  if (!ours || !reference) {
    std::printf("| %-72s | the workload failed |\n", row.name.c_str());
    return false;
  }
  const double ratio = *ours / *reference;
  std::printf("| %-72s | %9.4g ms | %9.4g ms | %6.2f | %6.2f%s |\n", row.name.c_str(), *ours * 1e3,
              *reference * 1e3, ratio, row.target, ratio <= row.target ? "       " : " missed");
  std::fflush(stdout);
  return true;
}

}  // namespace

Comparison::Comparison(std::string name, Workload ours, Workload reference, double target) {
  Rows().push_back({std::move(name), std::move(ours), std::move(reference), target});
}

std::string FontFile(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  std::string path;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

FreeTypeFace::FreeTypeFace(const char* family, unsigned pixels) {
  if (FT_Init_FreeType(&library_) != 0) return;
  if (FT_New_Face(library_, FontFile(family).c_str(), 0, &face_) != 0) {
    face_ = nullptr;
    return;
  }
  FT_Set_Pixel_Sizes(face_, 0, pixels);
}

FreeTypeFace::~FreeTypeFace() {
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

}  // namespace crv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string_view filter = argc > 1 ? argv[1] : "";
  bool ok = true;
  for (const crv::Row& row : crv::Rows())
    if (row.name.find(filter) != std::string::npos) ok &= crv::PrintRow(row);
  return ok ? 0 : 1;
}
