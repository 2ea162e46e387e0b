#include "fuzz_drawing.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "host/eps_output.h"
#include "library/page_drawing.h"
#include "library/startup.h"
#include "model/riff/item_tags.h"
#include "model/sheets.h"
#include "render/context/render_context.h"
#include "support/model/riff_builder.h"

namespace crv::fuzz {
namespace {

// Small enough to keep each run quick, large enough that shapes cover many pixels.
constexpr int kSurfaceWidth = 256;
constexpr int kSurfaceHeight = 192;
constexpr uint16_t kSheetsFormVersion = 0x0200;
const TemporaryFolder& Scratch() {
  static const TemporaryFolder folder;
  return folder;
}

// The PostScript is written whole into the scratch folder and thrown away: only the writing is
// under test.
void WriteEps(const CDrawingDocument& document, const std::string& title) {
  const std::string output = Scratch() / "output.eps";
  (void)kq8host::WriteDocumentEps(document, title, output.c_str());
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
}

// A white surface and its device context, deleted with the scope.
class Surface {
 public:
  Surface()
      : pixels_(size_t{kSurfaceWidth} * kSurfaceHeight, 0x00FFFFFF),
        dc_(CreateSurfaceDC(pixels_.data(), kSurfaceWidth, kSurfaceHeight, kSurfaceWidth * 4)) {}
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface() {
    if (dc_) DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  std::vector<uint32_t> pixels_;
  HDC dc_;
};

}  // namespace

void StartEngine() {
  if (RunningApp() || !StartLibrary()) return;
  // Stopped before the static data that it made goes.
  std::atexit(StopLibrary);
}

std::string WriteScratch(std::string_view name, std::span<const uint8_t> bytes) {
  const std::string path = Scratch() / name;
  WriteWholeFile(path, bytes);
  return path;
}

Bytes SheetsForm(std::span<const uint8_t> items) {
  const Bytes data(items.begin(), items.end());
  // The chunk after the version is passed over whatever it is: an empty property bag.
  const Bytes properties = Concat({Tag(kTagPropertyBag), Tag(kTagPropertyBagEnd)});
  return Kq8File(kSheetsFormVersion, {Chunk("prop", Blocks(1, properties)),
                                      List("dids", {Chunk("drst", Blocks(1, data))})});
}

Bytes TransferForm(std::span<const uint8_t> items) {
  const Bytes data(items.begin(), items.end());
  return Kq8File(kSheetsFormVersion, {Chunk("drwl", Blocks(1, data))});
}

void DrawDocument(const CDrawingDocument& document) {
  const Surface surface;
  if (surface.dc()) {
    CRenderContext context(surface.dc());
    if (context.device && context.SetUnitsPerInch(WORLD_UNITS_PER_INCH, false))
      (void)DrawDocumentPage(context, document, {0, 0, kSurfaceWidth, kSurfaceHeight}, nullptr);
  }
  WriteEps(document, "fuzz");
}

void DrawObjects(CObjectList& objects) {
  auto layer = std::make_unique<CLayer>();
  layer->objects() = objects;
  auto sheet = std::make_unique<CSheet>();
  sheet->layers().push_back(std::move(layer));
  auto sheets = std::make_unique<CSheetSet>();
  sheets->sheets().push_back(std::move(sheet));
  sheets->setCurrentSheet(0);
  CDrawingDocument document;
  document.sections().push_back(std::move(sheets));
  DrawDocument(document);
}

void DrawDrawingFile(const std::string& path) {
  void* drawing = LOADDRAWING(path.c_str());
  if (!drawing) return;
  const Surface surface;
  const RECT destination{0, 0, kSurfaceWidth, kSurfaceHeight};
  if (surface.dc()) (void)DRAWPAGE(drawing, surface.dc(), &destination, nullptr, 1, 1);
  // A drawing handle is the address of its document.
  WriteEps(*static_cast<const CDrawingDocument*>(drawing), path);
  (void)FREEDRAWING(drawing);
}

}  // namespace crv::fuzz
