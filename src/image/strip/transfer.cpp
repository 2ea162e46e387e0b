/*
 * Copies a rectangle between strip bitmaps and device contexts, stretching, mirroring and
 * converting pixels on the way. TransferBitmap checks its arguments, records the devices, may plan
 * the printer escape and hands over to Transfer::Run. Run builds and clips the step tables, makes
 * row buffers for a DC side, lets ChooseMode fix the conversion in a PixelJob and ends in DoRows.
 * There each source row passes through PixelRow into a bitmap row, a band that is blted when full,
 * or a single escape row. The order matters: the conversion is chosen from the buffers, so they
 * must exist first.
 */
#include "image/strip/transfer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "base/scope_guard.h"
#include "crvrendr/window.h"
#include "geometry/point_rect.h"
#include "image/strip/color_match.h"
#include "image/strip/row_escape.h"
#include "image/strip/step_table.h"
#include "image/strip/transfer_modes.h"
#include "image/strip/vbm_device.h"

namespace crv {
namespace {

constexpr uint32_t kRopSrcAnd = 0x008800C6;
// The high word of SRCCOPY, compared with `rop >> 16`.
constexpr uint32_t kRopHighSrcCopy = 0x00CC;
// The progress callback is asked at row offsets that are multiples of this.
constexpr int32_t kProgressRows = 32;
constexpr size_t kColorCacheSlots = 32;
constexpr uint32_t kWhite = 0x00FFFFFF;
// Rows of a DC destination gather into bands of about this many bytes before each blt.
constexpr uint32_t kBandBytes = 65536;

bool GdiBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            uint32_t rop) {
  return ::BitBlt(dc, x, y, width, height, source, sourceX, sourceY, rop);
}

// Nearest destination palette indices of the colours met so far, oldest overwritten first.
class ColorCache {
 public:
  // A hit does not move its slot, so entries leave in the order they came. The palette is no part
  // of the key: one cache must serve one palette, as it does within a Transfer.
  uint32_t Lookup(uint32_t color, std::span<const uint32_t> palette) {
    for (size_t i = 0; i < used_; ++i)
      if (slots_[i].color == color) return slots_[i].index;
    const uint16_t index = FindNearestPaletteIndex(color, palette);
    slots_[next_] = {color, index};
    // The slots form a ring. Once 32 are in use, the next miss overwrites slot 0.
    next_ = (next_ + 1) % kColorCacheSlots;
    used_ = std::min(used_ + 1, kColorCacheSlots);
    return index;
  }

 private:
  struct Slot {
    uint32_t color;
    uint16_t index;
  };
  std::array<Slot, kColorCacheSlots> slots_{};
  size_t next_ = 0;
  size_t used_ = 0;
};

// Everything the pixel stages need, fixed before the first row.
struct PixelJob {
  // Both headers belong to the bitmaps given by Reading() and Writing(), which must outlive the
  // job.
  const VbmPixelHeader* source = nullptr;
  const VbmPixelHeader* destination = nullptr;
  uint16_t mode = 0;
  // A mono source is drawn in the destination DC's text and background colours, held below as raw
  // destination pixels.
  bool dcColors = false;
  uint32_t textRaw = 0, backgroundRaw = 0;
  const uint32_t* translation = nullptr;  // the source's entries from 256 on
  // Colours go through the cache to the nearest destination entry instead of through the format's
  // own map.
  bool nearest = false;
  std::span<const uint32_t> destinationPalette;
  ColorCache* cache = nullptr;
  // A source pixel with this raw value is left out when transparent pixels are skipped.
  uint32_t transparentRaw = 0;
  uint32_t greyShift = 0;  // grey / 2^shift as the value
  std::array<uint32_t, 8> primaries{};
  TransferColorMap colorMap = nullptr;
  HDC destinationDc = nullptr;
  int32_t ditherX = 0, ditherY = 0;  // added to the offsets for the Bayer matrix
  // For palette sources whose conversion does not depend on the position: the value of each
  // raw pixel, worked out once.
  bool useTable = false;
  std::array<uint32_t, 256> table{};
};

// The value written for a source raw pixel at destination offset (dx, row).
uint32_t ConvertPixel(const PixelJob& job, uint32_t raw, int32_t dx, int32_t dy, int32_t row) {
  // As in GDI, a 0 bit takes the text colour and a 1 bit the background colour. This case and the
  // translation table already give final destination values, so the later stages are passed over.
  if (job.dcColors) return raw ? job.backgroundRaw : job.textRaw;
  if (job.translation) return job.translation[raw & 0xFF] & 0xFFFF;
  // From here the stages run in a fixed order: raw to colour, the caller's colour map, then the
  // first of the reducing stages that applies. Without XM_TO_COLOR the raw value itself is treated
  // as the colour.
  uint32_t color = raw;
  if (job.mode & XM_TO_COLOR) color = VbmPixelToColor(*job.source, raw);
  if (job.mode & XM_COLOR_MAP) color = job.colorMap(job.destinationDc, color);
  // Grey 200 becomes 200, 12 or 3 for a shift of 0, 4 or 6.
  if (job.mode & XM_GREY_LEVEL) return (ColorToGrey(color) & 0xFF) >> job.greyShift;
  if (job.mode & XM_THRESHOLD_MONO)
    return static_cast<uint32_t>(DitherThresholdMono(row, dx, ColorToGrey(color)));
  if (job.mode & XM_DITHER_PRIMARIES) {
    // The cast to unsigned keeps the matrix index in range left of or above the origin: -1 becomes
    // 0xFFFFFFFF, which is 15 modulo 16.
    const uint32_t t = kBayer16[static_cast<uint32_t>(job.ditherY + dy) % 16]
                               [static_cast<uint32_t>(job.ditherX + dx) % 16];
    // Bit 0 stands for red, bit 1 for green and bit 2 for blue. With a threshold of 100, red 200,
    // green 90 and blue 10 give index 1.
    const uint32_t index = ((color & 0xFF) >= t ? 1u : 0u) | ((color >> 8 & 0xFF) >= t ? 2u : 0u) |
                           ((color >> 16 & 0xFF) >= t ? 4u : 0u);
    return job.primaries[index];
  }
  // The flags byte is masked off so that equal colours share one cache slot.
  if (job.nearest) return job.cache->Lookup(color & kWhite, job.destinationPalette);
  if (job.mode & XM_TO_RAW) return VbmColorToPixel(*job.destination, color);
  return color;
}

// The most common pair: eight-bit palette pixels, through their values in `table`, onto a 24-bit
// true-colour row. Source pixel s lies at in[s - inLeft], destination offset o at pixel
// o + outShift of `out`. Steps that run to the right store each pixel as a 4-byte word, whose last
// byte the next column overwrites; the last column's pixels, and steps that run to the left,
// store their 3 bytes alone.
void EightBitTo24(std::span<const TransferStep> xs, const std::array<uint32_t, 256>& table,
                  const uint8_t* in, int32_t inLeft, uint8_t* out, int32_t outShift) {
  static_assert(std::endian::native == std::endian::little, "a word stores B, G, R in this order");
  const auto valueOf = [&](const TransferStep& step) { return table[in[step.source - inLeft]]; };
  const auto pixelAt = [&](const TransferStep& step) {
    return out + 3 * static_cast<size_t>(step.offset + outShift);
  };
  size_t i = 0;
  // `xs` must not be empty. When steps run to the left, a 4-byte store would spoil the pixel to
  // the right, which is already written.
  if (xs.back().offset > xs.front().offset) {
    const int32_t lastColumn = xs.back().offset;
    // Shrinking can put several steps on the last column. For offsets 0, 1, 2, 2 the first two are
    // stored as words and both steps on column 2 as three bytes, the later one winning. A word
    // there could reach past the end of the row.
    for (; xs[i].offset != lastColumn; ++i) {
      const uint32_t value = valueOf(xs[i]);
      // memcpy because the pixel's address is a multiple of 3 from the row start and need not be
      // aligned.
      std::memcpy(pixelAt(xs[i]), &value, sizeof value);
    }
  }
  for (; i < xs.size(); ++i) {
    const uint32_t value = valueOf(xs[i]);
    uint8_t* pixel = pixelAt(xs[i]);
    pixel[0] = static_cast<uint8_t>(value);
    pixel[1] = static_cast<uint8_t>(value >> 8);
    pixel[2] = static_cast<uint8_t>(value >> 16);
  }
}

// True when converting through colours gives back the raw value: the same direct-colour
// routines on both sides.
bool ConversionIsIdentity(const VbmPixelHeader& a, const VbmPixelHeader& b, uint16_t formatA,
                          uint16_t formatB) {
  // Comparing the function pointers is enough to tell whether both sides order their channels
  // alike.
  return formatA == formatB && (a.layout & kVbmLayoutDirect) && (b.layout & kVbmLayoutDirect) &&
         a.channelOrder == b.channelOrder;
}

// A bitmap of a band of rows in a memory DC, and the strip bitmap of the same rows the pixels go
// through. Sources and transparent destinations hold one row.
struct RowBuffer {
  HDC memoryDc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  HVBM vbm;
  int32_t left = 0;  // device x of the row's first pixel
  int32_t width = 0;
  int32_t rows = 1;
  // The band being filled: its device y and the rows held.
  int32_t bandTop = 0;
  // Also the index of the next free row. It goes up in OutputRow and returns to 0 in FlushBand.
  int32_t bandRows = 0;

  // The bitmap has to leave the DC before it can be deleted, and the DC goes last. Each handle is
  // tested because Make can fail halfway.
  ~RowBuffer() {
    if (previous) SelectObject(memoryDc, previous);
    if (bitmap) DeleteObject(bitmap);
    if (memoryDc) DeleteDC(memoryDc);
  }

  [[nodiscard]] bool Make(HDC dc, const DeviceRecord& device, int32_t rowLeft, int32_t rowWidth,
                          int32_t rowCount, uint8_t planes, uint8_t bits, bool withDeviceBitmap) {
    left = rowLeft;
    width = rowWidth;
    rows = rowCount;
    // Escape rows are handed to the driver as bytes, so they need no memory DC or bitmap.
    if (withDeviceBitmap) {
      memoryDc = CreateCompatibleDC(dc);
      if (!memoryDc) return false;
      bitmap = CreateBitmap(rowWidth, rowCount, planes, bits, nullptr);
      if (!bitmap) return false;
      previous = SelectObject(memoryDc, bitmap);
      // On any failure here the handles made so far stay in the members, and the destructor frees
      // them.
      if (!previous) return false;
    }
    vbm = CreateVbm(rowWidth, rowCount, planes, bits, kGmemMoveable);
    if (!vbm) return false;
    if (device.paletteSize >= 0) (void)SetVbmPaletteFrom(vbm.get(), nullptr, dc);
    const PixelDevice which =
        device.technology == DT_RASDISPLAY ? PixelDevice::Display : PixelDevice::Printer;
    // The channel order has to match what the device's bitmaps hold, as bits pass between the two
    // unchanged.
    SelectVbmChannelOrder(vbm->pixels, GetPixelLayoutCode(which));
    return true;
  }

  // The first row alone, which for an escape is the whole buffer.
  std::span<uint8_t> Bytes() { return {vbm->bits.data(), vbm->bytesPerRow}; }

  // The row from the device at (x, y), through the one-row bitmap.
  void Fetch(HDC from, int32_t x, int32_t y, uint32_t rop) {
    (void)::BitBlt(memoryDc, 0, 0, width, 1, from, x, y, rop);
    (void)GetBitmapBits(bitmap, static_cast<int32_t>(vbm->bytesPerRow), vbm->bits.data());
  }
};

struct Transfer {
  // TransferBitmap guarantees one source and one destination, each either a bitmap or a DC, and
  // never two DCs.
  VbmHeader* source = nullptr;
  VbmHeader* destination = nullptr;
  HDC sourceDc = nullptr;
  HDC destinationDc = nullptr;
  DeviceRecord sourceDevice, destinationDevice;
  // Run moves destinationStart for escape transfers, after the record has been filled from it.
  TransferPoint sourceStart, destinationStart;
  int32_t sourceWidth = 0, sourceHeight = 0, destinationWidth = 0, destinationHeight = 0;
  uint32_t rop = 0;
  uint16_t flags = 0;
  const TransferCallbacks* callbacks = nullptr;
  TransferBlt blt = GdiBlt;
  std::optional<RowEscapePlan> escape;
  std::vector<TransferStep> xs, ys;
  RowBuffer sourceRow, destinationRow;
  ColorCache cache;
  PixelJob job;
  // The mode that steers the rows. job.mode is a copy for the pixels, which may drop the colour
  // conversion bits.
  uint16_t mode = 0;
  std::vector<uint8_t> escapeBuffer;
  std::vector<uint8_t> repeated;  // a finished row shown again

  // The bitmaps whose pixels are read and written.
  VbmHeader* Reading() { return sourceDc ? sourceRow.vbm.get() : source; }
  // For a DC this is the row buffer, which is null until Run has called Make.
  VbmHeader* Writing() { return destinationDc ? destinationRow.vbm.get() : destination; }
  bool Run();
  // The step tables, without source columns outside a source bitmap.
  void Prepare();
  void ChooseMode();
  bool ChoosePaletteOptions(const VbmHeader& from, const VbmHeader& to);
  bool DoRows();
  void PixelRow(const uint8_t* in, uint8_t* out, int32_t inLeft, int32_t outLeft, int32_t row,
                int32_t dy);
  // The band row that destination row `y` is computed in, flushing the band when `y` does not
  // follow it or it is full.
  uint8_t* BandRow(int32_t y);
  bool OutputRow(int32_t y);
  // The last finished row again, at `y`.
  bool RepeatRow(int32_t y);
  bool FlushBand();
};

void Transfer::Prepare() {
  // Each table covers the whole rectangle; clipping to what is visible comes later, in Run.
  xs = BuildStepTable(sourceStart.x, sourceWidth, destinationWidth);
  ys = BuildStepTable(sourceStart.y, sourceHeight, destinationHeight);
  if (escape && escape->deviceScales) {
    // The device scales: every source pixel goes once, in order.
    xs = BuildStepTable(0, source->info.width, source->info.width);
    ys = BuildStepTable(0, source->info.height, source->info.height);
  }
  // Source coordinates outside a source bitmap read nothing.
  if (source) {
    // Source coordinates run in one direction, so entries go from the ends of the table and what
    // stays is one unbroken run.
    std::erase_if(
        xs, [&](const TransferStep& s) { return s.source < 0 || s.source >= source->info.width; });
  }
}

// Returns true when it has settled how palette indices are mapped. On false, ChooseMode takes the
// mode from the two layouts instead.
bool Transfer::ChoosePaletteOptions(const VbmHeader& from, const VbmHeader& to) {
  const auto isPalette = [](const VbmHeader& v) {
    return (v.layout() & (kVbmLayoutPaletteUnset | kVbmLayoutPaletteSet)) != 0;
  };
  if (flags & XFER_MAP_PALETTE) {
    mode |= XM_TO_COLOR;
    job.nearest = true;
    if (isPalette(from) && isPalette(to) && from.paletteCount == to.paletteCount) {
      // The table lives on in the source's palette from entry 256, for later transfers.
      uint32_t* table = Reading()->palette.data() + kVbmTranslationEntry;
      // Without this flag the table is used as an earlier transfer left it, so the first transfer
      // for a pair of palettes has to ask for a rebuild.
      if (flags & XFER_REBUILD_MAPPING) {
        for (size_t i = 0; i < static_cast<size_t>(from.paletteCount); ++i)
          table[i] = FindNearestPaletteIndex(from.palette[i] & kWhite, to.Palette());
      }
      // Once a table exists each pixel is one lookup, and the nearest search per pixel is switched
      // off.
      job.translation = table;
      job.nearest = false;
    }
    return true;
  }
  // A palette bitmap going to a palette device: the caller realizes its colours, then each entry
  // is matched to the system palette as it stands afterwards.
  if (callbacks->realize && source && destinationDc) {
    const uint16_t layout = from.layout();
    if ((destinationDevice.rasterCaps & RC_PALETTE) && destinationDevice.paletteSize <= 256 &&
        layout != kVbmLayoutMono && layout != kVbmLayoutSet4 && !(layout & kVbmLayoutDirect) &&
        from.paletteCount > 0) {
      const auto count = static_cast<size_t>(from.paletteCount);
      // The copy lies beyond the source's own entries, so the bitmap's palette stays as it was.
      uint32_t* copied = source->palette.data() + kVbmTranslationEntry;
      std::copy_n(from.palette.begin(), count, copied);
      std::vector<PALETTEENTRY> system(static_cast<size_t>(destinationDevice.paletteSize));
      // All three conditions must hold. If realizing fails or the system palette cannot be read in
      // full, the function falls through to false and the ordinary mode is used.
      if (callbacks->realize(destinationDc, 1, copied, static_cast<int16_t>(count)) &&
          !system.empty() &&
          GetSystemPaletteEntries(destinationDc, 0, static_cast<int>(system.size()),
                                  system.data()) == static_cast<int>(system.size())) {
        std::vector<uint32_t> colors;
        colors.reserve(system.size());
        for (const PALETTEENTRY& e : system)
          colors.push_back(uint32_t{e.peRed} | uint32_t{e.peGreen} << 8 | uint32_t{e.peBlue} << 16);
        // The copied colours are replaced in place by their system palette indices, which turns
        // the copy into the translation table.
        for (size_t i = 0; i < count; ++i)
          copied[i] = FindNearestPaletteIndex(copied[i] & kWhite, colors);
        mode |= XM_REUSE_ROW | XM_LAST_SHRUNK_ROW;
        job.translation = copied;
        return true;
      }
    }
  }
  return false;
}

// Fixes everything PixelRow needs. It must run after the row buffers are made, since their layout,
// palette and format take part in the choice.
void Transfer::ChooseMode() {
  const VbmHeader& from = *Reading();
  const VbmHeader& to = *Writing();
  job.source = &from.pixels;
  job.destination = &to.pixels;
  job.cache = &cache;
  job.destinationPalette = to.Palette();
  job.colorMap = callbacks->colorMap;
  job.destinationDc = destinationDc;
  // The shift leaves as many grey levels as the destination has entries: 256, 16, or 4 for other
  // counts.
  job.greyShift = to.paletteCount == 256 ? 0 : to.paletteCount == 16 ? 4 : 6;
  GetVbmPrimaryPixels(&to, job.primaries);
  if (!ChoosePaletteOptions(from, to)) {
    mode = TransferModeFor(from.layout(), to.layout());
    // A mono source on a colour DC buffer is coloured here, so the raw conversion is taken out of
    // the mode.
    if (from.layout() == kVbmLayoutMono && to.layout() != kVbmLayoutMono && destinationDc) {
      mode &= static_cast<uint16_t>(~XM_TO_RAW);
      job.dcColors = true;
      const auto raw = [&](COLORREF c) {
        // The colour is snapped first because palette formats turn a colour into a raw pixel by
        // exact match.
        return VbmColorToPixel(to.pixels, VbmSnapColor(to.pixels, c & kWhite));
      };
      job.textRaw = raw(GetTextColor(destinationDc));
      job.backgroundRaw = raw(GetBkColor(destinationDc));
    }
    // With the same palette on both sides the indices already agree, so raw values are copied.
    // Equal counts are tested first because std::equal relies on the second range being long
    // enough.
    if ((from.layout() & kVbmLayoutPaletteSet) && (to.layout() & kVbmLayoutPaletteSet) &&
        from.paletteCount == to.paletteCount &&
        std::equal(from.Palette().begin(), from.Palette().end(), to.Palette().begin()))
      mode = XM_REUSE_ROW | XM_LAST_SHRUNK_ROW;
  }
  if (flags & XFER_TRANSPARENT) {
    // Devices other than raster displays get no transparent skipping. On a mono row a plain copy
    // becomes SRCAND, under which 1 bits leave the destination as it is.
    if (source && destinationDc && destinationDevice.technology != DT_RASDISPLAY) {
      flags &= static_cast<uint16_t>(~XFER_TRANSPARENT);
      if (to.layout() == kVbmLayoutMono && (rop >> 16) == kRopHighSrcCopy) rop = kRopSrcAnd;
    }
  }
  if (flags & XFER_TRANSPARENT) {
    mode |= XM_SKIP_TRANSPARENT;
    // A skipped pixel shows what lay beneath it in that very row, so a finished row cannot be
    // repeated elsewhere.
    mode &= static_cast<uint16_t>(~XM_REUSE_ROW);
    // The row is filled from the device before drawing, so the skipped pixels are blted back
    // unchanged.
    if (destinationDc) mode |= XM_FETCH_DESTINATION;
  }
  if (escape) {
    // Escape rows go straight to the driver, so there is no device row to read back or to skip
    // over.
    mode &= static_cast<uint16_t>(~(XM_CLIP | XM_FETCH_DESTINATION | XM_SKIP_TRANSPARENT));
    mode |= XM_ROW_ESCAPE;
    if (flags & XFER_MAPPED_ROWS) {
      // Mapped rows carry the colour map's answer itself as the pixel value, so the stages that
      // would turn it into something else are removed.
      mode &= static_cast<uint16_t>(~(XM_THRESHOLD_MONO | XM_DITHER_PRIMARIES | XM_TO_RAW));
      mode |= XM_TO_COLOR | XM_COLOR_MAP;
    }
  }
  job.mode = mode;
  job.ditherX = destinationStart.x;
  job.ditherY = destinationStart.y;
  // A palette source converts each of its few raw values once.
  if (from.paletteCount > 0 && !job.dcColors && !job.translation &&
      !(job.mode & (XM_COLOR_MAP | XM_THRESHOLD_MONO | XM_DITHER_PRIMARIES))) {
    // Position plays no part in the modes let through here, so zeroes stand in for it. job.mode
    // has to be set before this loop because ConvertPixel reads it.
    for (uint32_t raw = 0; raw < static_cast<uint32_t>(from.paletteCount); ++raw)
      job.table[raw] = ConvertPixel(job, raw, 0, 0, 0);
    job.useTable = true;
  }
  // Through colours and back to the same routines changes nothing: copy raw values.
  if (!job.dcColors && !job.translation && !job.nearest &&
      (mode & (XM_TO_COLOR | XM_TO_RAW | XM_COLOR_MAP)) == (XM_TO_COLOR | XM_TO_RAW) &&
      ConversionIsIdentity(from.pixels, to.pixels, from.format, to.format))
    job.mode = mode & static_cast<uint16_t>(~(XM_TO_COLOR | XM_TO_RAW));
}

// One destination row's pixels. `inLeft` and `outLeft` are the source and destination x of the
// rows' first pixels.
void Transfer::PixelRow(const uint8_t* in, uint8_t* out, int32_t inLeft, int32_t outLeft,
                        int32_t row, int32_t dy) {
  const VbmPixelHeader& from = *job.source;
  const VbmPixelHeader& to = *job.destination;
  // True when no stage would change the raw value, so it can be stored as it was read.
  const bool plainCopy = !job.dcColors && !job.translation && !job.nearest &&
                         (job.mode & (XM_TO_COLOR | XM_TO_RAW | XM_COLOR_MAP | XM_GREY_LEVEL |
                                      XM_THRESHOLD_MONO | XM_DITHER_PRIMARIES)) == 0;
  const bool skip = (job.mode & XM_SKIP_TRANSPARENT) != 0;
  const int32_t startX = destinationStart.x;
  // A 1:1 raw copy of whole bytes in one plane is a plain copy of the run.
  const VbmHeader& reading = *Reading();
  const VbmHeader& writing = *Writing();
  // Tables step by at most one, so a span of size - 1 on both axes means that each step moves one
  // pixel right. Four steps over sources 10 to 13 and offsets 0 to 3 pass; a mirrored run spans -3
  // and does not.
  if (plainCopy && !skip && reading.format == writing.format && reading.info.planes == 1 &&
      reading.info.bitsPerPixel % 8 == 0 && !xs.empty() &&
      xs.back().source - xs.front().source == static_cast<int32_t>(xs.size()) - 1 &&
      xs.back().offset - xs.front().offset == static_cast<int32_t>(xs.size()) - 1) {
    const size_t bytes = reading.info.bitsPerPixel / 8;
    std::memcpy(out + static_cast<size_t>(startX + xs.front().offset - outLeft) * bytes,
                in + static_cast<size_t>(xs.front().source - inLeft) * bytes, xs.size() * bytes);
    return;
  }
  // The table holds converted values for every raw pixel, including the transparent one, so
  // skipping has to use the loop further down.
  if (job.useTable && !skip) {
    if (reading.format == kVbmEightBit && writing.format == kVbm24)
      return EightBitTo24(xs, job.table, in, inLeft, out, startX - outLeft);
    for (const TransferStep& step : xs) {
      const uint32_t raw = ReadVbmPixelRaw(from, in, static_cast<size_t>(step.source - inLeft));
      WriteVbmPixelRaw(to, out, static_cast<size_t>(startX + step.offset - outLeft),
                       job.table[raw & 0xFF]);
    }
    return;
  }
  for (const TransferStep& step : xs) {
    const uint32_t raw = ReadVbmPixelRaw(from, in, static_cast<size_t>(step.source - inLeft));
    // The test is on the raw source value, before conversion, because transparentRaw is in the
    // source's format.
    if (skip && raw == job.transparentRaw) continue;
    const uint32_t value = plainCopy ? raw : ConvertPixel(job, raw, step.offset, dy, row);
    WriteVbmPixelRaw(to, out, static_cast<size_t>(startX + step.offset - outLeft), value);
  }
}

bool Transfer::FlushBand() {
  RowBuffer& band = destinationRow;
  // DoRows flushes at the end whatever happened, so an empty band is normal.
  if (band.bandRows == 0) return true;
  (void)SetBitmapBits(band.bitmap, static_cast<int32_t>(band.vbm->bytesPerRow * band.bandRows),
                      band.vbm->bits.data());
  // As GDI's BitBlt always was, the blt's answer is not looked at.
  (void)blt(destinationDc, band.left, band.bandTop, band.width, band.bandRows, band.memoryDc, 0, 0,
            rop);
  // The count alone is reset; the bits stay until new rows overwrite them.
  band.bandRows = 0;
  return true;
}

// The row returned is not yet counted. If the caller fills it, OutputRow must follow; if not, the
// next call hands out the same slot again.
uint8_t* Transfer::BandRow(int32_t y) {
  RowBuffer& band = destinationRow;
  if (mode & XM_ROW_ESCAPE) return band.vbm->Row(0);
  // A band covers rows that follow each other downwards. With bandTop 10 and 3 rows held, y = 13
  // joins it, while y = 9 flushes and starts a new band. A transfer running upwards is thus blted
  // row by row.
  if (band.bandRows > 0 && (y != band.bandTop + band.bandRows || band.bandRows == band.rows))
    (void)FlushBand();
  if (band.bandRows == 0) band.bandTop = y;
  return band.vbm->Row(band.bandRows);
}

bool Transfer::OutputRow(int32_t y) {
  if (mode & XM_ROW_ESCAPE) {
    RowEscapeRecord& record = escape->record;
    return SendEscapeRow(destinationDc, record, static_cast<int16_t>(y), destinationRow.Bytes(),
                         escapeBuffer);
  }
  // For a band, output is just counting the row; FlushBand does the drawing.
  ++destinationRow.bandRows;
  return true;
}

bool Transfer::RepeatRow(int32_t y) {
  // The escape buffer still holds the finished row, so it is sent again under a new row number.
  if (mode & XM_ROW_ESCAPE) return OutputRow(y);
  RowBuffer& band = destinationRow;
  // The finished row: the band's last, kept aside when the band is flushed first.
  const int32_t last = band.bandRows > 0 ? band.bandRows - 1 : 0;
  const size_t rowBytes = band.vbm->bytesPerRow;
  const uint8_t* finished = band.vbm->Row(last);
  // The negation of BandRow's flush test: the band stays, so the finished row can be copied
  // straight to the slot after it.
  if (band.bandRows > 0 && y == band.bandTop + band.bandRows && band.bandRows < band.rows) {
    std::memcpy(BandRow(y), finished, rowBytes);
  } else {
    // After a flush BandRow returns row 0, which may be the finished row itself or one that no
    // longer matters; the copy kept aside avoids copying a row onto itself.
    repeated.assign(finished, finished + rowBytes);
    std::memcpy(BandRow(y), repeated.data(), rowBytes);
  }
  return OutputRow(y);
}

bool Transfer::DoRows() {
  const bool progress = callbacks->progress &&
                        callbacks->progress->magic == kTransferProgressMagic &&
                        callbacks->progress->proc;
  const bool shrinkingY = std::abs(destinationHeight) < std::abs(sourceHeight);
  const int32_t sourceLeft = sourceDc ? sourceRow.left : 0;
  // This value is not looked at until previousDone is true.
  int32_t previousSource = INT32_MIN;
  bool previousDone = false;
  for (size_t i = 0; i < ys.size(); ++i) {
    const TransferStep& step = ys[i];
    // A false answer ends the transfer at once, and rows still waiting in the band are not drawn.
    if (progress && step.offset % kProgressRows == 0 &&
        !callbacks->progress->proc(callbacks->progress->data))
      return false;
    const int32_t destinationY = destinationStart.y + step.offset;
    // When shrinking, several source rows share one offset. With this mode bit the last of them
    // alone is converted; without it each is written to the same destination row in turn.
    if ((mode & XM_LAST_SHRUNK_ROW) && shrinkingY && i + 1 < ys.size() &&
        ys[i + 1].offset == step.offset)
      continue;
    // When enlarging, neighbouring steps often name the same source row, and the finished row is
    // then shown again without converting it.
    if (destinationDc && (mode & XM_REUSE_ROW) && previousDone && step.source == previousSource) {
      if (!RepeatRow(destinationY)) return false;
      continue;
    }
    previousDone = false;
    const uint8_t* in = nullptr;
    if (sourceDc) {
      sourceRow.Fetch(sourceDc, sourceLeft, step.source, rop);
      in = sourceRow.vbm->Row(0);
    } else {
      in = source->Row(step.source);
    }
    uint8_t* out = nullptr;
    int32_t outLeft = 0;
    if (destinationDc) {
      // This comes before the fetch below because both use the same bits: a waiting row must be
      // flushed before the device row replaces it.
      out = BandRow(destinationY);
      if (mode & XM_FETCH_DESTINATION)
        destinationRow.Fetch(destinationDc, destinationRow.left, destinationY, kRopSrcCopy);
      outLeft = destinationRow.left;
    } else {
      out = destination->Row(destinationY);
    }
    // A row that either side does not provide is left out, and previousDone stays false so that it
    // is not repeated.
    if (!in || !out) continue;
    // Between two bitmaps the dither pattern follows the destination's own rows; otherwise it
    // counts from the start of the transfer.
    const int32_t ditherRow = source && destination ? destinationY : step.offset;
    PixelRow(in, out, sourceLeft, outLeft, ditherRow, step.offset);
    if (destinationDc) {
      if (!OutputRow(destinationY)) return false;
      previousSource = step.source;
      previousDone = true;
    }
  }
  // The last band is seldom full, so it is sent here.
  return destinationDc ? FlushBand() : true;
}

bool Transfer::Run() {
  Prepare();
  // The clip box: the destination DC's, or the destination rectangle. A mirrored side runs from
  // its start down to just above its exclusive end.
  const auto low = [](int32_t start, int32_t extent) {
    // Start 9 with extent -10 covers 0 to 9, so the low edge is 9 - 10 + 1 = 0.
    return extent < 0 ? start + extent + 1 : start;
  };
  const int32_t dl = low(destinationStart.x, destinationWidth);
  const int32_t dt = low(destinationStart.y, destinationHeight);
  LongRect clip{dl, dt, dl + std::abs(destinationWidth), dt + std::abs(destinationHeight)};
  RECT box{};
  // The tables hold nothing outside the destination rectangle, so a larger clip box does no harm.
  // If GDI reports an error, the rectangle itself is kept.
  if (destinationDc && GetClipBox(destinationDc, &box) != ERROR)
    clip = {box.left, box.top, box.right, box.bottom};
  if (destination) {
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, destination->info.width);
    clip.bottom = std::min(clip.bottom, destination->info.height);
  }
  // Escape transfers are not clipped here; their record describes the whole rectangle to the
  // driver.
  if (!escape) {
    ClipStepTable(xs, destinationStart.x, clip.left, clip.right);
    ClipStepTable(ys, destinationStart.y, clip.top, clip.bottom);
  }
  // Nothing is visible, or nothing of the source lies in its bitmap.
  if (xs.empty() || ys.empty()) return true;
  // Searched by offset, since a mirrored table starts at its highest offset.
  const auto [lowX, highX] = std::minmax_element(
      xs.begin(), xs.end(),
      [](const TransferStep& a, const TransferStep& b) { return a.offset < b.offset; });
  const int32_t lowY =
      std::min_element(ys.begin(), ys.end(), [](const TransferStep& a, const TransferStep& b) {
        return a.offset < b.offset;
      })->offset;
  const int32_t rowLeft = destinationStart.x + lowX->offset;
  // Offsets 3 to 9 make a row of 7 pixels, so the buffer holds what is visible and no more.
  const int32_t rowWidth = highX->offset - lowX->offset + 1;
  if (sourceDc) {
    // A mirrored source from 9 with width -10 gives 0; for a positive width the start is always
    // the smaller.
    const int32_t left = std::min(sourceStart.x, sourceStart.x + sourceWidth + 1);
    if (!sourceRow.Make(sourceDc, sourceDevice, left, std::abs(sourceWidth), 1, sourceDevice.planes,
                        sourceDevice.bitsPixel, true))
      return false;
    sourceRow.left = left;
  }
  if (destinationDc) {
    // A mono source can travel as a 1-bit bitmap, which GDI colours with the DC's text and
    // background colours during the blt. Skipping pixels needs the device's own format instead.
    const bool monoRow = source->layout() == kVbmLayoutMono && !(flags & XFER_TRANSPARENT);
    const uint8_t planes = escape ? escape->planes : monoRow ? 1 : destinationDevice.planes;
    const uint8_t bits = escape ? escape->bitsPerPixel : monoRow ? 1 : destinationDevice.bitsPixel;
    // Escape rows count from 0; destinationStart is moved to match further down.
    const int32_t left = escape ? 0 : rowLeft;
    // Columns whose source lies outside the source bitmap are left out of every row, escape rows
    // too, rather than sent with whatever the row held before.
    const int32_t width = rowWidth;
    const int32_t rowWidthMade = escape && escape->deviceScales ? source->info.width : width;
    // Transparent rows are read back from the device one at a time; escape rows go singly.
    const uint64_t rowBytes = (uint64_t{bits} * uint64_t(rowWidthMade) + 15) / 16 * 2 * planes;
    // At least one row, however wide, and no more rows than there are steps.
    const int32_t bandRows =
        escape || (flags & XFER_TRANSPARENT)
            ? 1
            : int32_t(std::clamp<uint64_t>(kBandBytes / std::max<uint64_t>(rowBytes, 1), 1,
                                           std::max<size_t>(ys.size(), 1)));
    if (!destinationRow.Make(destinationDc, destinationDevice, left, rowWidthMade, bandRows, planes,
                             bits, !escape))
      return false;
  }
  ChooseMode();
  if (source && destinationDc) {
    const VbmHeader& from = *source;
    // Transparent means the destination DC's background colour, snapped to the nearest colour the
    // source can hold.
    job.transparentRaw =
        VbmColorToPixel(from.pixels, VbmSnapColor(from.pixels, GetBkColor(destinationDc) & kWhite));
  }
  if (escape) {
    // Filled after Make, because the row width and byte count come from the finished buffer.
    RowEscapeRecord& r = escape->record;
    r.sourceX = static_cast<int16_t>(sourceStart.x);
    r.sourceY = static_cast<int16_t>(sourceStart.y);
    r.sourceWidth = static_cast<int16_t>(sourceWidth);
    r.sourceHeight = static_cast<int16_t>(sourceHeight);
    r.destinationX = static_cast<int16_t>(destinationStart.x);
    r.destinationY = static_cast<int16_t>(destinationStart.y);
    r.destinationWidth = static_cast<int16_t>(destinationWidth);
    r.destinationHeight = static_cast<int16_t>(destinationHeight);
    if (!escape->deviceScales) {
      // The transfer mirrors: its rows run left to right from the top row, whatever the signs.
      r.destinationX = static_cast<int16_t>(destinationStart.x + lowX->offset);
      r.destinationY = static_cast<int16_t>(destinationStart.y + lowY);
      r.destinationWidth = static_cast<int16_t>(rowWidth);
      r.destinationHeight = static_cast<int16_t>(std::abs(destinationHeight));
    }
    r.rowCount = static_cast<int16_t>(ys.size());
    r.rowWidth = static_cast<int16_t>(destinationRow.width);
    r.rowBytes = static_cast<int16_t>(destinationRow.vbm->bytesPerRow);
    // Offsets of a mirrored destination run below 0; the row and its number count from the
    // destination's left edge and top row.
    destinationStart = {-lowX->offset, -lowY};
  }
  return DoRows();
}

}  // namespace

bool GetDeviceRecord(HDC dc, DeviceRecord& record) {
  if (!dc) return false;
  record = {};
  record.dc = dc;
  record.technology = GetDeviceCaps(dc, TECHNOLOGY);
  // Display capabilities are read from the screen DC, falling back to the given DC if none can be
  // had.
  HDC caps = dc;
  HDC screen = nullptr;
  if (record.technology == DT_RASDISPLAY) {
    screen = GetDC(nullptr);
    if (screen) caps = screen;
  }
  record.driverVersion = GetDeviceCaps(caps, DRIVERVERSION);
  record.rasterCaps = GetDeviceCaps(caps, RASTERCAPS);
  record.bitsPixel = static_cast<uint8_t>(GetDeviceCaps(caps, BITSPIXEL));
  record.planes = static_cast<uint8_t>(GetDeviceCaps(caps, PLANES));
  // Planes in the high byte, bits in the low one: one plane of 24 bits is 0x118, the same coding
  // as the strip formats.
  record.format = static_cast<uint16_t>(record.planes << 8 | record.bitsPixel);
  record.paletteSize = GetDevicePaletteSize(caps);
  const auto supports = [&](int16_t escape) {
    return Escape(caps, QUERYESCSUPPORT, sizeof escape, &escape, nullptr) > 0;
  };
  if (supports(kRowEscape)) record.flags |= kDeviceRowEscape;
  if (supports(EXT_DEVICE_CAPS)) {
    const int16_t index = 11;
    // If the query is not supported or fails, both words stay 0, which PlanRowEscape reads as no
    // capabilities reported.
    uint16_t words[2] = {0, 0};
    if (Escape(caps, EXT_DEVICE_CAPS, sizeof index, &index, words) > 0) {
      record.capabilities[0] = words[0];
      record.capabilities[1] = words[1];
    }
  }
  if (screen) ReleaseDC(nullptr, screen);
  return true;
}

// Leaves the DC in MM_TEXT with both origins at 0, so that transfer coordinates are device pixels.
// With a null DC neither this nor the restore does anything.
void SaveDcMapping(HDC dc, DcMapping& mapping) {
  if (!dc) return;
  mapping.mapMode = GetMapMode(dc);
  GetViewportOrgEx(dc, &mapping.viewportOrigin);
  GetViewportExtEx(dc, &mapping.viewportExtent);
  GetWindowOrgEx(dc, &mapping.windowOrigin);
  GetWindowExtEx(dc, &mapping.windowExtent);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

void RestoreDcMapping(HDC dc, const DcMapping& mapping) {
  if (!dc) return;
  // The mode comes first because GDI ignores extents set in a fixed mode such as MM_TEXT. The
  // window extent precedes the viewport extent, as the isotropic mode requires.
  SetMapMode(dc, mapping.mapMode);
  SetWindowOrgEx(dc, mapping.windowOrigin.x, mapping.windowOrigin.y, nullptr);
  SetWindowExtEx(dc, mapping.windowExtent.cx, mapping.windowExtent.cy, nullptr);
  SetViewportOrgEx(dc, mapping.viewportOrigin.x, mapping.viewportOrigin.y, nullptr);
  SetViewportExtEx(dc, mapping.viewportExtent.cx, mapping.viewportExtent.cy, nullptr);
}

bool TransferBitmap(VbmHeader* source, VbmHeader* destination, HDC sourceDc, HDC destinationDc,
                    TransferPoint sourceEnd, TransferPoint sourceStart,
                    TransferPoint destinationEnd, TransferPoint destinationStart, uint32_t rop,
                    uint16_t flags, const TransferCallbacks& callbacks) {
  // Refuses a side with both a bitmap and a DC or with neither, and a transfer from DC to DC. A DC
  // destination therefore always has a bitmap source, which is dereferenced below.
  if (!source == !sourceDc || !destination == !destinationDc || (sourceDc && destinationDc))
    return false;
  Transfer t;
  t.source = source;
  t.destination = destination;
  t.sourceDc = sourceDc;
  t.destinationDc = destinationDc;
  t.rop = rop;
  t.flags = flags;
  t.callbacks = &callbacks;
  if ((flags & XFER_CALLER_BLT) && callbacks.blt) t.blt = callbacks.blt;
  if (sourceDc && !GetDeviceRecord(sourceDc, t.sourceDevice)) return false;
  if (destinationDc && !GetDeviceRecord(destinationDc, t.destinationDevice)) return false;
  // A caller who supplies the blt flag keeps the ordinary path, even on a printer that offers the
  // escape.
  if (destinationDc && !(flags & XFER_CALLER_BLT) &&
      !PlanRowEscape(t.destinationDevice, *source, flags, rop, t.escape))
    return false;
  t.sourceStart = sourceStart;
  t.destinationStart = destinationStart;
  // The ends are exclusive. The differences are taken in 64 bits because two 32-bit coordinates
  // can lie further apart than 32 bits hold.
  const int64_t sw = int64_t{sourceEnd.x} - sourceStart.x,
                sh = int64_t{sourceEnd.y} - sourceStart.y;
  const int64_t dw = int64_t{destinationEnd.x} - destinationStart.x;
  const int64_t dh = int64_t{destinationEnd.y} - destinationStart.y;
  const auto tooLarge = [](int64_t a, int64_t b) {
    const int64_t n = std::max(a, b);
    // A mirror has one negative extent, such as 10 onto -10. Two negative extents on one axis make
    // n negative and are refused.
    return n < 0 || n >= kMaxTransferExtent || std::min(a, b) <= -kMaxTransferExtent;
  };
  if (tooLarge(sw, dw) || tooLarge(sh, dh)) return false;
  // An empty rectangle counts as success with nothing drawn.
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return true;
  t.sourceWidth = static_cast<int32_t>(sw);
  t.sourceHeight = static_cast<int32_t>(sh);
  t.destinationWidth = static_cast<int32_t>(dw);
  t.destinationHeight = static_cast<int32_t>(dh);
  DcMapping mapping;
  SaveDcMapping(destinationDc, mapping);
  // The guard puts the mapping back on every way out of Run, including a cancelled or failed
  // transfer.
  const ScopeExit restore([&] { RestoreDcMapping(destinationDc, mapping); });
  return t.Run();
}

}  // namespace crv
