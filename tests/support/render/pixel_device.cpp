/*
 * Drawing ends in SetPixel, which stores 0xRRGGBB words in a picture that starts out white, and
 * the ink measures and Save read that picture back. White drawn on white is therefore no ink,
 * though pixelsSet counts it. The defaults have to be installed before a PixelContext is built,
 * because its constructor selects the line and fill found there.
 */
#include "support/render/pixel_device.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "paint/default_attributes.h"
#include "render/engine/default_objects.h"
#include "support/test_files.h"

namespace crv {

PixelDevice::PixelDevice(int width, int height, int dpi) {
  caps.kind = 1;
  // The caps are 16 bits wide, so a width or height above 32767 would not survive the cast.
  caps.widthPixels = int16_t(width);
  caps.heightPixels = int16_t(height);
  caps.pixelsPerInchX = caps.pixelsPerInchY = int16_t(dpi);
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(size_t(width) * size_t(height), 0xFFFFFF);
}

void PixelDevice::SetPixel(const LongPoint& p, const ColorRecord& color) {
  // Counted before the range check, so the total includes the strays.
  ++pixelsSet;
  if (p.x < 0 || p.y < 0 || p.x >= picture.width || p.y >= picture.height) {
    ++strays;
    return;
  }
  const RgbColor rgb = RgbOf(color);
  picture.pixels[size_t(p.y) * size_t(picture.width) + size_t(p.x)] =
      uint32_t(rgb.red) << 16 | uint32_t(rgb.green) << 8 | rgb.blue;
}

ColorRecord PixelDevice::GetPixel(const LongPoint& p) {
  // Outside the picture everything reads as paper.
  if (p.x < 0 || p.y < 0 || p.x >= picture.width || p.y >= picture.height) return kWhiteColor;
  const uint32_t v = picture.At(p.x, p.y);
  return RgbRecord(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

bool PixelDevice::ClipToPath(const CPathList&) {
  if (!clips) return false;
  // The depth falls again in ResetClip while clipsSet keeps the total; a refused clip changes
  // neither.
  ++clipDepth;
  ++clipsSet;
  return true;
}

bool PixelDevice::ResetClip() {
  if (clipDepth == 0) return false;
  --clipDepth;
  return true;
}

LongRect PixelDevice::InkBounds() const {
  // The empty rectangle is inverted, so the first inked pixel sets all four sides. The edges are
  // inclusive: a single pixel at (3, 4) gives {3, 4, 3, 4}.
  LongRect r = kEmptyLongRect;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (Inked(x, y)) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
      }
  return r;
}

int64_t PixelDevice::InkCount() const {
  int64_t n = 0;
  for (const uint32_t v : picture.pixels) n += v != 0xFFFFFF;
  return n;
}

// The outcome of WritePng is dropped, so a picture that cannot be written does not by itself fail
// a test.
void PixelDevice::Save(const std::string& name) const {
  const std::string folder = BuildPath("test-pictures");
  std::filesystem::create_directories(folder);
  (void)WritePng(folder + "/" + name + ".png", picture.pixels, picture.width, picture.height);
}

// Each side may lie 0 to 2 pixels outside the ink: for ink starting at 10, a left bound of 8, 9 or
// 10 passes.
void ExpectBoundsHoldInk(const LongRect& bounds, const LongRect& ink) {
  EXPECT_LE(bounds.left, ink.left);
  EXPECT_LE(bounds.top, ink.top);
  EXPECT_GE(bounds.right, ink.right);
  EXPECT_GE(bounds.bottom, ink.bottom);
  EXPECT_LE(ink.left - bounds.left, 2);
  EXPECT_LE(ink.top - bounds.top, 2);
  EXPECT_LE(bounds.right - ink.right, 2);
  EXPECT_LE(bounds.bottom - ink.bottom, 2);
}

// The defaults are plain pointers into owned_, which therefore has to be filled first and kept for
// as long as they are installed.
ScopedRealDefaults::ScopedRealDefaults() : owned_(MakeDefaultAttributeObjects()) {
  SetDefaults({.noLine = owned_.noLine.get(),
               .noLineEnd = owned_.noLineEnd.get(),
               .noFill = owned_.noFill.get(),
               .noEffect = owned_.noEffect.get(),
               .blackPen = owned_.blackPen.get(),
               .whitePen = owned_.whitePen.get(),
               .blackFill = owned_.blackFill.get(),
               .blackWindingFill = owned_.blackWindingFill.get(),
               .darkGreyFill = owned_.darkGreyFill.get(),
               .greyFill = owned_.greyFill.get(),
               .lightGreyFill = owned_.lightGreyFill.get(),
               .whiteFill = owned_.whiteFill.get(),
               .makePen = owned_.makePen});
}

// Runs before owned_ is destroyed, so the installed pointers do not outlast their objects.
ScopedRealDefaults::~ScopedRealDefaults() { SetDefaults({}); }

PixelContext::PixelContext(int width, int height, int dpi)
    : device(new PixelDevice(width, height, dpi)) {
  (void)context.AttachDevice(device);
  context.SetDeviceMatrix(kIdentityMatrix);
  context.SetViewMatrix(kIdentityMatrix);
  // The clip rectangle is inclusive: a width of 100 gives columns 0 to 99.
  context.SetDeviceClipRect({0, 0, width - 1, height - 1});
  // Nothing is drawn but what a test selects.
  (void)context.SetLineStyle(false, Defaults().noLine);
  (void)context.SetLineEnds(false, nullptr);
  (void)context.SetFill(false, Defaults().noFill);
  (void)context.SetEffect(false, nullptr);
}

}  // namespace crv
