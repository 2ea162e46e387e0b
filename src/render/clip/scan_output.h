// The visible runs of a scan on their way to the device: collected as records of two points,
// joined into straight pieces while they continue one another, and sent in batches as polylines
// or as rectangles merged from runs stacked on consecutive lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "geometry/point_rect.h"
#include "raster/span_chains.h"

namespace crv {

// How the visible runs reach the device.
enum class ScanOutputMode : uint8_t {
  Polylines = 18,
  Polygons = 19,
  PatternRects = 20,
  Transfers = 21,
  FilledRects = 22,
  StretchedTransfers = 37,
};

// The output operations of the scan converter.
class ScanOutputSink {
 public:
  virtual ~ScanOutputSink() = default;
  virtual bool OutputPolyline(std::span<const LongPoint> points, bool closed) = 0;
  // Width and height are given less one, as the device takes them.
  virtual bool OutputImageRect(int32_t x, int32_t y, int32_t widthLess1, int32_t heightLess1,
                               int32_t sourceX, int32_t sourceY, uint32_t rop) = 0;
  virtual bool OutputStretchRect(int32_t x, int32_t y, int32_t widthLess1, int32_t heightLess1,
                                 int32_t sourceX, int32_t sourceY, uint32_t rop) = 0;
  virtual bool OutputPatternRect(int32_t x, int32_t y, int32_t widthLess1, int32_t heightLess1) = 0;
  // Right and bottom exclusive.
  virtual bool OutputFillRect(const LongRect& rect) = 0;
};

// A run of pixels along one line, both ends inclusive.
struct LineRun {
  int32_t first = 0;
  int32_t last = 0;
};

// What a flush needs to know of the device and the scan.
struct ScanOutputSettings {
  ScanOutputMode mode = ScanOutputMode::FilledRects;
  // 0 a plotter, 1 a raster display.
  uint16_t deviceKind = 1;
  // The drawing flags of the scan: a plotter simplifies traced segments (16 with 1 or 4).
  uint16_t drawingFlags = 0;
  // Added to a transfer's destination to find its source.
  LongPoint sourceOffset;
  uint32_t rop = 0x00CC0020;
  // Runs lie along columns: rectangles are merged across them.
  bool columns = false;
  // The span chains of a polygon-output fill; required in that mode.
  CSpanChainList* spanChains = nullptr;
};

class CScanOutput {
 public:
  // Records held before the buffer sends them on.
  static constexpr size_t kMaxRecords = 512;

  CScanOutput(ScanOutputSink& sink, const ScanOutputSettings& settings)
      : sink_(sink), settings_(settings) {}

  ScanOutputSettings& settings() { return settings_; }

  // The run from `first` to `last` on one line; `step` is the direction along the line (each
  // component -1, 0 or +1), zero for a run of one pixel.
  void AddRun(LongPoint first, LongPoint last, LongPoint step);
  // The same runs, in increasing order along the line, disjoint and not touching, each of two
  // pixels or more, on `lineCount` consecutive lines from `firstLine` on, after the lines of
  // every run added before, in a mode that sends rectangles. `along` is the direction on the
  // first line; `alternate` turns it on every further line. The rectangles sent are those that
  // `AddRun` would give line by line, but a line costs nothing.
  void AddRunsOnLines(std::span<const LineRun> runs, int32_t firstLine, int32_t lineCount,
                      int along, bool alternate);
  // Sends every record by the output mode and empties the buffer; the devices' results are not
  // looked at.
  void FlushOutput();

  // Records as `AddRun` would hold them, each line of `AddRunsOnLines` counted.
  size_t recordCount() const { return count_; }

 private:
  // One run, or the rectangle of one run stacked over consecutive lines.
  struct Record {
    LongPoint first;
    LongPoint last;
  };
  // A rectangle of a flush, with the index of the record that opened it.
  struct OpenRect {
    LongRect rect;
    size_t opener;
  };
  void FlushPolylines();
  void FlushRectangles();
  // The rectangles of the records, in the order the span chains take them, into `open_`:
  // cheaply when each record lies beyond the one before on the lines (false when not), and in
  // general.
  template <bool kColumns>
  bool MergeInLineOrder();
  template <bool kColumns>
  bool MergeForward();
  void MergeByExtent();
  // To the sink, in a mode other than polygons (those go to the span chains).
  void SendRectangle(const LongRect& r);

  ScanOutputSink& sink_;
  ScanOutputSettings settings_;
  // Fixed buffers, as a line can bring a record: the records held (never more than are
  // counted), and a flush's rectangles (never more than records).
  Record records_[kMaxRecords];
  size_t held_ = 0;
  OpenRect open_[kMaxRecords];
  size_t openCount_ = 0;
  // The general merge's scratch, kept from flush to flush: each record's extent and index.
  std::vector<std::pair<uint64_t, size_t>> byExtent_;
  size_t count_ = 0;
  LongPoint savedStep_;
};

}  // namespace crv
