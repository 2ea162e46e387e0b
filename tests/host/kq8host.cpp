// Stands in for the programs that load the library: one verb a command line.
//
//   kq8host draw DRAWING OUT.png|OUT.ppm [--size WxH]
//   kq8host eps DRAWING OUT.eps      the sheet through the PostScript device, 800 x 600 points
//   kq8host wmf DRAWING OUT.wmf      the disk metafile that the import filter records
//
// Exit status 0 on success; 1, with one line on stderr, when the library answers failure; 2 for
// bad usage.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_replacement.h"
#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "eps_output.h"
#include "support/png_file.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The largest surface side; a RECT holds 16-bit coordinates.
constexpr int kMaxSide = 32767;

struct Size {
  int width = 800;
  int height = 600;
};

int Usage() {
  std::fputs(
      "usage: kq8host draw DRAWING OUT.png|OUT.ppm [--size WxH]\n"
      "       kq8host eps DRAWING OUT.eps\n"
      "       kq8host wmf DRAWING OUT.wmf\n",
      stderr);
  return kExitUsage;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kq8host: %s\n", message.c_str());
  return kExitFailure;
}

std::optional<int> ParseSide(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxSide)
    return std::nullopt;
  return value;
}

std::optional<Size> ParseSize(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseSide(text.substr(0, x));
  const auto height = ParseSide(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return Size{*width, *height};
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::vector<uint8_t> EncodePpm(const std::vector<uint32_t>& pixels, Size size) {
  const std::string header =
      "P6\n" + std::to_string(size.width) + " " + std::to_string(size.height) + "\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.reserve(header.size() + pixels.size() * 3);
  for (const uint32_t pixel : pixels) {
    bytes.push_back(uint8_t(pixel >> 16));
    bytes.push_back(uint8_t(pixel >> 8));
    bytes.push_back(uint8_t(pixel));
  }
  return bytes;
}

// Written as the library writes its own files: in the place of an earlier file only once whole,
// and never into a pipe, a device or a folder, which are refused before anything is written.
bool WritePicture(const std::string& path, std::span<const uint8_t> bytes) {
  auto replacement = crv::FileReplacement::Start(path);
  if (!replacement) return false;
  constexpr size_t kChunk = size_t{1} << 30;
  for (size_t done = 0; done < bytes.size();) {
    const auto chunk = uint32_t(std::min(kChunk, bytes.size() - done));
    if (_lwrite(replacement->file(), bytes.data() + done, chunk) != int32_t(chunk)) return false;
    done += chunk;
  }
  return replacement->Finish();
}

int Draw(const std::string& drawingPath, const std::string& outPath, Size size) {
  const bool png = EndsWith(outPath, ".png");
  if (!png && !EndsWith(outPath, ".ppm")) return Usage();

  const std::string surfaceFailure = "cannot make a surface of " + std::to_string(size.width) +
                                     " x " + std::to_string(size.height);
  // The largest surface takes 4 GB, which the machine may not have.
  std::vector<uint32_t> pixels;
  try {
    pixels.assign(size_t(size.width) * size_t(size.height), 0x00FFFFFF);
  } catch (const std::bad_alloc&) {
    return Fail(surfaceFailure);
  }
  HDC dc = CreateSurfaceDC(pixels.data(), size.width, size.height, size_t(size.width) * 4);
  if (!dc) return Fail(surfaceFailure);
  void* drawing = LOADDRAWING(drawingPath.c_str());
  if (!drawing) {
    DeleteDC(dc);
    return Fail("cannot load " + drawingPath);
  }
  const RECT destination{0, 0, int16_t(size.width), int16_t(size.height)};
  const bool drawn = DRAWPAGE(drawing, dc, &destination, nullptr, 1, 1) != 0;
  DeleteDC(dc);
  // The picture is encoded and written while the drawing is still held: freeing a large drawing
  // first leaves the heap for the writer to consolidate.
  std::optional<std::vector<uint8_t>> bytes;
  bool written = false;
  if (drawn) {
    try {
      bytes = png ? crv::EncodePng(pixels, size.width, size.height) : EncodePpm(pixels, size);
    } catch (const std::bad_alloc&) {
    }
    written = bytes && WritePicture(outPath, *bytes);
  }
  FREEDRAWING(drawing);
  if (!drawn) return Fail("cannot draw " + drawingPath);
  return written ? 0 : Fail("cannot write " + outPath);
}

int RecordMetafile(const std::string& drawingPath, const std::string& outPath) {
  if (!EndsWith(outPath, ".wmf")) return Usage();
  ImportFileSpec spec{};
  if (drawingPath.size() >= sizeof spec.path) return Fail("the path is too long: " + drawingPath);
  drawingPath.copy(spec.path, drawingPath.size());
  ImportPictureInfo info{};
  if (OUTPUTGR(nullptr, 0, &spec, outPath.c_str(), &info, 0, 0, 0) != FILTER_OK)
    return Fail("cannot record " + drawingPath);
  return 0;
}

int WritePostScript(const std::string& drawingPath, const std::string& outPath) {
  if (!EndsWith(outPath, ".eps")) return Usage();
  const std::string failure = kq8host::WriteEps(drawingPath, outPath);
  return failure.empty() ? 0 : Fail(failure);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "wmf") return RecordMetafile(args[1], args[2]);
  if (args.size() == 3 && args[0] == "eps") return WritePostScript(args[1], args[2]);
  if (args.empty() || args[0] != "draw") return Usage();
  if (args.size() != 3 && !(args.size() == 5 && args[3] == "--size")) return Usage();
  Size size;
  if (args.size() == 5) {
    const auto parsed = ParseSize(args[4]);
    if (!parsed) return Usage();
    size = *parsed;
  }
  return Draw(args[1], args[2], size);
}
