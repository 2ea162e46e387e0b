/*
 * Keeps test pixels in a vector with a device context made over that memory, so that what is drawn
 * can be read back as text or saved as a picture.
 */
#include "support/platform/canvas.h"

#include <algorithm>

#include "support/png_file.h"
#include "support/test_files.h"

namespace crv {

// `pixels_` is declared before `dc_`, so the memory is there when the context is made over it.
// Resizing the vector later would leave the context with a stale pointer.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width * height), 0xFFFFFFu),
      dc_(CreateSurfaceDC(pixels_.data(), width, height, static_cast<size_t>(width) * 4)) {}

Canvas::~Canvas() { DeleteDC(dc_); }

void Canvas::Fill(uint32_t pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

std::string Canvas::Picture(const std::map<uint32_t, char>& legend) const {
  std::string picture;
  for (int y = 0; y < height_; ++y) {
    if (y) picture += '\n';
    for (int x = 0; x < width_; ++x) {
      const uint32_t pixel = At(x, y);
      // The legend is asked first, so it can also rename white and black.
      if (const auto found = legend.find(pixel); found != legend.end())
        picture += found->second;
      else
        picture += pixel == 0xFFFFFF ? '.' : pixel == 0 ? '#' : '?';
    }
  }
  return picture;
}

void Canvas::Save(const std::string& name) const {
  (void)WritePng(PicturePath(name + ".png"), pixels_, width_, height_);
}

HPALETTE CreateTestPalette(std::initializer_list<PALETTEENTRY> entries) {
  // `LOGPALETTE` has one entry of its own, so the buffer is an entry larger than needed and holds
  // a whole structure even for an empty list.
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<uint16_t>(entries.size());
  std::copy(entries.begin(), entries.end(), logical->palPalEntry);
  return CreatePalette(logical);
}

std::string Rows(std::initializer_list<const char*> rows) {
  std::string joined;
  for (const char* row : rows) {
    if (!joined.empty()) joined += '\n';
    joined += row;
  }
  return joined;
}

}  // namespace crv
