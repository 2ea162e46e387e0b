// Stretches of a region scan: lines on which the same edges stay active and what a line shows is
// where the request and each region of a clip made only of intersections hold, every one of them
// between its own edges. Such lines are made from those edges alone, and only where an edge
// moves: the lines between show the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/clip/pixel_runs.h"
#include "render/clip/scan_edges.h"

namespace crv {

class ScanStretch {
 public:
  // Takes the active edges of `objects` (the request, then each region the clip intersects) for
  // the lines after the one just made, on which the same edges stay active and lie strictly
  // inside every active edge, where all crossings count. False when an object has anything but
  // two or more outline edges that cross the lines, or two whose interior stays open.
  bool Begin(std::span<const ObjectScan* const> objects, const PixelRun& universe, ScanAxis axis);
  // What `line` shows, the line after the last one made, and the last line up to `last` that
  // shows the same. False when the edges of an object no longer lie apart in the order of their
  // pixels, or leave its interior open: such a line is made the general way.
  bool Line(int64_t line, int64_t last, int64_t& until);
  // The runs of the line last made, and whether they are those of the line before.
  const PixelRuns& shown() const { return shown_; }
  bool sameAsBefore() const { return same_; }

 private:
  // An edge, its pixels on the line last made, and the last line that has them.
  struct Edge {
    const ScanEdge* edge = nullptr;
    PixelRun run;
    int64_t until = 0;
  };
  // An object's edges: `count` of them from `first` on, kept in the order of their pixels.
  struct Object {
    size_t first = 0, count = 0;
    bool winding = false;
  };
  // The runs of an object of more than two edges, within `window`; false when its edges do not
  // lie apart or leave its interior open.
  bool ObjectRuns(const Object& object, const PixelRun& window, PixelRuns& runs);

  std::vector<Edge> edges_;
  std::vector<Object> objects_;
  PixelRun universe_;
  ScanAxis axis_ = ScanAxis::Rows;
  bool pairsOnly_ = true;  // every object has two edges: one run a line
  bool same_ = false;
  PixelRuns shown_, made_, runs_, scratch_;
};

}  // namespace crv
