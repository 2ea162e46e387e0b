// A PostScript printer that gathers what arrives through POSTSCRIPT_DATA, for tests of the
// stream's printer channel. It can be told to refuse the data, as a failing spooler would.
#pragma once

#include <string>

#include "crvrendr/gdi.h"

namespace crv {

struct PsPrinterLog {
  std::string data;         // the bytes of every accepted escape, in order
  int escapes = 0;          // escapes received
  bool refuseData = false;  // answer -1 to POSTSCRIPT_DATA
};

PsPrinterLog& PsPrinter();

// Registers the driver "CRVPSDATA" (once) and opens a context on it.
HDC CreatePsPrinterDC();

}  // namespace crv
