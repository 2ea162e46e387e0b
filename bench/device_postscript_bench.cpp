// The PostScript device's own costs: listing fonts, and writing a large image in hexadecimal.
#include <array>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "comparison.h"
#include "device/postscript/ps_device.h"
#include "device/postscript/ps_font_list.h"
#include "image/image_ref.h"
#include "support/test_files.h"

namespace crv {
namespace {

// In four styles this makes 80,000 entries for each iteration.
constexpr int kFaces = 20'000;
constexpr int32_t kImageSide = 2000;

std::string FaceName(int i) { return "Face " + std::to_string(i); }

// Every face in its four styles: the list must refuse duplicates without a scan.
void ListFonts(benchmark::State& state) {
  for (auto _ : state) {
    // A new list for each iteration: in a kept one, every face of the second round would be a
    // duplicate.
    PsFontList list{PsFontList::Empty{}};
    for (int i = 0; i < kFaces; ++i) {
      for (uint8_t style = 0; style < 4; ++style) {
        // The list takes ownership of each entry, so one allocation per entry is part of the
        // measured time, as is the building of the name on both sides.
        auto entry = std::make_unique<PsFontEntry>();
        entry->face = FaceName(i);
        entry->flags = style;
        (void)list.Add(std::move(entry));
      }
    }
    benchmark::DoNotOptimize(list.size());
  }
}

// The style becomes a last digit of the key. Face 7 in style 2 gives "Face 72" and face 72 in
// style 0 gives "Face 720", so no two pairs share a key and the set also reaches 80,000.
void HashFaces(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_set<std::string> faces;
    for (int i = 0; i < kFaces; ++i)
      for (uint8_t style = 0; style < 4; ++style) faces.insert(FaceName(i) + char('0' + style));
    benchmark::DoNotOptimize(faces.size());
  }
}

const Comparison kFontList("PsFontList::Add, 20,000 faces in 4 styles : a hash set of the names",
                           ListFonts, HashFaces, 3.0);

// A row takes 6000 bytes, a multiple of 4, so the bitmap needs no padding and the whole image is
// 12,000,000 bytes. TableHex fills its array by the same rule, so both sides encode equal values.
CImageRef RgbImage() {
  const DibHeader header{.width = kImageSide, .height = kImageSide, .bitsPerPixel = 24};
  std::vector<uint8_t> bits(size_t(kImageSide) * size_t(kImageSide) * 3);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 7);
  CDibImage dib(header, nullptr, bits);
  return CImageRef(dib, true);
}

// The image is made once, outside the timing. Creating the device, opening the file and closing
// the document are inside it, so the ratio covers a complete EPS file.
void ImageToEps(benchmark::State& state) {
  const TemporaryFolder folder;
  const std::string path = folder / "image.eps";
  const CImageRef image = RgbImage();
  for (auto _ : state) {
    RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
    device->OpenEpsFile(path.c_str(), 0, kEpsNoHeader, nullptr, 72, {0, 0, 500, 500});
    if (!device->StartDoc("image", nullptr) || !device->StartPage()) state.SkipWithError("eps");
    (void)device->DrawImage({0, 0, 0, 0}, 0x00CC0020, image, {0, 0});
    (void)device->EndPage();
    (void)device->EndDoc();
  }
}

// The same bytes through a table of digit pairs into lines of 80 digits, written to a file.
void TableHex(benchmark::State& state) {
  const TemporaryFolder folder;
  const std::string path = folder / "hex.txt";
  // Filled before the timed loop; the byte 0xA7 maps to the digits 'A' and '7'.
  std::array<std::array<char, 2>, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[size_t(i)] = {"0123456789ABCDEF"[i >> 4], "0123456789ABCDEF"[i & 15]};
  std::vector<uint8_t> bytes(size_t(kImageSide) * size_t(kImageSide) * 3);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::string out;
    // Two digits a byte plus two line-end characters for every 40 bytes: 24,000,000 + 600,000 + 2,
    // so the string does not grow while it is filled.
    out.reserve(bytes.size() * 2 + bytes.size() / 20 + 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
      out.append(table[bytes[i]].data(), 2);
      if (i % 40 == 39) out.append("\r\n");
    }
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
  }
}

const Comparison kHexImage(
    "A 2000 x 2000 RGB image to hexadecimal EPS : a table-driven hex encoder", ImageToEps, TableHex,
    3.0);

}  // namespace
}  // namespace crv
