// The run array of a paragraph: ascending starts, the first at 0, ended by the terminator run.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

void GrowCapacity(int32_t& capacity, int64_t needed, int32_t increment) {
  if (needed <= capacity) return;
  int64_t grown = int64_t{capacity} + increment;
  if (grown < needed) grown = needed;
  capacity = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX));
}

size_t FindRun(std::span<const TextRun> runs, int32_t index) {
  // The last run that starts at or before the index; the first for an index before it.
  size_t count = runs.empty() ? 0 : runs.size() - 1;
  if (count == 0) return 0;
  auto it = std::upper_bound(runs.begin(), runs.begin() + static_cast<ptrdiff_t>(count), index,
                             [](int32_t i, const TextRun& run) { return i < run.start; });
  return it == runs.begin() ? 0 : static_cast<size_t>(it - runs.begin()) - 1;
}

FormatHandle TEFindRunFormat(std::span<const TextRun> runs, int32_t index) {
  if (runs.size() < 2) return 0;
  return runs[FindRun(runs, index)].format;
}

void InitRunArray(std::vector<TextRun>& runs, FormatHandle format) {
  runs.assign({{0, format}, {kRunEnd, 0}});
}

void NormaliseRuns(std::vector<TextRun>& runs, int32_t length) {
  // Removes in one pass what repeated removals of "the first removable run" would: a run whose
  // start reaches the next run's (the next takes its start), a run at the paragraph's end.
  std::vector<TextRun> kept;
  kept.reserve(runs.size());
  const size_t count = runs.empty() ? 0 : runs.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    TextRun run = runs[i];
    // A run removed hands its start to the next.
    while (!kept.empty() && kept.back().start >= run.start) {
      run.start = kept.back().start;
      kept.pop_back();
    }
    kept.push_back(run);
  }
  if (length != 0)
    while (kept.size() > 1 && kept.back().start >= length) kept.pop_back();
  std::vector<TextRun> merged;
  merged.reserve(kept.size() + 1);
  for (const TextRun& run : kept) {
    if (!merged.empty() && merged.back().format == run.format) continue;
    merged.push_back(run);
  }
  if (!merged.empty()) merged.front().start = 0;
  merged.push_back({kRunEnd, 0});
  runs = std::move(merged);
}

void SetRunFormat(std::vector<TextRun>& runs, int32_t& capacity, int32_t length, int32_t start,
                  int32_t end, FormatHandle format) {
  if (runs.size() == 2 && start == 0 && end == 0 && length == 0) {
    runs[0].format = format;
    return;
  }
  if (capacity - static_cast<int32_t>(runs.size()) < 2) capacity += 5;
  const FormatHandle inForce = TEFindRunFormat(runs, start);
  const auto position = std::find_if(runs.begin(), runs.end() - 1,
                                     [&](const TextRun& run) { return run.start >= start; });
  runs.insert(position, {{start, format}, {end, inForce}});
  // Runs that lay inside [start, end) each hand their start on: the one that ends up at `end`
  // carries the format that was in force there.
  NormaliseRuns(runs, length);
}

void DeleteRunRange(std::vector<TextRun>& runs, int32_t from, int32_t to, int32_t length) {
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    TextRun& run = runs[i];
    if (run.start <= from) continue;
    run.start = run.start <= to ? from : run.start - (to - from);
  }
  NormaliseRuns(runs, length);
}

void InsertRuns(std::vector<TextRun>& runs, int32_t& capacity, int32_t newLength,
                std::span<const TextRun> inserted, int32_t insertedLength, int32_t at) {
  GrowCapacity(capacity, static_cast<int64_t>(runs.size()) + inserted.size() + 2, 5);
  const FormatHandle split = TEFindRunFormat(runs, at);
  std::vector<TextRun> result;
  result.reserve(runs.size() + inserted.size() + 2);
  for (size_t i = 0; i + 1 < runs.size() && runs[i].start < at; ++i) result.push_back(runs[i]);
  for (const TextRun& run : inserted)
    if (run.start < insertedLength) result.push_back({run.start + at, run.format});
  // The run that covered `at` goes on behind the inserted text.
  result.push_back({at + insertedLength, split});
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    if (runs[i].start >= at) result.push_back({runs[i].start + insertedLength, runs[i].format});
  result.push_back({kRunEnd, 0});
  runs = std::move(result);
  NormaliseRuns(runs, newLength);
}

void ShiftRuns(std::vector<TextRun>& runs, int32_t from, int32_t delta) {
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    if (runs[i].start >= from) runs[i].start = std::max<int64_t>(0, int64_t{runs[i].start} + delta);
  if (delta < 0) {
    // Runs that became empty go; the later of two equal starts stays.
    std::vector<TextRun> kept;
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
      if (!kept.empty() && kept.back().start == runs[i].start) kept.pop_back();
      kept.push_back(runs[i]);
    }
    kept.push_back({kRunEnd, 0});
    runs = std::move(kept);
  }
}

std::vector<TextRun> CopyRuns(std::span<const TextRun> source, int32_t length) {
  std::vector<TextRun> copy(source.begin(), source.end());
  if (copy.empty() || copy.back().start != kRunEnd) copy.push_back({kRunEnd, 0});
  NormaliseRuns(copy, length);
  return copy;
}

std::vector<TextRun> ExtractRuns(std::span<const TextRun> runs, int32_t from, int32_t to) {
  std::vector<TextRun> result{{0, TEFindRunFormat(runs, from)}};
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    if (runs[i].start > from && runs[i].start < to)
      result.push_back({runs[i].start - from, runs[i].format});
  result.push_back({kRunEnd, 0});
  NormaliseRuns(result, to - from);
  return result;
}

}  // namespace crv
