#include "render/clip/pixel_runs.h"

#include <algorithm>

namespace crv {

void NormaliseRuns(PixelRuns& runs) {
  if (runs.size() < 2) return;
  // Most lines hold a run or two, already in order.
  const auto outOfOrder = [](const PixelRun& a, const PixelRun& b) {
    return b.first <= a.last + 1;
  };
  if (std::adjacent_find(runs.begin(), runs.end(), outOfOrder) == runs.end()) return;
  std::sort(runs.begin(), runs.end(),
            [](const PixelRun& a, const PixelRun& b) { return a.first < b.first; });
  size_t kept = 0;
  for (const PixelRun& run : runs) {
    if (kept > 0 && run.first <= runs[kept - 1].last + 1) {
      runs[kept - 1].last = std::max(runs[kept - 1].last, run.last);
    } else {
      runs[kept++] = run;
    }
  }
  runs.resize(kept);
}

// The set operations walk their operands by pointer and write a result made as large as it can
// become, then cut to size: these loops run for every line of every scan.
void UniteRuns(const PixelRuns& a, const PixelRuns& b, PixelRuns& out) {
  out.resize(a.size() + b.size());
  const PixelRun *i = a.data(), *const iEnd = i + a.size();
  const PixelRun *j = b.data(), *const jEnd = j + b.size();
  PixelRun *const begin = out.data(), *o = begin;
  while (i != iEnd || j != jEnd) {
    const PixelRun run = j == jEnd || (i != iEnd && i->first <= j->first) ? *i++ : *j++;
    if (o != begin && run.first <= o[-1].last + 1) {
      o[-1].last = std::max(o[-1].last, run.last);
    } else {
      *o++ = run;
    }
  }
  out.resize(size_t(o - begin));
}

void AddRuns(PixelRuns& into, const PixelRuns& runs) {
  if (runs.empty()) return;
  // Most often one of them is empty, or all of `runs` comes after `into`.
  if (into.empty() || into.back().last + 1 < runs.front().first) {
    into.insert(into.end(), runs.begin(), runs.end());
    return;
  }
  into.insert(into.end(), runs.begin(), runs.end());
  NormaliseRuns(into);
}

void IntersectRuns(const PixelRuns& a, const PixelRuns& b, PixelRuns& out) {
  out.resize(a.size() + b.size());
  const PixelRun *i = a.data(), *const iEnd = i + a.size();
  const PixelRun *j = b.data(), *const jEnd = j + b.size();
  PixelRun *const begin = out.data(), *o = begin;
  while (i != iEnd && j != jEnd) {
    const int64_t lo = std::max(i->first, j->first);
    const int64_t hi = std::min(i->last, j->last);
    if (lo <= hi) *o++ = {lo, hi};
    if (i->last < j->last) {
      ++i;
    } else {
      ++j;
    }
  }
  out.resize(size_t(o - begin));
}

void SubtractRuns(const PixelRuns& a, const PixelRuns& b, PixelRuns& out) {
  // Each run of `b` splits at most the one run of `a` it starts inside.
  out.resize(a.size() + b.size());
  const PixelRun *j = b.data(), *const jEnd = j + b.size();
  PixelRun *const begin = out.data(), *o = begin;
  for (const PixelRun *i = a.data(), *const iEnd = i + a.size(); i != iEnd; ++i) {
    PixelRun run = *i;
    while (j != jEnd && j->last < run.first) ++j;
    for (const PixelRun* k = j; k != jEnd && k->first <= run.last; ++k) {
      if (k->first > run.first) *o++ = {run.first, k->first - 1};
      run.first = k->last + 1;
      if (run.first > run.last) break;
    }
    if (run.first <= run.last) *o++ = run;
  }
  out.resize(size_t(o - begin));
}

}  // namespace crv
