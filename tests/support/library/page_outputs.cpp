/*
 * Turns one drawing file into a picture by three routes: painted straight on a surface, recorded
 * as a metafile and played back, or written as EPS and rendered by Ghostscript. The routes share
 * the page size and load the file afresh, so they can be called in any order. The metafile route
 * has to repeat the placement that the surface route gets from the page drawing itself. A failed
 * load or drawing gives no picture.
 */
#include "support/library/page_outputs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "device/postscript/ps_device.h"
#include "library/page_drawing.h"
#include "model/document.h"
#include "model/section_loader.h"
#include "render/context/render_context.h"
#include "support/library/surface_drawing.h"
#include "support/test_files.h"

namespace crv {

std::optional<Picture> OnSurface(const std::string& path) {
  auto pixels = DrawOnSurface(path, kPageWidth, kPageHeight);
  if (!pixels) return std::nullopt;
  return Picture{kPageWidth, kPageHeight, std::move(*pixels)};
}

std::optional<Picture> ThroughMetafile(const std::string& path, uint32_t paper) {
  ImportFileSpec spec{};
  // The copy below takes the terminating zero too, so a path exactly as long as the field is
  // already too long.
  if (path.size() >= sizeof spec.path) return std::nullopt;
  std::memcpy(spec.path, path.c_str(), path.size() + 1);
  ImportPictureInfo info{};
  if (OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0) != FILTER_OK) return std::nullopt;
  HMETAFILE metafile = SetMetaFileBits(info.metafileBits);
  if (!metafile) return std::nullopt;
  const RECT bounds = info.bounds;
  // Both extents are divisors below, so an empty or inverted box has to leave here, and the
  // metafile is deleted on this way out too.
  if (bounds.right <= 0 || bounds.bottom <= 0) {
    DeleteMetaFile(metafile);
    return std::nullopt;
  }
  // Placed as the surface places the page's content: as large as it fits two pixels inside the
  // page, centred.
  constexpr int kInset = 2;
  const double room[] = {kPageWidth - 2.0 * kInset, kPageHeight - 2.0 * kInset};
  // The smaller ratio keeps the proportions. Bounds of 1000 x 500 give min(0.796, 1.192), so the
  // content becomes 796 x 398 with its corner at (2, 101).
  const double scale = std::min(room[0] / bounds.right, room[1] / bounds.bottom);
  const int width = int(std::lround(bounds.right * scale));
  const int height = int(std::lround(bounds.bottom * scale));
  Picture picture{kPageWidth, kPageHeight,
                  std::vector<uint32_t>(size_t(kPageWidth) * kPageHeight, paper)};
  HDC dc = CreateSurfaceDC(picture.pixels.data(), kPageWidth, kPageHeight, size_t(kPageWidth) * 4);
  // The mode comes first, because GDI takes window and viewport extents of one's own choosing only
  // in the isotropic and anisotropic modes.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, bounds.right, bounds.bottom, nullptr);
  SetViewportOrgEx(dc, kInset + int(room[0] - width) / 2, kInset + int(room[1] - height) / 2,
                   nullptr);
  SetViewportExtEx(dc, width, height, nullptr);
  const bool played = PlayMetaFile(dc, metafile);
  DeleteMetaFile(metafile);
  DeleteDC(dc);
  if (!played) return std::nullopt;
  return picture;
}

std::optional<Picture> InEps(const std::string& path) {
  CDrawingDocument document;
  document.SetFileName(path);
  if (!LoadDrawingSections(document, {})) return std::nullopt;
  const TemporaryFolder folder;
  const std::string eps = folder / "page.eps";
  RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
  device->OpenEpsFile(eps.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, kPageWidth, kPageHeight});
  auto context = std::make_unique<CRenderContext>();
  context->Init(kPostScriptDeviceType);
  if (!context->AttachDevice(device) || !context->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false) ||
      !device->StartDoc("page", nullptr) || !device->StartPage())
    return std::nullopt;
  const int32_t ppi = device->caps.pixelsPerInchX;
  // The page is passed in device pixels, while its size is in points of 1/72 inch: at 300 pixels
  // per inch, 800 x 600 becomes 3333 x 2500.
  const bool drawn = DrawDocumentPage(
      *context, document, {0, 0, kPageWidth * ppi / 72, kPageHeight * ppi / 72}, nullptr);
  const bool ended = device->EndPage();
  context.reset();
  // The outcomes of the drawing and of the page are looked at only after EndDoc, so the document
  // is ended even when the drawing failed.
  if (!device->EndDoc() || !drawn || !ended) return std::nullopt;
  const std::string png = folder / "page.png";
  // At 72 dots per inch one point becomes one pixel, and cropping to the EPS bounding box leaves
  // the page alone, so the picture compares with those of the other routes.
  const CommandResult run = RunCommand(
      "gs -q -dNOPAUSE -dBATCH -dNOSAFER -dUseFastColor -dEPSCrop -sDEVICE=png16m -r72 "
      "-sOutputFile=" +
      png + " " + eps + " 2>&1");
  if (run.status != 0) return std::nullopt;
  return ReadPng(png);
}

}  // namespace crv
