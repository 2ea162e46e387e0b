// The PostScript device's images: each kind and pixel layout read row by row into the document
// after "i", "ic" or "im", in hexadecimal or binary, and the 8 by 8 pattern of a bitmap fill.
// Colour becomes grey on printers that are neither colour nor of high resolution.
#include <algorithm>
#include <array>
#include <vector>

#include "base/arithmetic.h"
#include "device/postscript/ps_device.h"
#include "device/postscript/ps_operators.h"
#include "device/postscript/ps_stream.h"
#include "image/gdi_bitmap_image.h"
#include "image/image_ref.h"
#include "image/store/raster_image.h"
#include "image/vbm_image.h"

namespace crv {

// Which part of an image goes where: the source rectangle, inclusive and within the image, and
// the destination's top left and size in device pixels.
struct PsImageSource {
  LongRect source;
  LongPoint origin;
  int32_t destWidth = 0;
  int32_t destHeight = 0;

  int32_t width() const { return source.right - source.left + 1; }
  int32_t height() const { return source.bottom - source.top + 1; }
  PsImagePlacement Placement() const {
    return {width(), height(), destWidth, destHeight, origin.x, origin.y};
  }
};

namespace {

constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kWhiteness = 0x00FF0062;

uint8_t Grey(const RgbColor& c) { return uint8_t((30 * c.red + 59 * c.green + 11 * c.blue) / 100); }

uint8_t CmykGrey(const uint8_t* cmyk) {
  const int g = (30 * cmyk[0] + 59 * cmyk[1] + 11 * cmyk[2]) / 100 + cmyk[3];
  return g >= 256 ? 0 : uint8_t(255 - g);
}

// The source bits of one 1-bit row from column `left`, `outBytes` long: each byte shifted left by
// left mod 8 and completed by the high bits of the next, which count as 0 past the row's end.
void ShiftMonoRow(std::span<const uint8_t> row, int32_t left, std::span<uint8_t> out) {
  const size_t first = size_t(left) / 8;
  const int shift = left % 8;
  const auto at = [&row](size_t i) -> unsigned { return i < row.size() ? row[i] : 0u; };
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned high = at(first + i) << shift;
    const unsigned low = shift ? at(first + i + 1) >> (8 - shift) : 0u;
    out[i] = uint8_t(high | low);
  }
}

bool IsBlack(const ColorRecord& c) { return ColorToRGB(c) == RgbColor{0, 0, 0}; }
bool IsWhite(const ColorRecord& c) { return ColorToRGB(c) == RgbColor{255, 255, 255}; }

ColorRecord PaletteEntry(const std::vector<ColorRecord>& palette, size_t index) {
  if (index < palette.size()) return palette[index];
  return index == 0 ? kBlackColor : kWhiteColor;
}

// The inclusive rectangle within an image of `width` by `height` of the source rectangle `r`,
// whose right and bottom are `inclusive` or else exclusive; a right or bottom of 0 stands for the
// image's edge. Nothing when it misses the image.
std::optional<LongRect> ClipSource(LongRect r, int32_t width, int32_t height, bool inclusive) {
  const int32_t end = inclusive ? 0 : 1;
  r.right = r.right == 0 ? width - 1 : SaturateSub(r.right, end);
  r.bottom = r.bottom == 0 ? height - 1 : SaturateSub(r.bottom, end);
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width - 1);
  r.bottom = std::min(r.bottom, height - 1);
  if (r.left > r.right || r.top > r.bottom) return std::nullopt;
  return r;
}

}  // namespace

// The writers, with the device's stream and flags at hand.
struct PsImageWriter {
  CPostScriptDevice& device;
  const PsImageSource& at;

  CPostScriptStream& s() { return *device.stream_; }

  // One-bit rows as "i" (black and white) or as a mask "im" in `ink` over an optional box.
  template <class RowOf>
  void Mono(RowOf rowOf, bool blackAndWhite, const ColorRecord& ink,
            const std::optional<ColorRecord>& box) {
    std::vector<uint8_t> row(size_t(MonochromeRowBytes(at.width())));
    const PsImagePlacement placement = at.Placement();
    if (blackAndWhite) {
      EmitImage(s(), placement, 1, false);
    } else {
      if (box) device.PaintBox(DestinationBox(), *box);
      device.SetColor(ink);
      EmitImageMask(s(), placement, false);
    }
    for (int32_t y = at.source.top; y <= at.source.bottom; ++y) {
      ShiftMonoRow(rowOf(y), at.source.left, row);
      s().WriteHex(row);
    }
  }

  // Colour rows: `pixelOf` gives the RGB of a pixel, or `greyOf` its grey where asked.
  template <class Fill>
  void Colour(int32_t components, Fill fillRow) {
    const bool colour = device.imageFlag_;
    const int32_t channels = colour ? components : 1;
    std::vector<uint8_t> row(size_t(at.width()) * size_t(channels));
    const bool binary = device.binaryImages_;
    if (colour)
      EmitColorImage(s(), at.Placement(), components, binary);
    else
      EmitImage(s(), at.Placement(), 8, binary);
    for (int32_t y = at.source.top; y <= at.source.bottom; ++y) {
      fillRow(y, colour, row.data());
      if (binary)
        s().WriteBinary(row);
      else
        s().WriteHex(row);
    }
    if (binary) s().WriteEndData();
  }

  LongRect DestinationBox() const {
    return {at.origin.x, at.origin.y, SaturateAdd(at.origin.x, at.destWidth),
            SaturateAdd(at.origin.y, at.destHeight)};
  }

  // One-bit strip bitmaps paint palette entry 1 where their bits are clear, as the display
  // draws them: alone when transparent, else over a box of entry 0.
  void Strip(const CVbmImage& vbm) {
    std::vector<uint8_t> buffer(size_t(std::max(vbm.bytesPerRow(), 0)));
    const auto rowOf = [&](int32_t y) -> std::span<const uint8_t> {
      const size_t got = vbm.GetRows(y, 1, buffer);
      return std::span<const uint8_t>(buffer).first(std::min(got, buffer.size()));
    };
    ColorRecord entries[2] = {kBlackColor, kWhiteColor};
    (void)vbm.GetPaletteColors(entries, 0);
    if (vbm.planes() & kVbmTransparentFlag) {
      Mono(rowOf, false, entries[1], std::nullopt);
    } else {
      Mono(rowOf, IsBlack(entries[0]) && IsWhite(entries[1]), entries[1], entries[0]);
    }
  }

  void Dib(const CDibImage& dib) {
    if (dib.header().compression != 0) return;
    const size_t stride = dib.Stride();
    const std::vector<uint8_t>& bits = dib.bits();
    const auto rowOf = [&](int32_t y) -> std::span<const uint8_t> {
      const size_t offset = size_t(dib.height() - 1 - y) * stride;
      if (offset >= bits.size()) return {};
      return std::span(bits).subspan(offset, std::min(stride, bits.size() - offset));
    };
    const std::vector<ColorRecord>& palette = dib.palette();
    const int16_t depth = dib.bitsPerPixel();
    if (depth == 1) {
      const ColorRecord zero = PaletteEntry(palette, 0), one = PaletteEntry(palette, 1);
      Mono(rowOf, IsBlack(zero) && IsWhite(one), zero, one);
      return;
    }
    if (depth != 4 && depth != 8 && depth != 24) return;
    // The palette once in RGB, indexes beyond it black.
    std::array<RgbColor, 256> rgb{};
    for (size_t i = 0; i < std::min<size_t>(palette.size(), rgb.size()); ++i)
      rgb[i] = ColorToRGB(palette[i]);
    const int32_t left = at.source.left;
    Colour(3, [&](int32_t y, bool colour, uint8_t* out) {
      const std::span<const uint8_t> source = rowOf(y);
      const auto byte = [&source](size_t i) -> uint8_t {
        return i < source.size() ? source[i] : 0;
      };
      for (int32_t x = left; x <= at.source.right; ++x) {
        RgbColor c;
        const size_t ux = size_t(x);
        if (depth == 24) {
          c = {byte(3 * ux + 2), byte(3 * ux + 1), byte(3 * ux)};
        } else if (depth == 8) {
          c = rgb[byte(ux)];
        } else {
          const uint8_t pair = byte(ux / 2);
          c = rgb[ux % 2 ? pair & 15 : pair >> 4];
        }
        if (colour) {
          *out++ = c.red;
          *out++ = c.green;
          *out++ = c.blue;
        } else {
          *out++ = Grey(c);
        }
      }
    });
  }

  // Kind 1: one-bit rows in its two colours, or 24-bit rows as stored; nothing for any other
  // layout, or when its bits cannot be had.
  void Gdi(const CGdiBitmapImage& image) {
    if (image.planes() != 1 || (image.bitsPerPixel() != 1 && image.bitsPerPixel() != 24)) return;
    const size_t rowBytes = size_t(std::max(image.bytesPerRow(), 0));
    std::vector<uint8_t> bits(rowBytes * size_t(std::max(image.height(), 0)));
    if (bits.empty() || image.GetBits(bits) <= 0) return;
    const auto rowOf = [&](int32_t y) -> std::span<const uint8_t> {
      return std::span(bits).subspan(size_t(y) * rowBytes, rowBytes);
    };
    if (image.bitsPerPixel() == 1) {
      const ColorRecord& zero = image.foreground();
      const ColorRecord& one = image.background();
      Mono(rowOf, IsBlack(zero) && IsWhite(one), zero, one);
      return;
    }
    const int32_t left = at.source.left;
    Colour(3, [&](int32_t y, bool colour, uint8_t* out) {
      const std::span<const uint8_t> source = rowOf(y);
      for (int32_t x = left; x <= at.source.right; ++x) {
        const size_t i = 3 * size_t(x);
        const RgbColor c{source[i], source[i + 1], source[i + 2]};
        if (colour) {
          *out++ = c.red;
          *out++ = c.green;
          *out++ = c.blue;
        } else {
          *out++ = Grey(c);
        }
      }
    });
  }

  void Cached(CCachedImage& image) {
    const RasterImage* raster = image.raster();
    if (!raster) return;
    const int32_t rowBytes = image.rowBytes();
    const auto rowOf = [&](int32_t y) -> std::span<const uint8_t> {
      const uint8_t* row = image.GetRow(0, y, false);
      return row ? std::span(row, size_t(rowBytes)) : std::span<const uint8_t>{};
    };
    const int32_t left = at.source.left;
    const size_t count = size_t(at.width());
    switch (image.rasterType()) {
      case RIT_MONO: Mono(rowOf, true, kBlackColor, std::nullopt); return;
      case RIT_GRAY: {
        std::vector<uint8_t> row(count);
        const bool binary = device.binaryImages_;
        EmitImage(s(), at.Placement(), 8, binary);
        for (int32_t y = at.source.top; y <= at.source.bottom; ++y) {
          const std::span<const uint8_t> source = rowOf(y);
          for (size_t i = 0; i < count; ++i) {
            const size_t x = size_t(left) + i;
            row[i] = x < source.size() ? source[x] : 0;
          }
          if (binary)
            s().WriteBinary(row);
          else
            s().WriteHex(row);
        }
        if (binary) s().WriteEndData();
        return;
      }
      case RIT_PALETTE:
      case RIT_RGB:
      case RIT_CMYK: break;
      default: return;
    }
    const int16_t type = image.rasterType();
    const RasterPalette* palette = image.GetPalette();
    const int32_t components = type == RIT_CMYK ? 4 : 3;
    const size_t bytes = type == RIT_PALETTE ? 1 : size_t(components);
    Colour(components, [&](int32_t y, bool colour, uint8_t* out) {
      const std::span<const uint8_t> source = rowOf(y);
      std::array<uint8_t, 4> pixel{};
      for (size_t i = 0; i < count; ++i) {
        const size_t x = (size_t(left) + i) * bytes;
        for (size_t k = 0; k < bytes; ++k) pixel[k] = x + k < source.size() ? source[x + k] : 0;
        if (type == RIT_CMYK) {
          if (colour)
            out = std::copy_n(pixel.begin(), 4, out);
          else
            *out++ = CmykGrey(pixel.data());
          continue;
        }
        RgbColor c{pixel[0], pixel[1], pixel[2]};
        if (type == RIT_PALETTE) {
          const bool known = palette && pixel[0] < palette->count;
          const RasterRgb entry = known ? palette->entries[pixel[0]] : RasterRgb{};
          c = {entry[0], entry[1], entry[2]};
        }
        if (colour) {
          *out++ = c.red;
          *out++ = c.green;
          *out++ = c.blue;
        } else {
          *out++ = Grey(c);
        }
      }
    });
  }
};

bool CPostScriptDevice::WriteImage(const PsImageSource& at, uint32_t rop, const CImageRef& image) {
  SetMatrix(nullptr);
  if (rop == kBlackness || rop == kWhiteness) {
    PaintBox({at.origin.x, at.origin.y, SaturateAdd(at.origin.x, at.destWidth),
              SaturateAdd(at.origin.y, at.destHeight)},
             rop == kBlackness ? kBlackColor : kWhiteColor);
    return true;
  }
  PsImageWriter writer{*this, at};
  if (const CGdiBitmapImage* gdi = image.gdiBitmap()) {
    writer.Gdi(*gdi);
  } else if (CDibImage* dib = image.dib()) {
    writer.Dib(*dib);
  } else if (CCachedImage* cached = image.cached()) {
    writer.Cached(*cached);
  } else if (const CVbmImage* vbm = image.vbm(); vbm && vbm->IsMonochrome() && vbm->vbm()) {
    writer.Strip(*vbm);
  } else if (const std::unique_ptr<CDibImage> converted = image.ToDibImage()) {
    writer.Dib(*converted);
  } else {
    return false;
  }
  return true;
}

bool CPostScriptDevice::DrawImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                                  const LongPoint& sourceOrigin) {
  if (!stream_) return false;
  const int32_t width = image.GetWidth(), height = image.GetHeight();
  if (width <= 0 || height <= 0) return false;
  if (sourceOrigin.x >= width || sourceOrigin.y >= height) return false;
  const std::optional<LongRect> source =
      ClipSource({sourceOrigin.x, sourceOrigin.y, width, height}, width, height, false);
  if (!source) return false;
  PsImageSource at{*source, {destination.left, destination.top}, 0, 0};
  at.destWidth = at.width();
  at.destHeight = at.height();
  return WriteImage(at, rop, image);
}

bool CPostScriptDevice::StretchImage(const LongRect& destination, uint32_t rop,
                                     const CImageRef& image, const LongRect& sourceRect) {
  if (!stream_) return false;
  const int32_t width = image.GetWidth(), height = image.GetHeight();
  if (width <= 0 || height <= 0) return false;
  // The source is read as the surface reads it: GDI's stretches exclude its right and bottom
  // ({0, 0, 100, 50} is the whole of a 100 x 50 image), the banded output of cached raster
  // images includes them.
  const bool inclusive = image.kind() == IMAGE_KIND_CACHED;
  const std::optional<LongRect> source = ClipSource(sourceRect, width, height, inclusive);
  if (!source) return false;
  const PsImageSource at{*source,
                         {destination.left, destination.top},
                         SaturateAdd(SaturateSub(destination.right, destination.left), 1),
                         SaturateAdd(SaturateSub(destination.bottom, destination.top), 1)};
  return WriteImage(at, rop, image);
}

void CPostScriptDevice::DrawBitmapFillPattern(const CImageRef& image) {
  std::unique_ptr<CDibImage> converted;
  const CDibImage* dib = image.dib();
  if (!dib) {
    converted = image.ToDibImage();
    dib = converted.get();
  }
  if (!dib || dib->height() <= 0 || dib->width() <= 0 || dib->header().compression != 0) return;
  // The first byte of each of the first 8 rows from the top; a shorter image repeats its rows.
  std::array<uint8_t, 8> rows{};
  const std::vector<uint8_t>& bits = dib->bits();
  const size_t stride = dib->Stride();
  for (int32_t y = 0; y < 8; ++y) {
    const size_t offset = size_t(dib->height() - 1 - y % dib->height()) * stride;
    rows[size_t(y)] = offset < bits.size() ? bits[offset] : 0xFF;
  }
  const ColorRecord foreground = PaletteEntry(dib->palette(), 0);
  const ColorRecord background = PaletteEntry(dib->palette(), 1);
  const PsFillRule rule = fillMode == kFillRuleWinding ? PsFillRule::Winding : PsFillRule::EvenOdd;
  GSave();
  SetColor(background);
  if (rule == PsFillRule::Winding)
    EmitFill(*stream_);
  else
    EmitEoFill(*stream_);
  GRestore();
  SetColor(foreground);
  EmitPatternFill(*stream_, rule, rows);
}

}  // namespace crv
