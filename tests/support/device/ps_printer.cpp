/*
 * Provides a printer driver that collects PostScript sent through POSTSCRIPT_DATA in one log
 * shared by all contexts. The log lives as long as the process, so tests must reset it between
 * uses.
 */
#include "support/device/ps_printer.h"

#include <cstring>
#include <memory>

#include "support/device/test_printer.h"

namespace crv {
namespace {

class PostScriptPrinter final : public AcceptingPrinter {
 public:
  platform::DeviceCaps Caps() const override {
    platform::DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.horzRes = caps.vertRes = 1000;
    caps.horzSize = caps.vertSize = 85;
    caps.logPixelsX = caps.logPixelsY = 300;
    return caps;
  }
  bool DrawsPixels() const override { return false; }
  bool SupportsEscape(int escape) const override {
    return escape == QUERYESCSUPPORT || escape == POSTSCRIPT_DATA;
  }
  // The input is a 16-bit byte count, then the bytes.
  int Escape(platform::DeviceContext&, int escape, std::span<const uint8_t> input, void*) override {
    PsPrinterLog& log = PsPrinter();
    // Counted before the checks, so refused escapes are included.
    ++log.escapes;
    if (escape != POSTSCRIPT_DATA || input.size() < 2 || log.refuseData) return -1;
    uint16_t count = 0;
    std::memcpy(&count, input.data(), 2);
    // Seven input bytes can carry a count of at most 5; a count of 6 is refused and nothing is
    // appended, while surplus bytes after the count are ignored. The size test above keeps this
    // subtraction from wrapping round.
    if (count > input.size() - 2) return -1;
    log.data.append(reinterpret_cast<const char*>(input.data() + 2), count);
    return 1;
  }
};

}  // namespace

PsPrinterLog& PsPrinter() {
  static PsPrinterLog log;
  return log;
}

HDC CreatePsPrinterDC() {
  return CreateTestPrinterDC<PostScriptPrinter>("CRVPSDATA", "PostScript");
}

}  // namespace crv
