// Image kind 2: a device-independent bitmap whose header, palette and bits the engine keeps
// itself. It is the exchange form between the image kinds and the form the devices print.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/byte_stream.h"
#include "color/color_record.h"
#include "geometry/point_rect.h"

namespace crv {

struct DibHeader {
  int32_t width = 0;
  int32_t height = 0;
  int16_t bitsPerPixel = 0;
  // 0 = uncompressed; every pixel operation does nothing otherwise.
  int16_t compression = 0;
  // Bytes of pixel data; 0 means stride x height.
  int32_t imageSize = 0;
  int32_t xResolution = 0;  // pixels per metre
  int32_t yResolution = 0;
  int16_t colorsUsed = 0;
  int16_t colorsImportant = 0;
  friend bool operator==(const DibHeader&, const DibHeader&) = default;
};

class CDibImage {
 public:
  CDibImage() = default;
  // Copies `GetPaletteSize()` entries of the palette and the bits' byte count when given.
  CDibImage(const DibHeader& header, const ColorRecord* palette, std::span<const uint8_t> bits);
  // With `move`, takes the other's palette and bits and leaves it with none.
  CDibImage(CDibImage& other, bool move);
  CDibImage(const CDibImage& other) = default;
  CDibImage& operator=(const CDibImage& other) = default;
  ~CDibImage() = default;

  void Clear();
  void Init(const DibHeader& header, const ColorRecord* palette, std::span<const uint8_t> bits);

  // A packed DIB: 40-byte header, colour table, bits. Its full table is taken whatever the
  // "colours used"; false, leaving the image empty, when the block is shorter than that.
  [[nodiscard]] bool FromPackedDib(std::span<const uint8_t> dib);
  std::optional<std::vector<uint8_t>> ToPackedDib(bool headerOnly) const;

  // 2, 16 or 256 by depth, else 0; the colours used never change it.
  int16_t GetPaletteSize() const;
  // count 0 means the palette size. False, palette kept, for no entries.
  [[nodiscard]] bool SetPalette(std::span<const ColorRecord> palette, size_t count);
  // Quads are blue, green, red, reserved.
  [[nodiscard]] bool SetPaletteFromRgbQuads(std::span<const uint8_t> quads, size_t count);
  [[nodiscard]] bool SetPaletteEntries(std::span<const ColorRecord> entries, size_t first);
  // Sizes the bits to the image size, keeping what they held, and copies what is given over
  // them. New bytes are zeros.
  bool SetBits(std::span<const uint8_t> bits);

  // An 8 x 8 one-bit image of pattern `number`; a 0 bit shows `first`. False above 31.
  [[nodiscard]] bool MakePattern(int16_t number, const ColorRecord& first,
                                 const ColorRecord& second);
  bool IsEqual(const CDibImage& other) const;

  // White outside the image, black for compressed images and other depths. One bit is white or
  // black whatever the palette says.
  ColorRecord GetPixel(const LongPoint& point) const;
  // True when the pixel was set.
  bool SetPixel(const LongPoint& point, const ColorRecord& color);
  // Inclusive rectangles, clamped to the image.
  void FillRect(const LongRect& rect, const ColorRecord& color);
  void InvertRect(const LongRect& rect);

  uint32_t GetStreamSize() const;
  [[nodiscard]] bool Write(ByteStream& stream) const;
  // Leaves the image empty when the record is damaged.
  [[nodiscard]] bool Read(ByteStream& stream);

  const DibHeader& header() const { return header_; }
  int32_t width() const { return header_.width; }
  int32_t height() const { return header_.height; }
  int16_t bitsPerPixel() const { return header_.bitsPerPixel; }
  size_t Stride() const;
  // The image size, or stride x height when that is 0.
  size_t BitsSize() const;
  const std::vector<ColorRecord>& palette() const { return palette_; }
  const std::vector<uint8_t>& bits() const { return bits_; }

 private:
  // Uncompressed, of a supported depth, and with every row and palette entry held.
  bool HasPixels() const;
  std::optional<LongRect> Clamp(const LongRect& rect) const;
  std::span<uint8_t> Row(int32_t y);
  std::span<const uint8_t> Row(int32_t y) const;
  uint8_t NearestIndex(const ColorRecord& color) const;

  DibHeader header_;
  std::vector<ColorRecord> palette_;
  std::vector<uint8_t> bits_;
};

}  // namespace crv
