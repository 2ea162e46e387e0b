// The image output context: for one device context, the DIB format rows are sent in (24, 8 or 4
// bits a pixel, chosen once from the device and the mode asked for), the fixed logical palettes
// of palette devices, one row renderer for each kind of source row, and the display gamma.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/fixed_point.h"
#include "crvrendr/gdi.h"
#include "image/output/row_renderers.h"
#include "image/store/color_models.h"

namespace crv {

// Modes of `CreateImageOutputContext`; any other value is the device's own depth, but ordered
// black and white on a monochrome device.
inline constexpr int16_t kOutputDeviceDepth = 0;
inline constexpr int16_t kOutputDiffused4 = 1;
inline constexpr int16_t kOutputBands = 2;  // what the devices' band buffers ask for
inline constexpr int16_t kOutput24 = -24;

// How a band reaches the device context.
enum ImageOutputMethod : int16_t {
  OUTPUT_SET_DIBITS_TO_DEVICE = 0,
  OUTPUT_DIB_BITMAP_BLT = 1,  // a DIB bitmap made with CreateDIBitmap, then BitBlt
  OUTPUT_SET_DIBITS_BLT = 2,  // SetDIBits into a compatible bitmap of band size, then BitBlt
};

// The bytes of the band buffer a creator hands a context.
inline constexpr size_t kImageBandBytes = 65536;

// The header of the bands and its colour table: 16-bit palette indices 0, 1, 2, ... for 8 and 4
// bits, so that rows are palette-relative.
struct OutputDibInfo {
  BITMAPINFOHEADER header{};
  std::array<uint16_t, 256> indices{};
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

struct ImageOutputContext {
  ImageOutputContext() = default;
  ImageOutputContext(const ImageOutputContext&) = delete;
  ImageOutputContext& operator=(const ImageOutputContext&) = delete;
  // Deletes the palettes.
  ~ImageOutputContext();

  OutputDibInfo bitmapInfo;
  // `paletteB` is the one selected into the device context; they may be one palette.
  HPALETTE paletteA = nullptr;
  HPALETTE paletteB = nullptr;
  RowRenderer indexRenderer = nullptr;  // not used by banded output
  RowRenderer rgbRenderer = nullptr;
  RowRenderer cmykRenderer = nullptr;
  RowRenderer greyRenderer = nullptr;
  // Through the prepared colour reduction; 8-bit contexts only.
  RowRenderer rgbReducedRenderer = nullptr;
  RowRenderer cmykReducedRenderer = nullptr;
  bool needsErrorRow = false;
  bool dibToDevice = false;  // RC_DIBTODEV
  // The creator's band buffer, used by the first band output in progress; may be empty.
  std::span<uint8_t> bandBuffer;
  // RGB and CMYK rows through the reduced renderers. Nothing in the library sets it.
  bool useColorReduction = false;
  Fixed gammaRed = kFixedOne;
  Fixed gammaGreen = kFixedOne;
  Fixed gammaBlue = kFixedOne;
  std::array<LookupTable, 3> gammaTables{};  // red, green, blue
  int32_t bandsInUse = 0;
  std::vector<PALETTEENTRY> paletteAEntries;  // as created
  std::vector<PALETTEENTRY> paletteBEntries;
  // 8-bit contexts: gamma rewrites the palettes instead of the pixels.
  bool gammaThroughPalette = false;
  // Band outputs may pass each row through a transform first.
  bool transformRows = false;
  // `paletteB` is selected into the device context while a band output runs.
  bool selectPalette = false;
  // Index rows of 8-bit contexts map through it. All zero: nothing fills it.
  std::array<uint8_t, 256> indexMap{};

  int16_t bitsPerPixel() const { return static_cast<int16_t>(bitmapInfo.header.biBitCount); }
};

// Null when memory or a palette cannot be had.
std::unique_ptr<ImageOutputContext> CreateImageOutputContext(HDC dc, int16_t mode,
                                                             std::span<uint8_t> bandBuffer,
                                                             bool gammaThroughPalette,
                                                             bool transformRows,
                                                             bool selectPalette);
void FreeImageOutputContext(std::unique_ptr<ImageOutputContext> context);

// The method of every band sent from now on; answers the previous one.
int16_t SetImageOutputMethod(int16_t method);
int16_t GetImageOutputMethod();

// Stores the gammas and rebuilds the tables; an 8-bit context with `gammaThroughPalette` also
// rewrites both palettes.
void SetImageOutputGamma(ImageOutputContext& context, Fixed red, Fixed green, Fixed blue);
void BuildOutputGammaTables(ImageOutputContext& context);
// Both palettes to their created entries through the tables; only 8-bit contexts with
// `gammaThroughPalette`, which answer true.
bool ApplyGammaToPalettes(ImageOutputContext& context);
// Animates the palette with the entries, through the tables with `gammaThroughPalette`; false
// but on 8-bit contexts.
bool AnimateImageOutputPalette(ImageOutputContext& context, HPALETTE palette,
                               std::span<const PALETTEENTRY> entries);
// New entries, each channel through its table, flags kept, animated or set; without entries the
// palette's own (up to 256) are read first.
bool SetPaletteThroughLuts(HPALETTE palette, int count, const PALETTEENTRY* entries,
                           const LookupTable& red, const LookupTable& green,
                           const LookupTable& blue, bool animate);

}  // namespace crv
