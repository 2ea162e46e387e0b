// A whole drawing to EPS through the PostScript device, against another program converting the
// same picture to EPS.
#include <cstdlib>
#include <string>

#include "comparison.h"
#include "device/postscript/ps_device.h"
#include "library/page_drawing.h"
#include "library/startup.h"
#include "model/section_loader.h"
#include "support/test_files.h"

namespace crv {
namespace {

// Both benchmark bodies write crowd.eps into a temporary folder, but they time different spans.
// CrowdToEps starts the library and loads the drawing once, before its loop, then times creating
// the device, drawing the page and closing the document. RsvgToEps times a whole run of the
// external program, including process start and reading its input.
void CrowdToEps(benchmark::State& state) {
  if (!StartLibrary()) return state.SkipWithError("the library cannot start");
  const TemporaryFolder folder;
  const std::string path = folder / "crowd.eps";
  CDrawingDocument document;
  document.SetFileName(DrawingPath("crowd.kq8"));
  // No return is needed: an error set before the loop makes it run zero times, and StopLibrary is
  // still reached.
  if (!LoadDrawingSections(document, {})) state.SkipWithError("load");
  for (auto _ : state) {
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(path.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 800, 600});
    CRenderContext context;
    context.Init(kPostScriptDeviceType);
    if (!context.AttachDevice(device) || !context.SetUnitsPerInch(WORLD_UNITS_PER_INCH, false))
      state.SkipWithError("context");
    // Scales 800 x 600 units of 1/72 inch to device pixels; at 144 pixels per inch the page
    // rectangle would be 1600 x 1200.
    const int32_t ppi = device->caps.pixelsPerInchX;
    if (!device->StartDoc("crowd", nullptr) || !device->StartPage()) state.SkipWithError("eps");
    (void)DrawDocumentPage(context, document, {0, 0, 800 * ppi / 72, 600 * ppi / 72}, nullptr);
    (void)device->EndPage();
    (void)device->EndDoc();
  }
  StopLibrary();
}

void RsvgToEps(benchmark::State& state) {
  const TemporaryFolder folder;
  const std::string command =
      "rsvg-convert -f eps -o " + folder / "crowd.eps" + " " + DrawingPath("crowd.svgz");
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("rsvg-convert");
}

const Comparison kCrowd("crowd.kq8 to EPS : rsvg-convert -f eps on crowd.svgz", CrowdToEps,
                        RsvgToEps, 0.5);

}  // namespace
}  // namespace crv
