/*
 * Decides whether a printer takes a transfer row by row through its escape, and packs and sends
 * those rows. PlanRowEscape weighs the device's two capability words against the source layout and
 * fills the part of the record that comes from the DC. The caller then adds the geometry and row
 * sizes, after which SendEscapeRow is called once for each row.
 */
#include "image/strip/row_escape.h"

#include "base/byte_order.h"

namespace crv {
namespace {

// Capability word 0's bit for 8-bit mapped rows.
constexpr uint16_t kEightBitRows = 0x0400;
// Also the value that RowFormatCapability gives for one plane of one bit.
constexpr uint16_t kMonoRows = 0x0001;

std::vector<uint8_t> RecordBytes(const RowEscapeRecord& r) {
  // The fields below add up to exactly this size: 22 bytes up to the background mode, 12 for the
  // colours and rop, 12 for the row values, then 2, 8, 6 and 2. Adding a field without changing
  // the constant would write past the vector.
  std::vector<uint8_t> bytes(kRowEscapeRecordBytes);
  uint8_t* at = bytes.data();
  // The argument's type decides how many bytes are stored, hence the explicit casts and typed
  // zeroes below.
  const auto put = [&at](auto value) {
    StoreLittle(at, value);
    at += sizeof value;
  };
  put(static_cast<uint16_t>(kRowEscapeRecordBytes));
  for (const int16_t v :
       {r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight, r.destinationX, r.destinationY,
        r.destinationWidth, r.destinationHeight, r.stretchMode, r.backgroundMode})
    put(v);
  put(r.textColor);
  put(r.backgroundColor);
  put(r.rop);
  for (const int16_t v : {r.rowCount, r.rowNumber, r.rowNumber, r.rowWidth, int16_t{1}, r.rowBytes})
    put(v);
  put(r.planes);
  put(r.bitsPerPixel);
  put(uint32_t{0});  // the row follows the record
  // Going through uint16_t keeps a row size above 32767 from being sign-extended into a huge
  // count.
  put(static_cast<uint32_t>(static_cast<uint16_t>(r.rowBytes)));
  for (int i = 0; i < 3; ++i) put(uint16_t{0});
  put(r.capabilityBit);
  return bytes;
}

}  // namespace

uint16_t RowFormatCapability(uint8_t planes, uint8_t bitsPerPixel) {
  switch (planes << 8 | bitsPerPixel) {
    case 0x101: return 0x0001;
    case 0x301: return 0x0002;
    case 0x104: return 0x0040;
    case 0x401: return 0x0080;
    case 0x108: return 0x0100;
    case 0x110: return 0x0004;
    case 0x308: return 0x0008;
    case 0x118: return 0x0010;
    case 0x120: return 0x0020;
    default: return 0;
  }
}

bool PlanRowEscape(const DeviceRecord& device, const VbmHeader& source, uint16_t flags,
                   uint32_t rop, std::optional<RowEscapePlan>& plan) {
  // An empty plan with a true result means the transfer goes ahead by ordinary blts.
  plan.reset();
  if (!(device.flags & kDeviceRowEscape)) return true;
  const uint16_t caps0 = device.capabilities[0], caps1 = device.capabilities[1];
  if ((flags & XFER_MAPPED_ROWS) && !(caps0 & kEightBitRows)) return false;
  const bool monoSource = source.layout() == kVbmLayoutMono;
  const bool monoDevice = device.format == 0x101;
  uint8_t planes = device.planes, bits = device.bitsPixel;
  // Mapped rows, or a colour source on a mono device that accepts 8-bit rows, go out as one plane
  // of 8 bits. A mono source goes out as 1 bit where the device allows it; otherwise rows have the
  // device's own format.
  if ((flags & XFER_MAPPED_ROWS) || (!monoSource && monoDevice && (caps0 & kEightBitRows))) {
    planes = 1;
    bits = 8;
  } else if (monoSource && (caps0 & kMonoRows)) {
    planes = 1;
    bits = 1;
  }
  const uint16_t capability = RowFormatCapability(planes, bits);
  if (capability == 0) return true;
  RowEscapePlan made;
  made.planes = planes;
  made.bitsPerPixel = bits;
  made.record.capabilityBit = capability;
  const bool hasCaps = caps0 != 0 || caps1 != 0;
  // If both capability words are 0, the device is taken to scale, except for a colour source on a
  // mono device.
  made.deviceScales = hasCaps ? (caps1 & capability) != 0 : (monoSource || !monoDevice);
  made.record.stretchMode = static_cast<int16_t>(GetStretchBltMode(device.dc));
  made.record.backgroundMode = static_cast<int16_t>(GetBkMode(device.dc));
  made.record.textColor = GetTextColor(device.dc);
  made.record.backgroundColor = GetBkColor(device.dc);
  made.record.rop = rop;
  made.record.planes = planes;
  made.record.bitsPerPixel = bits;
  plan = made;
  return true;
}

bool SendEscapeRow(HDC dc, RowEscapeRecord& record, int16_t row, std::span<const uint8_t> bytes,
                   std::vector<uint8_t>& buffer) {
  record.rowNumber = row;
  // The buffer belongs to the caller, so its storage carries over between rows; the record is
  // packed afresh because the row number changes.
  buffer = RecordBytes(record);
  buffer.insert(buffer.end(), bytes.begin(), bytes.end());
  return Escape(dc, kRowEscape, static_cast<int>(buffer.size()), buffer.data(), nullptr) >= 0;
}

}  // namespace crv
