/*
 * Maps the 8-byte colour record to and from streams and typed channel values. The model bits
 * decide how many data bytes count, and reading, writing and comparing all take that number from
 * one function. The accessors and setters only move bytes: they neither check nor change the
 * model, so the caller must match them to it.
 */
#include "color/color_record.h"

#include <algorithm>

namespace crv {

uint32_t GetColorDataSize(const ColorRecord& color) {
  switch (color.Model()) {
    case CM_RGB:
    case CM_SPOT0:
    case CM_SPOT1:
    case CM_SPOT2:
    case CM_SPOT3: return 3;
    case CM_CMYK:
    case CM_HLS: return 4;
  }
  return 0;
}

uint32_t GetColorStreamSize(const ColorRecord& color) { return 4 + GetColorDataSize(color); }

// The inner function lets a failed read leave early while the palette bit is still cleared
// afterwards.
bool ReadColor(ByteStream& stream, ColorRecord& color) {
  // The head, then as many data bytes as its model uses: two reads.
  const bool read = [&] {
    if (!stream.ReadFields(color.model, color.aux, color.auxWord)) return false;
    const uint32_t size = GetColorDataSize(color);
    return size == 0 || stream.Read(color.data.data(), size);
  }();
  color.model &= uint8_t(~kColorPaletteRelative);
  return read;
}

bool WriteColor(ByteStream& stream, const ColorRecord& color) {
  return stream.WriteFields(color.model, color.aux, color.auxWord) &&
         stream.Write(color.data.data(), GetColorDataSize(color));
}

// Looser than operator==: bits 4-7 of the model and unused data bytes are ignored, so two RGB
// colours that differ only in the fourth byte are equal.
bool CompareColors(const ColorRecord& a, const ColorRecord& b) {
  const uint32_t size = GetColorDataSize(b);
  return size != 0 && a.Model() == b.Model() && a.aux == b.aux && a.auxWord == b.auxWord &&
         std::equal(a.data.begin(), a.data.begin() + size, b.data.begin());
}

RgbColor RgbOf(const ColorRecord& color) { return {color.data[0], color.data[1], color.data[2]}; }

CmykColor CmykOf(const ColorRecord& color) {
  return {color.data[0], color.data[1], color.data[2], color.data[3]};
}

// The hue is stored low byte first: 300 is 0x2C, 0x01.
HlsColor HlsOf(const ColorRecord& color) {
  return {uint16_t(color.data[0] | color.data[1] << 8), color.data[2], color.data[3]};
}

// The fourth byte keeps its old content.
void SetRgbData(const RgbColor& rgb, ColorRecord& color) {
  color.data[0] = rgb.red;
  color.data[1] = rgb.green;
  color.data[2] = rgb.blue;
}

void SetCmykData(const CmykColor& cmyk, ColorRecord& color) {
  color.data = {cmyk.cyan, cmyk.magenta, cmyk.yellow, cmyk.black};
}

void SetHlsData(const HlsColor& hls, ColorRecord& color) {
  color.data = {uint8_t(hls.hue), uint8_t(hls.hue >> 8), hls.lightness, hls.saturation};
}

}  // namespace crv
