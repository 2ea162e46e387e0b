/*
 * Answers what strip bitmaps need to know about devices: palettes, the channel order of display
 * pixels, and the pixels of a GDI bitmap. The first strip bitmap created triggers the probe, which
 * takes what the profile gives and otherwise draws three pixels on the screen and reads them back.
 * The results stay in one static record that later calls read.
 */
#include "image/strip/vbm_device.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/profile.h"
#include "crvrendr/gdi.h"
#include "crvrendr/window.h"
#include "image/strip/transfer.h"

namespace crv {
namespace {

constexpr char kVbmSection[] = "crvvbm";
constexpr int kPrinterLayoutDefault = 1057;  // 0x421: red, green, blue
constexpr int kMinPaletteDriver = 0x300;
constexpr uint32_t kProbeColors[3] = {0x0000FF, 0x00FF00, 0xFF0000};

// The screen's DC for the length of a scope.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Sets the first three screen pixels to red, green and blue for the length of a scope.
class ProbePixels {
 public:
  explicit ProbePixels(HDC dc) : dc_(dc) {
    for (int x = 0; x < 3; ++x) {
      // Saving must come before drawing, or the destructor would put back the probe colours.
      saved_[x] = GetPixel(dc_, x, 0);
      SetPixel(dc_, x, 0, kProbeColors[x]);
    }
  }
  ~ProbePixels() {
    for (int x = 0; x < 3; ++x) SetPixel(dc_, x, 0, saved_[x]);
  }
  ProbePixels(const ProbePixels&) = delete;
  ProbePixels& operator=(const ProbePixels&) = delete;

 private:
  HDC dc_;
  COLORREF saved_[3]{};
};

bool Probe15Bit(HDC screen) {
  if (GetDeviceCaps(screen, BITSPIXEL) != 16) return false;
  COLORREF back[3]{};
  {
    const ProbePixels pixels(screen);
    for (int x = 0; x < 3; ++x) back[x] = GetPixel(screen, x, 0);
  }
  return std::all_of(std::begin(back), std::end(back), [](COLORREF c) {
    // A channel of five bits reads back with its low three bits clear: 0xF8 & 7 is 0, while a
    // six-bit green read as 0xFC leaves 4 and fails the test.
    return (c & 7) == 0 && (c >> 8 & 7) == 0 && (c >> 16 & 7) == 0;
  });
}

int ShiftOf(int32_t value) {
  if ((value & 0xFF) != 0) return 0;
  return (value >> 8 & 0xFF) == 0 ? 8 : 4;
}

int32_t ProbeLayout(HDC screen) {
  const auto planes = static_cast<uint8_t>(GetDeviceCaps(screen, PLANES));
  const auto bits = static_cast<uint8_t>(GetDeviceCaps(screen, BITSPIXEL));
  HVBM vbm = CreateVbm(3, 1, planes, bits, kGmemMoveable);
  if (!vbm) return 0x421;
  (void)SetVbmPaletteFrom(vbm.get(), nullptr, screen);
  {
    const ProbePixels pixels(screen);
    (void)TransferBitmap(nullptr, vbm.get(), screen, nullptr, {3, 1}, {0, 0}, {3, 1}, {0, 0},
                         kRopSrcCopy, 0);
  }
  int32_t code = 0;
  // Bit p stands for channel p and lands in the nibble of the byte that carried it. Red read back
  // as 0x0000FF gives 1, green as 0x00FF00 gives 0x20 and blue as 0xFF0000 gives 0x400, together
  // 0x421; with red and blue exchanged the code is 0x124.
  for (int p = 0; p < 3; ++p) code |= (1 << p) << ShiftOf(GetVbmPixel(vbm.get(), p, 0));
  return code;
}

}  // namespace

DisplayPixelFormat& DisplayPixels() {
  static DisplayPixelFormat format;
  return format;
}

void ProbeDisplayPixelFormat() {
  DisplayPixelFormat& display = DisplayPixels();
  display.printerLayoutCode =
      ProfileInt(kSystemProfile, kVbmSection, "PrinterPColor", kPrinterLayoutDefault);
  // -1 stands for a key that is absent; with both keys given the screen is not touched.
  display.layoutCode = ProfileInt(kSystemProfile, kVbmSection, "DisplayPColor", -1);
  display.is15Bit = ProfileInt(kSystemProfile, kVbmSection, "Is15BitDevice", -1);
  if (display.layoutCode != -1 && display.is15Bit != -1) return;
  const ScreenDc screen;
  if (!screen.get()) {
    display.layoutCode = 0x421;
    display.is15Bit = 0;
    return;
  }
  if (display.is15Bit == -1) display.is15Bit = Probe15Bit(screen.get()) ? 1 : 0;
  if (display.layoutCode == -1) display.layoutCode = ProbeLayout(screen.get());
}

void ProbeDisplayPixelFormatOnce() {
  DisplayPixelFormat& display = DisplayPixels();
  if (display.probed) return;
  // Set before probing: ProbeLayout creates a strip bitmap, whose creation comes back here and
  // would otherwise recurse without end.
  display.probed = true;
  ProbeDisplayPixelFormat();
}

// Both codes come from WIN.INI as the probe read it: a strip bitmap drawn reads no file. The
// display's code is DisplayPColor when that is set, as the probe takes it first.
uint16_t GetPixelLayoutCode(PixelDevice device) {
  ProbeDisplayPixelFormatOnce();
  const DisplayPixelFormat& formats = DisplayPixels();
  return static_cast<uint16_t>(device == PixelDevice::Display ? formats.layoutCode
                                                              : formats.printerLayoutCode);
}

bool IsPaletteDevice(HDC dc) {
  return dc && GetDeviceCaps(dc, DRIVERVERSION) >= kMinPaletteDriver &&
         (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
}

int GetDevicePaletteSize(HDC dc) {
  if (!dc) return 0;
  return IsPaletteDevice(dc) ? GetDeviceCaps(dc, SIZEPALETTE) : GetDeviceCaps(dc, NUMCOLORS);
}

uint32_t GetDevicePaletteEntry(int index, HDC dc) {
  if (!dc) return 0;
  uint32_t color = 0;
  if (IsPaletteDevice(dc)) {
    PALETTEENTRY entry{};
    if (GetSystemPaletteEntries(dc, index, 1, &entry) != 1 || entry.peFlags != 0) return 0;
    color = uint32_t{entry.peRed} | uint32_t{entry.peGreen} << 8 | uint32_t{entry.peBlue} << 16;
  } else {
    const int16_t asked = static_cast<int16_t>(index);
    if (Escape(dc, GETCOLORTABLE, sizeof asked, &asked, &color) <= 0) return 0;
  }
  return color & 0xFFFFFF;
}

bool SetVbmPaletteFrom(VbmHeader* destination, const VbmHeader* source, HDC dc) {
  if (!destination) return false;
  std::optional<ScreenDc> screen;
  if (dc && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) {
    // A memory DC of a display also reports this technology; the screen's own DC replaces it. The
    // optional keeps that DC alive until the loop below has read its entries.
    screen.emplace();
    if (screen->get()) dc = screen->get();
  }
  int n = 0;
  if (source && !dc)
    n = source->paletteCount;
  else if (dc && !source)
    n = GetDevicePaletteSize(dc);
  const int e = destination->paletteCount;
  if (destination->layout() & (kVbmLayoutMono | kVbmLayoutDirect)) return true;
  // A smaller source still fills the first entries: 16 colours into a 256-entry palette are copied
  // and marked as set, but the result is false because the counts differ. NUMCOLORS can be -1,
  // which the n > 0 test excludes.
  if (n > 0 && e > 0 && e >= n) {
    for (int i = 0; i < n; ++i)
      destination->palette[static_cast<size_t>(i)] =
          source ? source->palette[static_cast<size_t>(i)] : GetDevicePaletteEntry(i, dc);
    MarkVbmPaletteSet(*destination);
  }
  return e == n;
}

HVBM VbmFromHBITMAP(HBITMAP bitmap, uint16_t allocFlags, VbmInfo* info) {
  if (!bitmap) return nullptr;
  const HDC memory = CreateCompatibleDC(nullptr);
  if (!memory) return nullptr;
  BITMAP record{};
  // The zeroed record makes a failed GetObject end as a 0 x 0 request, for which CreateVbm returns
  // null.
  GetObject(bitmap, sizeof record, &record);
  HVBM vbm =
      CreateVbm(record.bmWidth, record.bmHeight, record.bmPlanes, record.bmBitsPixel, allocFlags);
  if (vbm) {
    (void)SetVbmPaletteFrom(vbm.get(), nullptr, memory);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    const TransferPoint end{record.bmWidth, record.bmHeight};
    (void)TransferBitmap(nullptr, vbm.get(), memory, nullptr, end, {0, 0}, end, {0, 0}, kRopSrcCopy,
                         0);
    // Takes the caller's bitmap out of the DC before the DC is deleted, so the caller can select
    // it elsewhere.
    if (previous) SelectObject(memory, previous);
    if (info) *info = vbm->info;
  }
  DeleteDC(memory);
  return vbm;
}

}  // namespace crv
