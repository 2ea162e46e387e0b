#include "render/clip/scan_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "support/render/accepting_scan_sink.h"

namespace crv {
namespace {

// Keeps the rectangles, right and bottom exclusive, in the order they come.
class RectSink final : public AcceptingScanSink {
 public:
  std::vector<LongRect> rects;

  bool OutputFillRect(const LongRect& r) override {
    rects.push_back(r);
    return true;
  }
};

// One buffer of runs merged by the rule itself: a run joins the first rectangle opened before
// it with its extent along the lines whose last line is the run's own or the one before; the
// rectangles leave by first line, then by place along it, then in the order they were opened.
std::vector<LongRect> MergedByTheRule(const std::vector<LongRect>& runs, bool columns) {
  struct Open {
    LongRect rect;
    size_t opener;
  };
  std::vector<Open> open;
  for (size_t i = 0; i < runs.size(); ++i) {
    const LongRect& r = runs[i];
    bool joined = false;
    for (Open& o : open) {
      const bool sameExtent = columns ? o.rect.top == r.top && o.rect.bottom == r.bottom
                                      : o.rect.left == r.left && o.rect.right == r.right;
      const int64_t gap = columns ? int64_t{r.left} - o.rect.right : int64_t{r.top} - o.rect.bottom;
      if (sameExtent && (gap == 0 || gap == 1)) {
        o.rect.right = std::max(o.rect.right, r.right);
        o.rect.bottom = std::max(o.rect.bottom, r.bottom);
        joined = true;
        break;
      }
    }
    if (!joined) open.push_back({r, i});
  }
  std::stable_sort(open.begin(), open.end(), [columns](const Open& a, const Open& b) {
    const auto key = [columns](const LongRect& r) {
      return columns ? std::pair{r.left, r.top} : std::pair{r.top, r.left};
    };
    return key(a.rect) < key(b.rect);
  });
  std::vector<LongRect> rects;
  for (const Open& o : open)
    rects.push_back({o.rect.left, o.rect.top, o.rect.right + 1, o.rect.bottom + 1});
  return rects;
}

// Streams of runs as scans make them: lines forward or backward, one, several or many runs a line
// in either direction along it, the same extent again on the next line, runs of one pixel, lines
// scanned again and lines that jump about. No run continues the one before it, so each is a record
// of its own.
struct Stream {
  bool columns = false;
  std::vector<LongRect> runs;  // inclusive, each within one line
  std::vector<int> steps;      // direction along the line
};

Stream RandomStream(std::mt19937& random, int kind) {
  Stream stream;
  stream.columns = kind % 2 == 1;
  const auto draw = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const int lineStep = kind % 4 < 2 ? 1 : -1;
  const bool jumps = kind % 8 >= 6, several = kind % 3 == 0, many = kind % 7 == 5;
  // A line scanned again, as by a further scan of the request.
  const bool again = kind % 5 == 4;
  int32_t line = draw(-5000, 5000), u = draw(-50, 50), length = draw(0, 30);
  const int count = draw(1, 1800);
  for (int n = 0; n < count; ++n) {
    // Mostly the next line; sometimes the same extent again; now and then a jump.
    // A line scanned again has the same runs, which cannot join those before them.
    const bool repeat = again && draw(0, 3) == 0;
    line += repeat ? 0 : jumps && draw(0, 9) == 0 ? draw(2, 40) * (draw(0, 1) ? 1 : -1) : lineStep;
    if (!repeat && draw(0, 2) != 0) {
      u += draw(-20, 20);
      length = draw(0, 4) == 0 ? 0 : draw(0, 30);
    }
    const int runs = many ? draw(1, 24) : several ? draw(1, 3) : 1;
    const int along = draw(0, 1) ? 1 : -1;
    for (int k = 0; k < runs; ++k) {
      // In the order met along the line, far apart.
      const int32_t a = u + (along > 0 ? k : runs - 1 - k) * 80, b = a + length;
      stream.runs.push_back(stream.columns ? LongRect{line, a, line, b}
                                           : LongRect{a, line, b, line});
      stream.steps.push_back(along);
    }
  }
  return stream;
}

// Adds the runs of a stream as a scan would, and gives the rectangles of the merging rule for
// them, buffer by buffer, right and bottom exclusive.
std::vector<LongRect> AddStream(const Stream& stream, CScanOutput& output) {
  std::vector<LongRect> expected, buffer;
  LongRect previous = kEmptyLongRect;
  for (size_t i = 0; i < stream.runs.size(); ++i) {
    const LongRect& r = stream.runs[i];
    const LongPoint low{r.left, r.top}, high{r.right, r.bottom};
    const LongPoint step = low == high      ? LongPoint{}
                           : stream.columns ? LongPoint{0, stream.steps[i]}
                                            : LongPoint{stream.steps[i], 0};
    // A one-pixel run on or beside a one-pixel run would join it as one record.
    const bool pixels =
        low == high && previous.left == previous.right && previous.top == previous.bottom;
    if (pixels &&
        std::abs(int64_t{low.x} - previous.left) + std::abs(int64_t{low.y} - previous.top) <= 1)
      continue;
    if (stream.steps[i] > 0) {
      output.AddRun(low, high, step);
    } else {
      output.AddRun(high, low, step);
    }
    if (buffer.size() == CScanOutput::kMaxRecords) {
      for (const LongRect& rect : MergedByTheRule(buffer, stream.columns)) expected.push_back(rect);
      buffer.clear();
    }
    buffer.push_back(r);
    previous = r;
    EXPECT_EQ(output.recordCount(), buffer.size()) << "run " << i;
  }
  for (const LongRect& rect : MergedByTheRule(buffer, stream.columns)) expected.push_back(rect);
  return expected;
}

TEST(ScanOutput, RectanglesAreThoseOfTheMergingRule) {
  std::mt19937 random(15);
  std::vector<Stream> streams;
  for (int kind = 0; kind < 240; ++kind) streams.push_back(RandomStream(random, kind));
  // Lines that step back after a jump, onto the extent of a run from before it.
  streams.push_back(
      {.runs = {{0, 5, 9, 5}, {20, 9, 29, 9}, {40, 8, 49, 8}, {40, 7, 49, 7}, {0, 6, 9, 6}},
       .steps = {1, 1, 1, 1, 1}});
  for (size_t kind = 0; kind < streams.size(); ++kind) {
    const Stream& stream = streams[kind];
    RectSink sink;
    CScanOutput output(sink, {.mode = ScanOutputMode::FilledRects, .columns = stream.columns});
    const std::vector<LongRect> expected = AddStream(stream, output);
    output.FlushOutput();
    EXPECT_EQ(sink.rects, expected) << "kind " << kind;
  }
}

TEST(ScanOutput, PolygonsAreTheOutlinesOfTheMergedRectangles) {
  using Polygons = std::vector<std::vector<LongPoint>>;
  const auto recorder = [](Polygons& into) {
    return [&into](std::span<const LongPoint> points) {
      into.emplace_back(points.begin(), points.end());
      return true;
    };
  };
  std::mt19937 random(16);
  for (int kind = 0; kind < 120; ++kind) {
    const Stream stream = RandomStream(random, kind);
    Polygons sent, expected;
    CallbackSpanChainList chains(stream.columns, recorder(sent));
    AcceptingScanSink sink;
    CScanOutput output(
        sink, {.mode = ScanOutputMode::Polygons, .columns = stream.columns, .spanChains = &chains});
    const std::vector<LongRect> rects = AddStream(stream, output);
    output.FlushOutput();
    chains.Flush();
    // The same rectangles straight into span chains of their own, each its last line the limit.
    CallbackSpanChainList direct(stream.columns, recorder(expected));
    for (const LongRect& r : rects) {
      const LongRect span{r.left, r.top, r.right - 1, r.bottom - 1};
      (void)direct.AddSpan(span, stream.columns ? span.right : span.bottom);
    }
    direct.Flush();
    EXPECT_EQ(sent, expected) << "kind " << kind;
  }
}

TEST(ScanOutput, RunsJoinTheRecordTheyContinue) {
  // Each case: two runs (first, last, step), the mode, and whether the second joins the first.
  struct Run {
    LongPoint first, last, step;
  };
  const struct {
    Run a, b;
    ScanOutputMode mode;
    bool joins;
  } cases[] = {
      {{{0, 0}, {5, 0}, {1, 0}}, {{6, 0}, {9, 0}, {1, 0}}, ScanOutputMode::FilledRects, true},
      {{{0, 0}, {5, 0}, {1, 0}}, {{7, 0}, {9, 0}, {1, 0}}, ScanOutputMode::FilledRects, false},
      {{{0, 0}, {5, 0}, {1, 0}}, {{6, 1}, {9, 1}, {1, 0}}, ScanOutputMode::FilledRects, false},
      // The end steps across the 32-bit edge, either way.
      {{{INT32_MAX - 1, 0}, {INT32_MAX, 0}, {1, 0}},
       {{INT32_MIN, 0}, {INT32_MIN + 1, 0}, {1, 0}},
       ScanOutputMode::FilledRects,
       true},
      {{{3, INT32_MIN + 1}, {3, INT32_MIN}, {0, -1}},
       {{3, INT32_MAX}, {3, INT32_MAX - 2}, {0, -1}},
       ScanOutputMode::Polygons,
       true},
      // Single pixels take the direction between them; a diagonal joins only in polylines.
      {{{0, 0}, {0, 0}, {}}, {{1, 1}, {1, 1}, {}}, ScanOutputMode::Polylines, true},
      {{{0, 0}, {0, 0}, {}}, {{1, 1}, {1, 1}, {}}, ScanOutputMode::FilledRects, false},
      {{{0, 0}, {0, 0}, {}}, {{2, 1}, {2, 1}, {}}, ScanOutputMode::Polylines, false},
  };
  for (const auto& [a, b, mode, joins] : cases) {
    AcceptingScanSink sink;
    CScanOutput output(sink, {.mode = mode});
    output.AddRun(a.first, a.last, a.step);
    output.AddRun(b.first, b.last, b.step);
    EXPECT_EQ(output.recordCount(), joins ? 1u : 2u) << b.first.x << "," << b.first.y;
  }
}

}  // namespace
}  // namespace crv
