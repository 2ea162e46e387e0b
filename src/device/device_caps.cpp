// The probe of a device context's capabilities, and the tests that decide whether a printer gets
// the PostScript device.

#include "device/device_caps.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "base/ascii_text.h"
#include "base/engine_settings.h"
#include "crvrendr/gdi.h"

namespace crv {
namespace {

// EXT_DEVICE_CAPS index and bits of the printer's path support.
constexpr int16_t kPathCaps = 3;
// `OutputCaps` asks for both bits together: an answer of 0x12 counts as path support, 0x02 or 0x10
// alone does not.
constexpr uint32_t kAlternatePaths = 0x02;
constexpr uint32_t kInclusivePaths = 0x10;
// The escapes the PostScript device needs, in the order they are asked.
constexpr int kPostScriptEscapes[] = {GETFACENAME, POSTSCRIPT_IGNORE, POSTSCRIPT_DATA};
// The size of a GETTECHNOLOGY answer.
constexpr size_t kTechnologySize = 80;
// Pixel sizes a metafile record cannot hold, and the page it falls back to then.
constexpr double kMetafileSizeLimit = 32767;
// An 8 by 6 inch page in whole millimetres (203.2 and 152.4 cut down); it must agree with the 8
// and 6 that `QueryMetafileCaps` multiplies by the resolution.
constexpr int16_t kFallbackWidthMm = 203;
constexpr int16_t kFallbackHeightMm = 152;

// False both when the driver lacks the escape and when the call fails, so a driver that cannot
// name its technology counts as neither PostScript nor WPS.
bool TechnologyIs(HDC dc, std::string_view name) {
  if (!QueryEscape(dc, GETTECHNOLOGY)) return false;
  char answer[kTechnologySize] = {};
  if (Escape(dc, GETTECHNOLOGY, 0, nullptr, answer) <= 0) return false;
  answer[kTechnologySize - 1] = '\0';
  return EqualNoCase(answer, name);
}

// A pair of 16-bit answers, sign-extended; zero when the escape is missing or fails.
void ReadPointEscape(HDC dc, int escape, int32_t& x, int32_t& y) {
  // An early return leaves x and y as the caller had them, so the zero for a missing escape comes
  // from the reset at the top of `QueryDeviceCaps`.
  if (!QueryEscape(dc, escape)) return;
  POINT answer{};
  if (Escape(dc, escape, 0, nullptr, &answer) > 0) {
    x = answer.x;
    y = answer.y;
  }
}

// Keeps the screen's size in inches and re-expresses it at the metafile resolution: 1024 pixels at
// 96 per inch with a resolution of 1200 become 1024 * 1200 / 96 = 12800. Fields not set here, such
// as `shapeCaps` and `colors`, stay 0 from the caller's reset.
void QueryMetafileCaps(DeviceCaps& caps, HDC screenMemoryDc) {
  const int32_t resolution = Settings().metafileResolution;
  HDC screen = screenMemoryDc ? screenMemoryDc : CreateCompatibleDC(nullptr);
  const auto scaled = [&](int pixels, int perInch) {
    // Computed in double so that the range test below sees the true size before it is narrowed to
    // 16 bits. A screen that reports no pixels per inch gives 0, which passes that test.
    return perInch ? std::trunc(double(pixels) * resolution / perInch) : 0.0;
  };
  const double width = scaled(GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, LOGPIXELSX));
  const double height = scaled(GetDeviceCaps(screen, VERTRES), GetDeviceCaps(screen, LOGPIXELSY));
  // One side out of range replaces both, millimetres and pixels alike, so that the four values
  // keep describing the same page.
  if (width >= kMetafileSizeLimit || height >= kMetafileSizeLimit || width < 0 || height < 0) {
    caps.widthMm = kFallbackWidthMm;
    caps.heightMm = kFallbackHeightMm;
    caps.widthPixels = int16_t(8 * resolution);
    caps.heightPixels = int16_t(6 * resolution);
  } else {
    caps.widthMm = int16_t(GetDeviceCaps(screen, HORZSIZE));
    caps.heightMm = int16_t(GetDeviceCaps(screen, VERTSIZE));
    caps.widthPixels = int16_t(width);
    caps.heightPixels = int16_t(height);
  }
  // Only the context created here is deleted; one passed in still belongs to the caller.
  if (!screenMemoryDc) DeleteDC(screen);
  caps.pixelsPerInchX = caps.pixelsPerInchY = int16_t(resolution);
  caps.bitsPerPixel = caps.planes = caps.aspectX = caps.aspectY = 1;
  caps.outputCaps = DCAPS_VECTOR | DCAPS_BITBLT;
  caps.textCaps = DCAPS_DEVICEMETRICS | DCAPS_TRUETYPETEXT | DCAPS_ATMTEXT | DCAPS_OTHERTEXT;
}

uint8_t ShapeCaps(HDC dc, DeviceKind kind) {
  // A display gets these five shapes without being asked; other kinds must report each one through
  // their capability bits.
  if (kind == DT_RASDISPLAY)
    return DCAPS_CHORD | DCAPS_ELLIPSE | DCAPS_POLYLINE | DCAPS_RECTANGLE | DCAPS_ROUNDRECT;
  const int curves = GetDeviceCaps(dc, CURVECAPS);
  uint8_t shapes = 0;
  if (curves & CC_CHORD) shapes |= DCAPS_CHORD;
  if (curves & CC_ELLIPSES) shapes |= DCAPS_ELLIPSE;
  if (curves & CC_ROUNDRECT) shapes |= DCAPS_ROUNDRECT;
  if (GetDeviceCaps(dc, LINECAPS) & LC_POLYLINE) shapes |= DCAPS_POLYLINE;
  if (GetDeviceCaps(dc, POLYGONALCAPS) & PC_RECTANGLE) shapes |= DCAPS_RECTANGLE;
  return shapes;
}

uint8_t OutputCaps(HDC dc) {
  uint8_t output = DCAPS_RASTER;
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT) output |= DCAPS_BITBLT;
  // Line joins count only when cap, join and miter limit can all be set; a driver with two of the
  // three gets no flag.
  if (QueryEscape(dc, SETLINECAP) && QueryEscape(dc, SETLINEJOIN) && QueryEscape(dc, SETMITERLIMIT))
    output |= DCAPS_LINEJOINS;
  if (QueryEscape(dc, EXT_DEVICE_CAPS)) {
    const uint32_t paths = QueryExtDeviceCaps(dc, kPathCaps);
    if ((paths & kAlternatePaths) && (paths & kInclusivePaths)) {
      output |= DCAPS_PATHS;
      // Nested on purpose: `DCAPS_CLIPPATH` never appears without `DCAPS_PATHS`.
      if (QueryEscape(dc, CLIP_TO_PATH)) output |= DCAPS_CLIPPATH;
    }
  }
  return output;
}

}  // namespace

bool QueryEscape(HDC dc, int escape) {
  // QUERYESCSUPPORT reads the escape number through a pointer as a 16-bit value, hence the
  // narrowed copy and its size.
  const int16_t asked = int16_t(escape);
  return Escape(dc, QUERYESCSUPPORT, sizeof asked, &asked, nullptr) > 0;
}

uint32_t QueryExtDeviceCaps(HDC dc, int16_t index) {
  uint32_t answer = 0;
  return Escape(dc, EXT_DEVICE_CAPS, sizeof index, &index, &answer) > 0 ? answer : 0;
}

bool IsPostScriptDriver(HDC dc) { return TechnologyIs(dc, "PostScript"); }
bool IsWpsDriver(HDC dc) { return TechnologyIs(dc, "WPS"); }

bool IsExcludedDriver(const char* driver) {
  if (!driver) return false;
  // Empty names in the list are skipped, so they cannot match an empty driver name. A null driver
  // is never excluded.
  for (const std::string& name : Settings().psExcludeDrivers)
    if (!name.empty() && EqualNoCase(name, driver)) return true;
  return false;
}

bool IsPostScriptEligible(HDC dc, const char* driver) {
  if (!IsPostScriptDriver(dc)) return false;
  for (const int escape : kPostScriptEscapes)
    if (!QueryEscape(dc, escape)) return false;
  return !IsExcludedDriver(driver);
}

int16_t QueryDeviceCaps(HDC dc, DeviceKind kind, DeviceCaps& caps, HDC screenMemoryDc) {
  // Clears every field but `kind` first; the steps below that set values only on success, or add
  // flags with |=, rely on this.
  caps = DeviceCaps{.kind = kind};
  if (kind == DT_METAFILE) {
    QueryMetafileCaps(caps, screenMemoryDc);
    return 1;
  }
  const auto read = [&](int index) { return int16_t(GetDeviceCaps(dc, index)); };
  caps.widthMm = read(HORZSIZE);
  caps.heightMm = read(VERTSIZE);
  caps.widthPixels = read(HORZRES);
  caps.heightPixels = read(VERTRES);
  caps.pixelsPerInchX = read(LOGPIXELSX);
  caps.pixelsPerInchY = read(LOGPIXELSY);
  caps.bitsPerPixel = read(BITSPIXEL);
  caps.planes = read(PLANES);
  caps.colors = read(NUMCOLORS);
  caps.aspectX = read(ASPECTX);
  caps.aspectY = read(ASPECTY);
  caps.paletteSize = read(SIZEPALETTE);
  caps.reservedPalette = read(NUMRESERVED);
  caps.colorResolution = read(COLORRES);
  caps.postScript = IsPostScriptDriver(dc) ? 1 : 0;
  ReadPointEscape(dc, GETPHYSPAGESIZE, caps.physicalPageWidth, caps.physicalPageHeight);
  ReadPointEscape(dc, GETPRINTINGOFFSET, caps.printingOffsetX, caps.printingOffsetY);
  caps.shapeCaps = ShapeCaps(dc, kind);
  caps.outputCaps = OutputCaps(dc);
  // Must follow the `ShapeCaps` assignment, which would overwrite the flag.
  if (QueryEscape(dc, SET_POLY_MODE)) caps.shapeCaps |= DCAPS_POLYBEZIER;
  caps.textCaps = DCAPS_DEVICEMETRICS | DCAPS_TRUETYPETEXT | DCAPS_ATMTEXT | DCAPS_OTHERTEXT;
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) caps.textCaps |= DCAPS_PALETTE;
  if (read(NUMFONTS) != 0) caps.textCaps |= DCAPS_DEVICEFONTS;
  // Removals come after the flags are set: 0x1E loses 0x08 here and becomes 0x16, while a plotter
  // loses 0x0C and keeps 0x12.
  if (IsWpsDriver(dc)) caps.textCaps &= uint8_t(~DCAPS_ATMTEXT);
  // The plotter rule and the result use the value read from the device, whereas `caps.kind` and
  // `ShapeCaps` use the one the caller passed.
  const int16_t technology = read(TECHNOLOGY);
  if (technology == DT_PLOTTER) caps.textCaps &= uint8_t(~(DCAPS_TRUETYPETEXT | DCAPS_ATMTEXT));
  return technology;
}

}  // namespace crv
