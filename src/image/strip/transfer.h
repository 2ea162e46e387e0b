// The bitmap transfer engine: copies a rectangle of pixels from a strip bitmap or a device
// context to a strip bitmap or a device context, stretching it by nearest-neighbour steps and
// converting the pixel format on the way (colours, thresholds to monochrome, Bayer dither to
// the primaries, grey levels, nearest palette entries). Rows reach a device context one at a
// time through a one-row bitmap, or through the printer row escape when the driver takes it.
#pragma once

#include <cstdint>

#include "crvrendr/gdi.h"
#include "image/strip/vbm.h"

namespace crv {

// Caller flags.
enum TransferFlag : uint16_t {
  XFER_MAPPED_ROWS = 0x0002,      // row escape: 8-bit rows of the colour-mapping callback
  XFER_CALLER_BLT = 0x0004,       // the caller's blt function does the row blt
  XFER_TRANSPARENT = 0x0008,      // skip pixels of the destination DC's background colour
  XFER_MAP_PALETTE = 0x0010,      // nearest destination palette index
  XFER_REBUILD_MAPPING = 0x0020,  // with XFER_MAP_PALETTE: rebuild the stored translation
};

inline constexpr uint16_t kTransferProgressMagic = 0x1111;

// Polled every 32 destination rows; false cancels. A record of another magic is ignored.
struct TransferProgress {
  uint16_t magic = kTransferProgressMagic;
  uint16_t reserved = 0;
  void* data = nullptr;
  bool (*proc)(void* data) = nullptr;
};

using TransferColorMap = uint32_t (*)(HDC destination, uint32_t color);
using TransferBlt = bool (*)(HDC destination, int x, int y, int width, int height, HDC source,
                             int sourceX, int sourceY, uint32_t rop);
// True when it has realized the `count` source palette entries on the DC.
using TransferRealize = bool (*)(HDC destination, int16_t flag, const uint32_t* entries,
                                 int16_t count);

struct TransferCallbacks {
  TransferColorMap colorMap = nullptr;
  TransferBlt blt = nullptr;
  TransferRealize realize = nullptr;
  const TransferProgress* progress = nullptr;
};

struct TransferPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// A transfer extent must stay below this.
inline constexpr int32_t kMaxTransferExtent = 16383;
inline constexpr uint32_t kRopSrcCopy = 0x00CC0020;

// One of `source` and `sourceDc` and one of `destination` and `destinationDc`; DC to DC is
// refused. The ends are exclusive. False on failure or cancellation; rows that cannot be
// reached are skipped. Pixels outside either bitmap are skipped.
[[nodiscard]] bool TransferBitmap(VbmHeader* source, VbmHeader* destination, HDC sourceDc,
                                  HDC destinationDc, TransferPoint sourceEnd,
                                  TransferPoint sourceStart, TransferPoint destinationEnd,
                                  TransferPoint destinationStart, uint32_t rop, uint16_t flags,
                                  const TransferCallbacks& callbacks = {});

// What the engine knows of a DC taking part.
struct DeviceRecord {
  HDC dc = nullptr;
  int driverVersion = 0;
  int technology = 0;
  int rasterCaps = 0;
  uint8_t bitsPixel = 0;
  uint8_t planes = 0;
  uint16_t format = 0;  // planes << 8 | bits per pixel
  int paletteSize = 0;
  uint16_t flags = 0;  // kDeviceRowEscape
  uint16_t capabilities[2] = {0, 0};
};
inline constexpr uint16_t kDeviceRowEscape = 0x8000;
inline constexpr int kRowEscape = 4115;

[[nodiscard]] bool GetDeviceRecord(HDC dc, DeviceRecord& record);

// The mapping of a DC, saved while a transfer works in device pixels.
struct DcMapping {
  int mapMode = 0;
  POINT viewportOrigin{};
  SIZE viewportExtent{};
  POINT windowOrigin{};
  SIZE windowExtent{};
};
// Saves the mapping and sets MM_TEXT with both origins at 0.
void SaveDcMapping(HDC dc, DcMapping& mapping);
void RestoreDcMapping(HDC dc, const DcMapping& mapping);

}  // namespace crv
