/*
 * Appends a preview file behind finished PostScript and fills in the binary header that points at
 * each section. AppendEpsPreview copies the preview and records its start and length in an
 * EpsHeader, which WriteEpsHeader then writes at offset 0. The 30 bytes there must already be
 * reserved, because the header overwrites them.
 */
#include "device/postscript/eps_header.h"

#include <array>
#include <cstring>

namespace crv {
namespace {

constexpr std::array<uint8_t, 4> kEpsKey = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr std::array<uint8_t, 4> kPlaceableKey = {0xD7, 0xCD, 0xC6, 0x9A};
constexpr uint32_t kPlaceableHeaderSize = 22;
constexpr size_t kCopyPiece = 2048;

// Lowest byte first whatever the host's order: 30 becomes 1E 00 00 00.
void PutLong(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(value >> (8 * i));
}

bool WriteAll(HFILE file, const uint8_t* bytes, uint32_t count) {
  return count == 0 || _lwrite(file, bytes, count) == int32_t(count);
}

}  // namespace

bool AppendEpsPreview(HFILE file, const std::string& previewName, bool metafile, uint32_t end,
                      EpsHeader& header) {
  const HFILE preview = _lopen(previewName.c_str(), OF_READ);
  if (preview == HFILE_ERROR) return true;
  const int32_t size = _llseek(preview, 0, 2);
  // Measuring leaves the preview at its end, so it is rewound before the first read.
  bool copied = size >= 0 && _llseek(preview, 0, 0) == 0 && _llseek(file, 0, 2) >= 0;
  uint32_t left = 0;
  std::array<uint8_t, kCopyPiece> piece{};
  if (metafile && copied) {
    const int32_t read = _lread(preview, piece.data(), kPlaceableHeaderSize);
    copied = read >= 0;
    if (copied) {
      const bool placeable = uint32_t(read) == kPlaceableHeaderSize &&
                             std::memcmp(piece.data(), kPlaceableKey.data(), 4) == 0;
      // These bytes have already been read past, so unless they are a placeable header they are
      // written now, even when fewer than 22.
      if (!placeable)
        copied = WriteAll(file, piece.data(), uint32_t(read));
      else
        left = kPlaceableHeaderSize;
    }
  }
  // A 1022-byte metafile with a placeable header gives 1022 - 22 = 1000; a TIFF is counted as it
  // is copied.
  uint32_t total = metafile ? uint32_t(size) - left : 0;
  while (copied) {
    const int32_t read = _lread(preview, piece.data(), kCopyPiece);
    if (read < 0) copied = false;
    if (read <= 0) break;
    copied = WriteAll(file, piece.data(), uint32_t(read));
    if (!metafile) total += uint32_t(read);
  }
  (void)_lclose(preview);
  (void)OpenFile(previewName.c_str(), nullptr, OF_DELETE);
  if (!copied) return false;
  if (metafile) {
    header.metafileStart = end;
    header.metafileLength = total;
  } else {
    header.tiffStart = end;
    header.tiffLength = total;
  }
  return true;
}

bool WriteEpsHeader(HFILE file, const EpsHeader& header) {
  std::array<uint8_t, kEpsHeaderSize> bytes{};
  std::memcpy(bytes.data(), kEpsKey.data(), kEpsKey.size());
  PutLong(&bytes[4], header.postScriptStart);
  PutLong(&bytes[8], header.postScriptLength);
  PutLong(&bytes[12], header.metafileStart);
  PutLong(&bytes[16], header.metafileLength);
  PutLong(&bytes[20], header.tiffStart);
  PutLong(&bytes[24], header.tiffLength);
  bytes[28] = uint8_t(header.checksum);
  bytes[29] = uint8_t(header.checksum >> 8);
  return _llseek(file, 0, 0) == 0 && WriteAll(file, bytes.data(), kEpsHeaderSize);
}

}  // namespace crv
