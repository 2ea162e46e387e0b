// A printer that takes the path, clip-path and Bezier escapes, logging each one it receives, and
// draws its pages into pixels that it drops, for tests of the devices' escape output.
#pragma once

#include <cstdint>
#include <vector>

#include "crvrendr/gdi.h"

namespace crv {

struct LoggedEscape {
  int escape = 0;
  std::vector<uint8_t> input;
};

// The escapes of every context of the printer, in order.
std::vector<LoggedEscape>& PathPrinterEscapes();

// Registers the driver "CRVPATHS" (once) and opens a context on it.
HDC CreatePathPrinterDC();

}  // namespace crv
