#include "support/library/surface_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "device/postscript/ps_device.h"
#include "library/page_drawing.h"
#include "model/section_loader.h"
#include "support/test_files.h"

namespace crv {
namespace {

constexpr uint32_t kPaper = 0x00FFFFFF;

}  // namespace

std::optional<std::vector<uint32_t>> DrawOnSurface(const std::string& path, int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), kPaper);
  HDC dc = CreateSurfaceDC(pixels.data(), width, height, size_t(width) * 4);
  void* drawing = LOADDRAWING(path.c_str());
  const RECT whole{0, 0, int16_t(width), int16_t(height)};
  const bool drawn = drawing && DRAWPAGE(drawing, dc, &whole, nullptr, 1, 1) != 0;
  FREEDRAWING(drawing);
  DeleteDC(dc);
  if (!drawn) return std::nullopt;
  return pixels;
}

std::optional<Picture> DrawThroughMetafile(const std::string& path, int width, int height) {
  ImportFileSpec spec{};
  if (path.size() >= sizeof spec.path) return std::nullopt;
  std::memcpy(spec.path, path.c_str(), path.size() + 1);
  ImportPictureInfo info{};
  if (OUTPUTGR(nullptr, 0, &spec, nullptr, &info, 0, 0, 0) != FILTER_OK) return std::nullopt;
  HMETAFILE metafile = SetMetaFileBits(info.metafileBits);
  if (!metafile) return std::nullopt;
  Picture picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), kPaper)};
  HDC dc = CreateSurfaceDC(picture.pixels.data(), width, height, size_t(width) * 4);
  SetMapMode(dc, MM_ANISOTROPIC);
  const RECT bounds = info.bounds;
  SetWindowExtEx(dc, bounds.right, bounds.bottom, nullptr);
  SetViewportExtEx(dc, width, height, nullptr);
  const bool played = PlayMetaFile(dc, metafile);
  DeleteMetaFile(metafile);
  DeleteDC(dc);
  if (!played) return std::nullopt;
  return picture;
}

std::optional<Picture> DrawInEps(const std::string& path, int width, int height) {
  CDrawingDocument document;
  document.SetFileName(path);
  if (!LoadDrawingSections(document, {})) return std::nullopt;
  const TemporaryFolder folder;
  const std::string eps = folder / "page.eps";
  RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
  device->OpenEpsFile(eps.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, width, height});
  auto context = std::make_unique<CRenderContext>();
  context->Init(kPostScriptDeviceType);
  if (!context->AttachDevice(device) || !context->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false) ||
      !device->StartDoc("page", nullptr) || !device->StartPage())
    return std::nullopt;
  const int32_t ppi = device->caps.pixelsPerInchX;
  const bool drawn =
      DrawDocumentPage(*context, document, {0, 0, width * ppi / 72, height * ppi / 72}, nullptr);
  const bool ended = device->EndPage();
  context.reset();
  if (!device->EndDoc() || !drawn || !ended) return std::nullopt;
  const std::string png = folder / "page.png";
  const CommandResult run = RunCommand(
      "gs -q -dNOPAUSE -dBATCH -dNOSAFER -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile=" + png + " " +
      eps + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  return ReadPng(png);
}

}  // namespace crv
