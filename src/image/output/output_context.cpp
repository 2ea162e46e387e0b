/*
 * Decides once, when a context is created, how rows will be sent to a device: the DIB depth, the
 * set of row renderers and the palettes. Creation builds the gamma tables, picks one of the
 * constant setups from the mode and the device's capabilities, and ApplySetup copies it into the
 * context. Later gamma changes rebuild the tables and, on 8-bit contexts that ask for it, rewrite
 * the palettes from the entries recorded at creation. The output method is kept apart from all
 * this, as one setting for the whole process.
 */
#include "image/output/output_context.h"

#include <algorithm>
#include <utility>

#include "image/output/display_palettes.h"
#include "image/output/dither_tables.h"
#include "image/store/tone_curve.h"

namespace crv {
namespace {

int16_t outputMethod = OUTPUT_SET_DIBITS_TO_DEVICE;

// The renderers and palettes of each setup.
struct Setup {
  // Besides the pixel format, this decides the size of the colour table and whether gamma may go
  // through the palette.
  uint16_t bits;
  RowRenderer index, rgb, cmyk, grey, rgbReduced, cmykReduced;
  enum class Palettes : uint8_t { None, Cube, Vga } palettes;
  // Set for the diffusing renderers, which read and write the job's error row.
  bool errorRow;
};

// Index rows are drawn as greys here, as in the 4-bit setups.
constexpr Setup kSetup24 = {
    24,      RenderGreyRow24,       RenderRgbRow24, RenderCmykRow24, RenderGreyRow24, nullptr,
    nullptr, Setup::Palettes::None, false};
// The one setup with reduced renderers, and the one whose two palettes differ.
constexpr Setup kSetup8 = {8,
                           RenderIndexRow8,
                           RenderRgbRow8,
                           RenderCmykRow8,
                           RenderGreyRow8,
                           RenderRgbRowReduced,
                           RenderCmykRowReduced,
                           Setup::Palettes::Cube,
                           false};
constexpr Setup kSetup4 = {
    4,       RenderGreyRow4, RenderRgbRow4,        RenderCmykRow4, RenderGreyRow4,
    nullptr, nullptr,        Setup::Palettes::Vga, false};
// Colours diffuse to the eight full VGA colours, but grey and index rows to black and white alone.
constexpr Setup kSetup4Diffused = {4,
                                   RenderGreyRowMonoDiffused,
                                   RenderRgbRow4Diffused,
                                   RenderCmykRow4Diffused,
                                   RenderGreyRowMonoDiffused,
                                   nullptr,
                                   nullptr,
                                   Setup::Palettes::Vga,
                                   true};
// Still 4 bits a pixel on a monochrome device; the rows use just indices 0 and 15.
constexpr Setup kSetupMonoDiffused = {4,
                                      RenderGreyRowMonoDiffused,
                                      RenderRgbRowMonoDiffused,
                                      RenderCmykRowMonoDiffused,
                                      RenderGreyRowMonoDiffused,
                                      nullptr,
                                      nullptr,
                                      Setup::Palettes::Vga,
                                      true};
constexpr Setup kSetupMonoOrdered = {4,
                                     RenderGreyRowMono,
                                     RenderRgbRowMono,
                                     RenderCmykRowMono,
                                     RenderGreyRowMono,
                                     nullptr,
                                     nullptr,
                                     Setup::Palettes::Vga,
                                     false};

// Reads back what GDI holds. A failed read gives an empty list, which ApplyGammaToPalettes later
// skips.
std::vector<PALETTEENTRY> EntriesOf(HPALETTE palette) {
  std::vector<PALETTEENTRY> entries(256);
  const int count = GetPaletteEntries(palette, 0, 256, entries.data());
  entries.resize(static_cast<size_t>(std::max(count, 0)));
  return entries;
}

[[nodiscard]] bool CreatePalettes(ImageOutputContext& context, Setup::Palettes palettes) {
  switch (palettes) {
    case Setup::Palettes::None: return true;
    case Setup::Palettes::Cube:
      context.paletteA = CreateGreyCubePalette();
      context.paletteB = CreateCubePalette();
      break;
    // Both fields hold one handle, which is why the destructor and the gamma code compare them
    // before touching the second.
    case Setup::Palettes::Vga: context.paletteA = context.paletteB = CreateVgaPalette(); break;
  }
  // If just one of the two was made, it stays in the context, whose destructor deletes it.
  if (!context.paletteA || !context.paletteB) return false;
  // Gamma overwrites the palettes themselves, so the original colours are kept here. Without them
  // each new gamma would be applied on top of the last.
  context.paletteAEntries = EntriesOf(context.paletteA);
  context.paletteBEntries = EntriesOf(context.paletteB);
  return true;
}

// Expects the gamma tables to be built already, because the last step may send them to the
// palettes. On failure the context is left partly filled and is fit only to be destroyed.
[[nodiscard]] bool ApplySetup(ImageOutputContext& context, const Setup& setup) {
  BITMAPINFOHEADER& header = context.bitmapInfo.header;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biPlanes = 1;
  header.biBitCount = setup.bits;
  header.biCompression = BI_RGB;
  if (setup.bits <= 8) {
    // 256 or 16 colours. The index list is filled to 256 either way, and a 4-bit DIB uses the
    // first 16.
    header.biClrUsed = 1u << setup.bits;
    for (size_t i = 0; i < context.bitmapInfo.indices.size(); ++i)
      context.bitmapInfo.indices[i] = static_cast<uint16_t>(i);
  }
  context.indexRenderer = setup.index;
  context.rgbRenderer = setup.rgb;
  context.cmykRenderer = setup.cmyk;
  context.greyRenderer = setup.grey;
  context.rgbReducedRenderer = setup.rgbReduced;
  context.cmykReducedRenderer = setup.cmykReduced;
  context.needsErrorRow = setup.errorRow;
  if (!CreatePalettes(context, setup.palettes)) return false;
  // Clearing the flag here means that a set flag later implies an 8-bit context. The gamma step
  // reads the depth from the header, so the bit count must have been stored before it.
  if (setup.bits != 8)
    context.gammaThroughPalette = false;
  else if (context.gammaThroughPalette)
    (void)ApplyGammaToPalettes(context);
  return true;
}

// A metafile reports no colours at all, yet records whatever it is given.
bool IsMonochrome(HDC dc) {
  // NUMCOLORS is -1 on devices of more than 8 bits a pixel, which also passes the test for 2 or
  // fewer. The depth test keeps those out: 32 bits x 1 plane is more than 1.
  return GetDeviceCaps(dc, TECHNOLOGY) != DT_METAFILE && GetDeviceCaps(dc, NUMCOLORS) <= 2 &&
         GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) <= 1;
}

// Rounds the depth up to a format there are renderers for: 1 to 4 bits give 4, 5 to 8 give 8, and
// 16 or 32 give 24.
const Setup& SetupFor(int depth) {
  if (depth <= 4) return kSetup4;
  if (depth > 8) return kSetup24;
  return kSetup8;
}

}  // namespace

ImageOutputContext::~ImageOutputContext() {
  // GDI wants a palette out of every device context before it is deleted, so band outputs that
  // selected one must have finished.
  if (paletteA) DeleteObject(paletteA);
  if (paletteB && paletteB != paletteA) DeleteObject(paletteB);
}

std::unique_ptr<ImageOutputContext> CreateImageOutputContext(HDC dc, int16_t mode,
                                                             std::span<uint8_t> bandBuffer,
                                                             bool gammaThroughPalette,
                                                             bool transformRows,
                                                             bool selectPalette) {
  // Owning the context from the start lets each failing return below release whatever palettes
  // were made.
  auto context = std::make_unique<ImageOutputContext>();
  // A view, not a copy: the creator's buffer must outlive its use by the context.
  context->bandBuffer = bandBuffer;
  context->dibToDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_DIBTODEV) != 0;
  context->gammaThroughPalette = gammaThroughPalette;
  context->transformRows = transformRows;
  context->selectPalette = selectPalette;
  // Must come before ApplySetup, which may rewrite the palettes through these tables. The gammas
  // are still at their default of one.
  BuildOutputGammaTables(*context);

  const bool monochrome = IsMonochrome(dc);
  if (mode == kOutputDiffused4)
    return ApplySetup(*context, monochrome ? kSetupMonoDiffused : kSetup4Diffused)
               ? std::move(context)
               : nullptr;
  // Tested ahead of the depth, so a monochrome device gets ordered black and white even for
  // kOutput24. With kOutputDeviceDepth it goes on to the 4-bit setup instead.
  if (mode != kOutputDeviceDepth && monochrome)
    return ApplySetup(*context, kSetupMonoOrdered) ? std::move(context) : nullptr;
  // Planar devices spread a pixel over planes: 1 bit on each of 4 planes is a depth of 4.
  const int depth =
      mode == kOutput24 ? 24 : GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  if (!ApplySetup(*context, SetupFor(depth))) return nullptr;
  // The diffused and ordered black-and-white setups returned above, since their renderers read
  // neither matrix. The matrices are shared, so this also ends a DisableOrderedDither for the
  // contexts that exist already.
  ResetDitherMatrices();
  return context;
}

void FreeImageOutputContext(std::unique_ptr<ImageOutputContext> context) { context.reset(); }

// Handing back the old method lets a caller restore it afterwards.
int16_t SetImageOutputMethod(int16_t method) { return std::exchange(outputMethod, method); }
int16_t GetImageOutputMethod() { return outputMethod; }

void SetImageOutputGamma(ImageOutputContext& context, Fixed red, Fixed green, Fixed blue) {
  context.gammaRed = red;
  context.gammaGreen = green;
  context.gammaBlue = blue;
  BuildOutputGammaTables(context);
  if (context.bitsPerPixel() == 8 && context.gammaThroughPalette)
    (void)ApplyGammaToPalettes(context);
}

void BuildOutputGammaTables(ImageOutputContext& context) {
  BuildGammaTable(context.gammaRed, context.gammaTables[0]);
  BuildGammaTable(context.gammaGreen, context.gammaTables[1]);
  BuildGammaTable(context.gammaBlue, context.gammaTables[2]);
}

bool ApplyGammaToPalettes(ImageOutputContext& context) {
  if (context.bitsPerPixel() != 8 || !context.gammaThroughPalette) return false;
  const auto& tables = context.gammaTables;
  // Starts from the created entries each time, so going back to gamma one restores the first
  // colours. The entries are set rather than animated, and show once the palette is realized
  // again.
  const auto apply = [&](HPALETTE palette, const std::vector<PALETTEENTRY>& entries) {
    if (palette && !entries.empty())
      (void)SetPaletteThroughLuts(palette, static_cast<int>(entries.size()), entries.data(),
                                  tables[0], tables[1], tables[2], false);
  };
  apply(context.paletteA, context.paletteAEntries);
  if (context.paletteB != context.paletteA) apply(context.paletteB, context.paletteBEntries);
  // True says that gamma belongs to the palettes of this context, not that GDI took the new
  // entries.
  return true;
}

bool AnimateImageOutputPalette(ImageOutputContext& context, HPALETTE palette,
                               std::span<const PALETTEENTRY> entries) {
  if (context.bitsPerPixel() != 8) return false;
  // A logical palette may be longer, but the mapping buffer of SetPaletteThroughLuts has 256
  // places.
  const int count = static_cast<int>(std::min<size_t>(entries.size(), 256));
  if (context.gammaThroughPalette) {
    const auto& [red, green, blue] = context.gammaTables;
    return SetPaletteThroughLuts(palette, count, entries.data(), red, green, blue, true);
  }
  return AnimatePalette(palette, 0, count, entries.data());
}

bool SetPaletteThroughLuts(HPALETTE palette, int count, const PALETTEENTRY* entries,
                           const LookupTable& red, const LookupTable& green,
                           const LookupTable& blue, bool animate) {
  std::array<PALETTEENTRY, 256> own{};
  if (!entries) {
    // The count may shrink to what the palette really holds, and becomes 0 when it cannot be read.
    count = std::min(count, GetPaletteEntries(palette, 0, 256, own.data()));
    entries = own.data();
  }
  // Bounds the loop to the buffer and turns a negative count into 0.
  count = std::clamp(count, 0, 256);
  std::array<PALETTEENTRY, 256> mapped{};
  // The flags must survive, because AnimatePalette changes only entries marked PC_RESERVED.
  for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    mapped[i] = {red[entries[i].peRed], green[entries[i].peGreen], blue[entries[i].peBlue],
                 entries[i].peFlags};
  if (animate) return AnimatePalette(palette, 0, count, mapped.data());
  // Setting fewer entries than asked counts as failure.
  return SetPaletteEntries(palette, 0, count, mapped.data()) == count;
}

}  // namespace crv
