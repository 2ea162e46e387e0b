// The layer's PostScript printer: it takes the PostScript that a program sends through
// POSTSCRIPT_DATA and prints it to its port, a file, framed as a printer driver frames a job: a
// header, a y-down space of device pixels over the printable area, and the last showpage.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/printer_driver.h"

namespace crv::platform {

inline constexpr char kPostScriptPrinterDriver[] = "PSCRIPT";

std::unique_ptr<PrinterDriver> MakePostScriptPrinter(const std::string& device,
                                                     const std::string& port);

}  // namespace crv::platform
