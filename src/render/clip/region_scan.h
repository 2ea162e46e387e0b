// The scanning half of the software clip: a prepared request is walked line by line over its
// bounds, and on every line the pixels where the request is visible, no occluder hides it and the
// clip tree holds are found and handed to the output as runs. A region includes the pixels its
// edges cover (boundaries are inclusive) and its interior by its fill rule.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "geometry/point_rect.h"
#include "render/clip/edge_data.h"
#include "render/clip/pixel_runs.h"
#include "render/clip/region_store.h"
#include "render/clip/scan_edges.h"
#include "render/clip/scan_output.h"

namespace crv {

enum class ScanMode : uint16_t { Test = 31, Draw = 32 };

enum class ScanResult : uint16_t {
  Failed = 1,
  Drawn = 9,     // a drawing scan output something
  Nothing = 10,  // a drawing scan output nothing
  Cut = 13,      // a test scan found a visible part hidden or outside the clip
  Whole = 14,    // a test scan found none
};

// What of the request is visible; callers combine them (9, 8, 1, 4, 17, 20).
inline constexpr uint16_t kDrawOutline = 1;
inline constexpr uint16_t kDrawHatch = 2;
inline constexpr uint16_t kDrawPolyline = 4;
inline constexpr uint16_t kDrawInterior = 8;
inline constexpr uint16_t kDrawSegment = 16;

// Lines times active edges one scan may visit before it fails: a request from a damaged file
// must not run for hours.
inline constexpr int64_t kMaxScanWork = int64_t{1} << 27;

struct ScanParameters {
  ScanMode mode = ScanMode::Draw;
  uint16_t flags = kDrawOutline | kDrawInterior;
  // A test scan chooses its axis itself; a drawing scan takes this one.
  ScanAxis axis = ScanAxis::Rows;
  int along = 1;           // the direction along a line, +1 or -1
  int lineStep = 1;        // +1 or -1
  bool alternate = false;  // the direction along the line changes from line to line
  uint32_t selectedEdge = 0;
  // In segment mode the request's polyline and hatch keep all their edges (registration mode 48).
  bool allSegmentEdges = false;
  bool allowVerticalScans = false;
  // The box to scan, when not the request's own (a segment of its outline).
  std::optional<LongRect> bounds;
  // Lines and pixels outside this are skipped as though scanned; the device shows none of them.
  std::optional<LongRect> deviceClip;
  // Every line made by the general set operations, none by the shortcuts for common shapes: the
  // same runs, more slowly. Tests compare the two.
  bool everyLineInFull = false;
};

// `output` is needed by drawing scans only; the request code flushes it after its last scan.
ScanResult ScanRequest(const PreparedRequest& request, std::span<const ClipNode> clipNodes,
                       int16_t clipRoot, const ScanParameters& parameters, CScanOutput* output);

}  // namespace crv
