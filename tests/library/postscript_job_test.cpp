// A drawing printed on a PostScript printer through a rendering context made for the device, and
// the same page drawn on a surface: Ghostscript's rendering of the job must show the surface's
// picture, edges aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/engine_settings.h"
#include "device/postscript/ps_device.h"
#include "library/page_drawing.h"
#include "model/section_loader.h"
#include "platform/gdi/postscript_printer.h"
#include "support/json_value.h"
#include "support/library/library_fixture.h"
#include "support/library/surface_drawing.h"
#include "support/picture_difference.h"
#include "support/png_file.h"

namespace crv {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The printer's resolution and its printable area's offset on the page, in its pixels.
constexpr int kPrinterDpi = 300;
constexpr int kMargin = 75;

// Samples of the surface away from its edges that the printed picture, shifted by `offset`
// pixels, shows in another colour: fewer than one in 200.
void ExpectSamePicture(const Picture& printed, int offset, const std::vector<uint32_t>& surface,
                       const std::string& name) {
  const PictureDifference difference =
      ComparePictures(printed, surface, kWidth, kHeight, {.offsetX = offset, .offsetY = offset});
  EXPECT_GT(difference.compared, 1000) << name;
  EXPECT_LT(difference.differing, difference.compared / 200)
      << name << ": " << difference.differing << " of " << difference.compared;
}

// Ghostscript's picture of the job printed to `port`, on letter paper at the printer's resolution;
// Ghostscript must have nothing to say of it.
std::optional<Picture> PrintedJob(const std::string& port) {
  const std::string png = port + ".png";
  const CommandResult run =
      RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sPAPERSIZE=letter -sDEVICE=png16m -r" +
                 std::to_string(kPrinterDpi) + " -sOutputFile=" + png + " " + port + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  if (run.status != 0) return std::nullopt;
  return ReadPng(png);
}

TEST_F(LibraryTest, EnablePSAdaptChoosesTheDeviceOfAPostScriptPrinter) {
  const TemporaryFolder folder;
  const std::string port = folder / "job.ps";
  const struct {
    const char* settings;
    uint16_t deviceType;
  } cases[] = {{"", kPostScriptDeviceType}, {"[Crvgre]\nEnablePSAdapt=0\n", 0}};
  for (const auto& [settings, deviceType] : cases) {
    StopLibrary();
    const ScopedSettings files({{"crv.ini", settings}});
    ASSERT_TRUE(StartLibrary());
    const auto context = CRenderContext::CreateForDevice(platform::kPostScriptPrinterDriver,
                                                         "PostScript", port.c_str(), nullptr);
    ASSERT_TRUE(context->device) << settings;
    EXPECT_EQ(context->deviceType, deviceType) << settings;
  }
  // A missing key keeps the value held: put the defaults back.
  StopLibrary();
  Settings() = EngineSettings{};
  EXPECT_TRUE(StartLibrary());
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

  const std::optional<Picture> printed = PrintedJob(port);
  ASSERT_TRUE(printed);
  const std::optional<std::vector<uint32_t>> surface = DrawOnSurface(drawing);
  ASSERT_TRUE(surface);
  ExpectSamePicture(*printed, kMargin, *surface, "poster.kq8");
}

// A caller's own device context on a PostScript printer gets the GDI device, and the printer prints
// what is drawn on it; white is left unprinted, so PostScript that the caller sends shows through,
// and POSTSCRIPT_IGNORE keeps the drawing off the page.
TEST_F(LibraryTest, DrawPageOnACallersPostScriptPrinterPrintsThePage) {
  const TemporaryFolder folder;
  const std::string drawing = DrawingPath("poster.kq8");
  void* document = LOADDRAWING(drawing.c_str());
  ASSERT_NE(document, nullptr);
  const std::optional<std::vector<uint32_t>> surface = DrawOnSurface(drawing);
  ASSERT_TRUE(surface);
  // A black square sent as PostScript at the page's bottom right, below the drawing.
  const std::string square = "0 setgray 2000 2900 100 100 rectfill\r\n";
  std::vector<uint8_t> data(2 + square.size());
  const uint16_t count = static_cast<uint16_t>(square.size());
  std::memcpy(data.data(), &count, 2);
  std::memcpy(data.data() + 2, square.data(), square.size());
  for (const bool ignored : {false, true}) {
    const std::string port = folder / (ignored ? "ignored.ps" : "job.ps");
    const HDC printer =
        CreateDC(platform::kPostScriptPrinterDriver, "PostScript", port.c_str(), nullptr);
    ASSERT_NE(printer, nullptr);
    const DOCINFO info{sizeof(DOCINFO), "poster", nullptr};
    ASSERT_GT(StartDoc(printer, &info), 0);
    ASSERT_GT(StartPage(printer), 0);
    const uint16_t ignore = 1;
    if (ignored) {
      EXPECT_GT(Escape(printer, POSTSCRIPT_IGNORE, 2, &ignore, nullptr), 0);
    }
    EXPECT_GT(Escape(printer, POSTSCRIPT_DATA, static_cast<int>(data.size()), data.data(), nullptr),
              0);
    const RECT whole{0, 0, kWidth, kHeight};
    EXPECT_EQ(DRAWPAGE(document, printer, &whole, nullptr, 1, 1), 1);
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);

    const std::optional<Picture> printed = PrintedJob(port);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->At(kMargin + 2050, kMargin + 2950), 0u) << "the square sent shows";
    if (!ignored) {
      ExpectSamePicture(*printed, kMargin, *surface, "poster.kq8 on a printer's context");
      continue;
    }
    for (const auto& [x, y] : {std::pair{100, 100}, {400, 300}, {700, 500}})
      EXPECT_EQ(printed->At(kMargin + x, kMargin + y), 0xFFFFFFu) << "nothing drawn shows";
  }
  FREEDRAWING(document);
}

// The written expectations of the sample drawings, by file name.
const JsonValue* ExpectationsOf(const JsonValue& cases, const std::string& file) {
  for (const JsonValue& c : cases.array())
    if (const JsonValue* name = c.Find("file"); name && name->string() == file) return &c;
  return nullptr;
}

// What of a drawing's written expectations a picture meets, one flag per check: the probed
// colours, then the boxes that must hold ink, then those that must be blank.
std::vector<bool> ChecksMet(const JsonValue& expectations, const Picture& picture) {
  std::vector<bool> met;
  if (const JsonValue* probes = expectations.Find("probes")) {
    for (const JsonValue& probe : probes->array()) {
      const auto& p = probe.array();
      if (p.size() != 4 || p[2].array().size() != 3) continue;
      const uint32_t found = picture.At(int(p[0].number()), int(p[1].number()));
      bool near = true;
      for (int k = 0; k < 3; ++k) {
        const int channel = int(found >> (16 - 8 * k)) & 255;
        near &= std::abs(channel - int(p[2].array()[size_t(k)].number())) <= int(p[3].number());
      }
      met.push_back(near);
    }
  }
  const auto blank = [&picture](const JsonValue& box) {
    const auto& b = box.array();
    if (b.size() != 4) return true;
    for (int y = std::max(0, int(b[1].number())); y < std::min(picture.height, int(b[3].number()));
         ++y)
      for (int x = std::max(0, int(b[0].number())); x < std::min(picture.width, int(b[2].number()));
           ++x)
        if (picture.At(x, y) != 0x00FFFFFF) return false;
    return true;
  };
  if (const JsonValue* inked = expectations.Find("inked"))
    for (const JsonValue& box : inked->array()) met.push_back(!blank(box));
  if (const JsonValue* empty = expectations.Find("blank"))
    for (const JsonValue& box : empty->array()) met.push_back(blank(box));
  return met;
}

// Every drawing that loads goes to EPS; Ghostscript runs each without an error and ends with an
// empty operand stack. Placed as an EPS file by its bounding box, at a point to the pixel, each
// meets every written expectation of its drawing that the surface meets; one without written
// expectations shows what the surface shows, and the words written in its expectations are text
// in the file. CMYK is turned into RGB by the plain formulas, as the engine turns it, not through
// a colour profile.
TEST_F(LibraryTest, EveryDrawingMakesAnEpsFileThatRunsCleanlyAndShowsWhatTheSurfaceShows) {
  const Bytes json = ReadWholeFile(DrawingPath("expected.json"));
  const std::optional<JsonValue> cases = ParseJson(std::string(json.begin(), json.end()));
  ASSERT_TRUE(cases);
  ASSERT_FALSE(cases->array().empty());
  const TemporaryFolder folder;
  for (const auto& file : std::filesystem::directory_iterator(SourcePath("tests/drawings"))) {
    const std::string drawing = file.path().string();
    const std::string name = file.path().filename().string();
    if (name.ends_with(".svgz") || name.ends_with(".json")) continue;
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
    const std::optional<std::vector<uint32_t>> surface = DrawOnSurface(drawing);
    if (!surface) continue;
    const std::string png = eps + ".png";
    const CommandResult render = RunCommand(
        "gs -q -dNOPAUSE -dBATCH -dNOSAFER -dUseFastColor -dEPSCrop -sDEVICE=png16m -r72 "
        "-sOutputFile=" +
        png + " " + eps + " 2>&1");
    ASSERT_EQ(render.status, 0) << render.output;
    const std::optional<Picture> printed = ReadPng(png);
    ASSERT_TRUE(printed);
    const JsonValue* expectations = ExpectationsOf(*cases, name);
    if (!expectations) {
      ExpectSamePicture(*printed, 0, *surface, name);
      continue;
    }
    // Text reaches PostScript as text: Ghostscript reads the written words out of the file.
    if (const JsonValue* words = expectations->Find("words")) {
      const std::string read =
          RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=txtwrite -sOutputFile=- " + eps +
                     " 2>&1")
              .output;
      for (const JsonValue& word : words->array())
        EXPECT_NE(read.find(word.string()), std::string::npos)
            << name << ": " << word.string() << " in " << read;
    }
    const std::vector<bool> bySurface =
        ChecksMet(*expectations, Picture{kWidth, kHeight, *surface});
    const std::vector<bool> byPrinted = ChecksMet(*expectations, *printed);
    ASSERT_EQ(bySurface.size(), byPrinted.size());
    EXPECT_FALSE(bySurface.empty()) << name;
    for (size_t i = 0; i < bySurface.size(); ++i)
      EXPECT_TRUE(byPrinted[i] || !bySurface[i]) << name << ": check " << i;
  }
}

}  // namespace
}  // namespace crv
