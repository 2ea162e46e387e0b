/*
 * GradientCanvas puts a context on a GradientSurface, where SetPixel stores colours as 0xRRGGBB
 * words. The square from GradientSquareShape, the clip in SetPixel and the zones in
 * CompareWithClosedForm share the same two limits, so they must change together. The comparison
 * needs a copy of the pixels taken before painting, after any AddNoise.
 */
#include "support/render/gradient_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "crvrendr/gdi.h"
#include "image/image_ref.h"

namespace crv {

GradientCanvas::GradientCanvas(int size, int16_t kind, bool clips)
    : surface(new GradientSurface(size, size, kind)) {
  // Starting from the current defaults keeps the fakes that the earlier member has installed and
  // replaces only the black fill.
  DefaultAttributes defaults = Defaults();
  defaults.blackFill = &black;
  SetDefaults(defaults);
  surface->clipsToPaths = clips;
  EXPECT_TRUE(context.AttachDevice(surface));
}

GradientSurface::GradientSurface(int width, int height, int16_t kind)
    : width(width), height(height) {
  pixels.assign(size_t(width) * size_t(height), 0xFFFFFF);
  caps.kind = kind;
  caps.widthPixels = int16_t(width);
  caps.heightPixels = int16_t(height);
  caps.pixelsPerInchX = caps.pixelsPerInchY = 96;
  caps.aspectX = caps.aspectY = 36;
}

void GradientSurface::SetPixel(const LongPoint& p, const ColorRecord& color) {
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return;
  if (clipped && (p.x < kGradientShapeLeft || p.x >= kGradientShapeRight ||
                  p.y < kGradientShapeLeft || p.y >= kGradientShapeRight))
    return;
  const RgbColor rgb = ColorToRGB(color);
  const uint32_t value = uint32_t(rgb.red) << 16 | uint32_t(rgb.green) << 8 | rgb.blue;
  uint32_t& pixel = pixels[size_t(p.y) * size_t(width) + size_t(p.x)];
  // Under XOR a second drawing of the same colour undoes the first: 0xFFFFFF with 0x0000FF gives
  // 0xFFFF00, then 0xFFFFFF again.
  pixel = rop2 == R2_XORPEN ? pixel ^ value : value;
}

bool GradientSurface::StretchImage(const LongRect& d, uint32_t, const CImageRef& image,
                                   const LongRect& s) {
  images.push_back(d);
  // Both rectangles include their right and bottom edges, hence the added one. The 64-bit sizes
  // keep the products below from overflowing; 2 source pixels over 4 give source columns 0, 0, 1,
  // 1.
  const int64_t dw = int64_t(d.right) - d.left + 1, dh = int64_t(d.bottom) - d.top + 1;
  const int64_t sw = int64_t(s.right) - s.left + 1, sh = int64_t(s.bottom) - s.top + 1;
  for (int64_t y = 0; y < dh; ++y)
    for (int64_t x = 0; x < dw; ++x)
      SetPixel({int32_t(d.left + x), int32_t(d.top + y)},
               image.GetPixel({int32_t(s.left + x * sw / dw), int32_t(s.top + y * sh / dh)}));
  return true;
}

bool GradientSurface::ClipToPath(const CPathList&) {
  // The path is not looked at. A refused clip also clears an earlier one.
  clipped = clipsToPaths;
  return clipsToPaths;
}

bool GradientSurface::ResetClip() {
  clipped = false;
  return true;
}

void GradientSurface::AddNoise(uint32_t seed) {
  // The same seed gives the same picture, so a failure can be repeated.
  std::mt19937 random(seed);
  for (auto& p : pixels) p = random() & 0xFFFFFF;
}

CElementList GradientSquareShape() {
  constexpr int l = kGradientShapeLeft, r = kGradientShapeRight;
  const LongPoint points[] = {{l, l}, {r, l}, {r, r}, {l, r}};
  CElementList list;
  (void)AppendElement(InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0), list);
  return list;
}

PictureMismatch CompareWithClosedForm(const GradientSurface& surface,
                                      const std::vector<uint32_t>& background,
                                      const std::function<double(int x, int y)>& grey,
                                      double tolerance) {
  constexpr int l = kGradientShapeLeft, r = kGradientShapeRight;
  PictureMismatch result;
  for (int y = 0; y < surface.height; ++y)
    for (int x = 0; x < surface.width; ++x) {
      const size_t at = size_t(y) * size_t(surface.width) + size_t(x);
      const uint32_t pixel = surface.pixels[at];
      // Pixels near the edge are judged by neither test: with limits 20 and 420, inside columns
      // run from 22 to 417 and outside ones lie below 18 or from 422 on.
      const bool inside = x >= l + 2 && x < r - 2 && y >= l + 2 && y < r - 2;
      const bool outside = x < l - 2 || x >= r + 2 || y < l - 2 || y >= r + 2;
      if (inside) {
        const int red = int(pixel >> 16), green = int(pixel >> 8 & 0xFF), blue = int(pixel & 0xFF);
        // Red stands for the grey level, and the other channels must equal it exactly.
        if (std::abs(red - grey(x, y)) > tolerance || red != blue || red != green)
          ++result.wrongInside;
      } else if (outside && pixel != background[at]) {
        ++result.spoiltOutside;
      }
    }
  return result;
}

}  // namespace crv
