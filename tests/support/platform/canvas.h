// A small surface of the test's own pixels with a device context over it, and pictures of its
// pixels as rows of characters, for tests that compare what was drawn with what should be.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "crvrendr/gdi.h"

namespace crv {

class Canvas {
 public:
  // White pixels.
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // 0x00RRGGBB.
  uint32_t At(int x, int y) const { return pixels_.at(static_cast<size_t>(y * width_ + x)); }
  void Fill(uint32_t pixel);

  // One character a pixel, rows joined by '\n': '.' for white, '#' for black, and the
  // characters of `legend` for other pixels ('?' for any other).
  std::string Picture(const std::map<uint32_t, char>& legend = {}) const;
  // Writes the canvas to pictures/name.png in the build tree, for looking at.
  void Save(const std::string& name) const;

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  HDC dc_;
};

// A logical palette of the entries.
HPALETTE CreateTestPalette(std::initializer_list<PALETTEENTRY> entries);

// Joins picture rows with '\n', so that tests can write one row a line.
std::string Rows(std::initializer_list<const char*> rows);

}  // namespace crv
