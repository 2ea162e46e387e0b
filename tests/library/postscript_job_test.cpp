// A drawing printed on a PostScript printer through a rendering context made for the device, and
// the same page drawn on a surface: Ghostscript's rendering of the job must show the surface's
// picture, edges aside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "device/postscript/ps_device.h"
#include "library/page_drawing.h"
#include "model/section_loader.h"
#include "platform/gdi/postscript_printer.h"
#include "support/library/library_fixture.h"
#include "support/png_file.h"

namespace crv {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The printer's resolution and its printable area's offset on the page, in its pixels.
constexpr int kPrinterDpi = 300;
constexpr int kMargin = 75;

// The surface's picture through the drawing exports.
std::vector<uint32_t> DrawOnSurface(const std::string& path) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0x00FFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), kWidth, kHeight, size_t(kWidth) * 4);
  void* drawing = LOADDRAWING(path.c_str());
  const RECT whole{0, 0, kWidth, kHeight};
  EXPECT_NE(DRAWPAGE(drawing, dc, &whole, nullptr, 1, 1), 0);
  FREEDRAWING(drawing);
  DeleteDC(dc);
  return pixels;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 12) return false;
  return true;
}

// Whether the surface is of one colour around (x, y): away from every edge.
bool Flat(const std::vector<uint32_t>& pixels, int x, int y) {
  const uint32_t centre = pixels[size_t(y) * kWidth + size_t(x)];
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (pixels[size_t(y + dy) * kWidth + size_t(x + dx)] != centre) return false;
  return true;
}

TEST_F(LibraryTest, APostScriptPrinterContextPrintsWhatTheSurfaceShows) {
  const TemporaryFolder folder;
  const std::string port = folder / "job.ps";
  const std::string drawing = DrawingPath("poster.kq8");
  auto context = CRenderContext::CreateForDevice(platform::kPostScriptPrinterDriver, "PostScript",
                                                 port.c_str(), nullptr);
  ASSERT_TRUE(context->device);
  EXPECT_EQ(context->deviceType, kPostScriptDeviceType);
  ASSERT_TRUE(context->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
  CDrawingDocument document;
  document.SetFileName(drawing);
  ASSERT_TRUE(LoadDrawingSections(document, {}));
  COutputDevice& device = *context->device;
  ASSERT_TRUE(device.StartDoc("poster", nullptr));
  ASSERT_TRUE(device.StartPage());
  ASSERT_TRUE(DrawDocumentPage(*context, document, {0, 0, kWidth, kHeight}, nullptr));
  ASSERT_TRUE(device.EndPage());
  ASSERT_TRUE(device.EndDoc());
  context.reset();

  const std::string png = folder / "job.png";
  const CommandResult run =
      RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sPAPERSIZE=letter -sDEVICE=png16m -r" +
                 std::to_string(kPrinterDpi) + " -sOutputFile=" + png + " " + port + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  const std::optional<Picture> printed = ReadPng(png);
  ASSERT_TRUE(printed);
  const std::vector<uint32_t> surface = DrawOnSurface(drawing);
  int compared = 0, differing = 0;
  for (int y = 3; y < kHeight - 3; y += 5) {
    for (int x = 3; x < kWidth - 3; x += 5) {
      if (!Flat(surface, x, y)) continue;
      ++compared;
      if (!Near(printed->At(kMargin + x, kMargin + y), surface[size_t(y) * kWidth + size_t(x)]))
        ++differing;
    }
  }
  EXPECT_GT(compared, 5000);
  EXPECT_LT(differing, compared / 200) << differing << " of " << compared;
}

// Every drawing that the surface shows goes to EPS; Ghostscript runs each without an error and
// ends with an empty operand stack.
TEST_F(LibraryTest, EveryDrawingMakesAnEpsFileThatRunsCleanly) {
  const TemporaryFolder folder;
  for (const auto& file : std::filesystem::directory_iterator(SourcePath("tests/drawings"))) {
    const std::string drawing = file.path().string();
    const std::string name = file.path().filename().string();
    if (name.ends_with(".svgz")) continue;
    CDrawingDocument document;
    document.SetFileName(drawing);
    if (!LoadDrawingSections(document, {})) continue;
    const std::string eps = folder / (name + ".eps");
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(eps.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, kWidth, kHeight});
    auto context = std::make_unique<CRenderContext>();
    context->Init(kPostScriptDeviceType);
    ASSERT_TRUE(context->AttachDevice(device));
    ASSERT_TRUE(context->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
    ASSERT_TRUE(device->StartDoc(name.c_str(), nullptr));
    ASSERT_TRUE(device->StartPage());
    const int32_t ppi = device->caps.pixelsPerInchX;
    (void)DrawDocumentPage(*context, document, {0, 0, kWidth * ppi / 72, kHeight * ppi / 72},
                           nullptr);
    ASSERT_TRUE(device->EndPage());
    context.reset();
    ASSERT_TRUE(device->EndDoc()) << name;
    const std::string program = eps + ".ps";
    WriteWholeFile(program, [&] {
      const Bytes bytes = ReadWholeFile(eps);
      return std::string(bytes.begin(), bytes.end());
    }() + "\r\n(STACK=) print count ==\r\n");
    const CommandResult run =
        RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=nullpage " + program + " 2>&1");
    EXPECT_EQ(run.status, 0) << name << ": " << run.output;
    EXPECT_EQ(run.output, "STACK=0\n") << name;
  }
}

}  // namespace
}  // namespace crv
