// Drawings of under a megabyte that a stranger could send to make the library work without end
// or take all memory: shared groups that multiply, deep nesting, hair-fine patterns over a huge
// area, coordinates at the 32-bit limits, sizes announced far beyond the file. Each must load and
// draw, or be refused, within a bounded amount of work.
#pragma once

#include <string>
#include <vector>

#include "support/test_files.h"

namespace crv {

enum class HostileOutcome {
  Drawn,    // loads, and draws to a surface and to EPS with success
  Refused,  // the load answers failure
  Failed,   // loads, and the drawing answers failure
};

struct HostileDrawing {
  std::string name;
  Bytes file;
  HostileOutcome outcome;
  // Drawn at a bound, where only the time it takes tells: the tests only load it.
  bool costly = false;
};

// Every hostile drawing; the library must be started (the objects of the floors above are
// written by their own writers).
std::vector<HostileDrawing> HostileDrawings();

}  // namespace crv
