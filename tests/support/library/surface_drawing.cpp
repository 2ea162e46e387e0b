/*
 * Loads a drawing, paints it into a pixel buffer through a surface and releases both, whether or
 * not the drawing succeeded.
 */
#include "support/library/surface_drawing.h"

#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"

namespace crv {

std::optional<std::vector<uint32_t>> DrawOnSurface(const std::string& path, int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0x00FFFFFF);
  HDC dc = CreateSurfaceDC(pixels.data(), width, height, size_t(width) * 4);
  void* drawing = LOADDRAWING(path.c_str());
  // RECT holds 16-bit coordinates, so neither side may exceed 32767.
  const RECT whole{0, 0, int16_t(width), int16_t(height)};
  const bool drawn = drawing && DRAWPAGE(drawing, dc, &whole, nullptr, 1, 1) != 0;
  FREEDRAWING(drawing);
  DeleteDC(dc);
  if (!drawn) return std::nullopt;
  return pixels;
}

}  // namespace crv
