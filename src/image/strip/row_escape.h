// The printer row escape (4115): a driver that reports it takes a transfer's rows one at a time
// and may scale them itself. The 64-byte record describes the transfer; its row address field
// cannot hold an address on this system, so it is 0 and the row's bytes follow the record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crvrendr/gdi.h"
#include "image/strip/transfer.h"

namespace crv {

inline constexpr size_t kRowEscapeRecordBytes = 64;

struct RowEscapeRecord {
  int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  int16_t destinationX = 0, destinationY = 0, destinationWidth = 0, destinationHeight = 0;
  int16_t stretchMode = 0;
  int16_t backgroundMode = 0;
  uint32_t textColor = 0;
  uint32_t backgroundColor = 0;
  uint32_t rop = 0;
  int16_t rowCount = 0;
  int16_t rowNumber = 0;
  int16_t rowWidth = 0;
  int16_t rowBytes = 0;
  uint8_t planes = 0;
  uint8_t bitsPerPixel = 0;
  uint16_t capabilityBit = 0;
};

// How rows go to a device that takes the escape.
struct RowEscapePlan {
  RowEscapeRecord record;
  uint8_t planes = 0;
  uint8_t bitsPerPixel = 0;
  // The device scales: the transfer runs 1:1 over the whole source bitmap.
  bool deviceScales = false;
};

// The capability bit of a row format, 0 for a format the escape cannot take.
uint16_t RowFormatCapability(uint8_t planes, uint8_t bitsPerPixel);

// Nothing when the escape is not to be used; false (the transfer fails) when it is refused.
[[nodiscard]] bool PlanRowEscape(const DeviceRecord& device, const VbmHeader& source,
                                 uint16_t flags, uint32_t rop, std::optional<RowEscapePlan>& plan);

// Hands one row to the driver; false when it answers a negative value.
[[nodiscard]] bool SendEscapeRow(HDC dc, RowEscapeRecord& record, int16_t row,
                                 std::span<const uint8_t> bytes, std::vector<uint8_t>& buffer);

}  // namespace crv
