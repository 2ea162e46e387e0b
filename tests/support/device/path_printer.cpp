/*
 * Provides a printer driver that announces path escapes, answers the capability query itself and
 * logs the other escapes it receives. All contexts share one list, so a test must clear it to see
 * only its own escapes.
 */
#include "support/device/path_printer.h"

#include <cstring>
#include <memory>

#include "support/device/test_printer.h"

namespace crv {
namespace {

// Both bits a driver needs for alternate and inclusive paths.
constexpr uint32_t kPathCapsAnswer = 0x12;
constexpr uint16_t kPolyModeDefault = 1;

class PathPrinter final : public AcceptingPrinter {
 public:
  platform::DeviceCaps Caps() const override {
    platform::DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    // The sizes agree with each other: 1000 pixels at 300 per inch are 84.7 mm, rounded to 85.
    caps.horzRes = caps.vertRes = 1000;
    caps.horzSize = caps.vertSize = 85;
    caps.logPixelsX = caps.logPixelsY = 300;
    caps.curveCaps = CC_CHORD | CC_ELLIPSES | CC_ROUNDRECT;
    caps.lineCaps = LC_POLYLINE;
    caps.polygonalCaps = PC_RECTANGLE;
    caps.rasterCaps = RC_BITBLT;
    return caps;
  }
  bool DrawsPixels() const override { return true; }
  bool SupportsEscape(int escape) const override {
    return escape == QUERYESCSUPPORT || escape == EXT_DEVICE_CAPS || escape == CLIP_TO_PATH ||
           escape == BEGIN_PATH || escape == END_PATH || escape == SET_POLY_MODE;
  }
  int Escape(platform::DeviceContext&, int escape, std::span<const uint8_t> input,
             void* output) override {
    // The query returns before the logging line, so the log holds no capability queries. The
    // answer is written only if the caller gave a buffer.
    if (escape == EXT_DEVICE_CAPS) {
      if (output) std::memcpy(output, &kPathCapsAnswer, sizeof kPathCapsAnswer);
      return 1;
    }
    PathPrinterEscapes().push_back({escape, {input.begin(), input.end()}});
    // SET_POLY_MODE answers with a mode, not a success flag, though both happen to be 1 here.
    return escape == SET_POLY_MODE ? kPolyModeDefault : 1;
  }
};

}  // namespace

std::vector<LoggedEscape>& PathPrinterEscapes() {
  static std::vector<LoggedEscape> escapes;
  return escapes;
}

HDC CreatePathPrinterDC() { return CreateTestPrinterDC<PathPrinter>("CRVPATHS", "Paths"); }

}  // namespace crv
