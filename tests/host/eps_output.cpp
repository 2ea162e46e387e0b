// No export reaches the PostScript device, so this verb drives the engine itself, as the
// programs that print through it do: its own copy of the engine, started and stopped here.
#include "eps_output.h"

#include <memory>

#include "device/postscript/ps_device.h"
#include "library/page_drawing.h"
#include "library/startup.h"
#include "model/section_loader.h"
#include "platform/memory_shortage.h"
#include "render/context/render_context.h"

namespace kq8host {
namespace {

constexpr int32_t kPageWidth = 800;  // points
constexpr int32_t kPageHeight = 600;
constexpr int32_t kPointsPerInch = 72;
constexpr uint16_t kPostScriptContext = 3;

struct Engine {
  ~Engine() { crv::StopLibrary(); }
  const bool started = crv::StartLibrary();
};

}  // namespace

std::string WriteEps(const std::string& drawingPath, const std::string& outPath) {
  const Engine engine;
  if (!engine.started) return "cannot start the library";
  crv::CDrawingDocument document;
  document.SetFileName(drawingPath);
  if (!crv::LoadDrawingSections(document, {})) return "cannot load " + drawingPath;
  return WriteDocumentEps(document, drawingPath, outPath);
}

std::string WriteDocumentEps(const crv::CDrawingDocument& document, const std::string& title,
                             const std::string& outPath) {
  // No entry point guards this path: it watches for a shortage of memory as they do.
  const crv::platform::MemoryShortageWatch watch;
  crv::RefPtr<crv::CPostScriptDevice> device(new crv::CPostScriptDevice);
  device->OpenEpsFile(outPath.c_str(), 0, crv::kEpsNoHeader, nullptr, kPointsPerInch,
                      {0, 0, kPageWidth, kPageHeight});
  auto context = std::make_unique<crv::CRenderContext>();
  context->Init(kPostScriptContext);
  if (!context->AttachDevice(device) || !context->SetUnitsPerInch(crv::WORLD_UNITS_PER_INCH, false))
    return "cannot make a PostScript context";
  if (!device->StartDoc(title.c_str(), nullptr) || !device->StartPage())
    return "cannot create " + outPath;
  // The page in the device's pixels: the points of the page at its resolution.
  const int32_t ppi = device->caps.pixelsPerInchX;
  const crv::LongRect page{0, 0, kPageWidth * ppi / kPointsPerInch,
                           kPageHeight * ppi / kPointsPerInch};
  const bool drawn = crv::DrawDocumentPage(*context, document, page, nullptr);
  const bool ended = device->EndPage();
  context.reset();
  const bool written = device->EndDoc();
  if (watch.ranOut()) return "out of memory";
  if (!drawn) return "cannot draw " + title;
  if (!ended || !written) return "cannot write " + outPath;
  return {};
}

}  // namespace kq8host
