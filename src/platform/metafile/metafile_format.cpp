/*
 * Turns metafile headers, records, fonts and regions into little-endian bytes and takes headers,
 * records and regions back out of them. The writers build a byte vector through `PutWord` and
 * `PutLong`; the readers test the length of a span before they take words from it, and answer
 * nothing when a test fails. `RecordCursor` cuts the bytes after the header into whole records,
 * which `RecordView` can then read by parameter index. Region coordinates saturate to signed 16
 * bits on the way out and are sign-extended on the way in.
 */
#include "platform/metafile/metafile_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace crv::platform {
namespace {

constexpr uint16_t kRegionObjectType = 6;
constexpr size_t kRegionFixedBytes = 22;
constexpr size_t kScanFixedBytes = 8;
constexpr size_t kMaxStoredRegionBytes = 0xFFFF;

// Clamps before narrowing, so that 40000 is stored as 32767; a bare cast would wrap it to -25536.
uint16_t Saturated16(int32_t value) {
  return static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int32_t>(
      value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max())));
}

}  // namespace

void PutWord(std::vector<uint8_t>& out, uint16_t word) {
  out.push_back(static_cast<uint8_t>(word));
  out.push_back(static_cast<uint8_t>(word >> 8));
}

void PutLong(std::vector<uint8_t>& out, uint32_t value) {
  PutWord(out, static_cast<uint16_t>(value));
  PutWord(out, static_cast<uint16_t>(value >> 16));
}

// Type, header size and version decide whether the header is accepted; the total size, object
// count and longest record are passed on as stored, not compared with `bytes`.
std::optional<MetafileHeader> ReadHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  const uint16_t type = WordAt(bytes, 0);
  if (type != static_cast<uint16_t>(MetafileType::Memory) &&
      type != static_cast<uint16_t>(MetafileType::Disk))
    return std::nullopt;
  if (WordAt(bytes, 2) != kHeaderWords) return std::nullopt;
  MetafileHeader header;
  header.type = static_cast<MetafileType>(type);
  header.version = WordAt(bytes, 4);
  if (header.version != kMetafileVersion && header.version != kOldMetafileVersion)
    return std::nullopt;
  header.sizeWords = LongAt(bytes, 6);
  header.objectCount = WordAt(bytes, 10);
  header.maxRecordWords = LongAt(bytes, 12);
  return header;
}

// The fields must add up to exactly 18 bytes, since the final copy writes as many bytes as were
// put into `out`.
void WriteHeader(const MetafileHeader& header, std::span<uint8_t, kHeaderBytes> out) {
  std::vector<uint8_t> bytes;
  PutWord(bytes, static_cast<uint16_t>(header.type));
  PutWord(bytes, kHeaderWords);
  PutWord(bytes, header.version);
  PutLong(bytes, header.sizeWords);
  PutWord(bytes, header.objectCount);
  PutLong(bytes, header.maxRecordWords);
  PutWord(bytes, 0);  // mtNoParameters, unused
  std::copy(bytes.begin(), bytes.end(), out.begin());
}

std::optional<std::span<const uint8_t>> RecordCursor::Next() {
  if (complete_ || bytes_.size() < offset_ + kRecordHeadWords * 2) return std::nullopt;
  const uint32_t words = LongAt(bytes_, offset_);
  const uint16_t function = WordAt(bytes_, offset_ + 4);
  // Tested before the size, so an end record completes the walk whatever size it states.
  if (function == kEndFunction) {
    complete_ = true;
    return std::nullopt;
  }
  // Fewer than three words could not cover the record's own head, and zero would keep the cursor
  // in place for ever. Halving the bytes left avoids doubling a 32-bit count: with 20 bytes left,
  // 10 words pass and 11 do not.
  if (words < kRecordHeadWords || words > (bytes_.size() - offset_) / 2) {
    // Moving to the end makes later calls return nothing too, while `complete_` stays false.
    offset_ = bytes_.size();
    return std::nullopt;
  }
  const auto record = bytes_.subspan(offset_, size_t{words} * 2);
  offset_ += record.size();
  return record;
}

std::span<const uint8_t> RecordView::BytesFrom(size_t index) const {
  // Six bytes of size and function come first, so parameter 9 starts at byte 24.
  const size_t start = 6 + index * 2;
  if (start >= record_.size()) return {};
  return record_.subspan(start);
}

void PutStoredFont(std::vector<uint8_t>& out, const LOGFONT& font) {
  PutWord(out, Saturated16(font.lfHeight));
  PutWord(out, Saturated16(font.lfWidth));
  // Unlike height and width, these three keep just their low 16 bits.
  PutWord(out, static_cast<uint16_t>(font.lfEscapement));
  PutWord(out, static_cast<uint16_t>(font.lfOrientation));
  PutWord(out, static_cast<uint16_t>(font.lfWeight));
  for (const uint8_t byte :
       {font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
        font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily})
    out.push_back(byte);
  out.insert(out.end(), font.lfFaceName, font.lfFaceName + LF_FACESIZE);
}

// Writes one scan for each band of boxes. An empty region gives the 22 fixed bytes with a scan
// count of zero, which `ReadStoredRegion` turns back into an empty region.
std::optional<std::vector<uint8_t>> StoredRegion(const PixelRegion& region) {
  // pixman keeps its boxes in bands of equal top and bottom, left to right.
  const auto boxes = region.Boxes();
  std::vector<uint8_t> scans;
  uint16_t scanCount = 0;
  uint16_t maxScan = 0;
  for (size_t first = 0; first < boxes.size();) {
    size_t last = first;
    while (last < boxes.size() && boxes[last].y1 == boxes[first].y1 &&
           boxes[last].y2 == boxes[first].y2)
      ++last;
    // Two edges per box. A band wide enough to hit the cap also exceeds the byte limit below, so a
    // capped count is never returned.
    const auto edges = static_cast<uint16_t>(std::min<size_t>((last - first) * 2, 0xFFFF));
    PutWord(scans, edges);
    PutWord(scans, Saturated16(boxes[first].y1));
    PutWord(scans, Saturated16(boxes[first].y2));
    for (size_t i = first; i < last; ++i) {
      PutWord(scans, Saturated16(boxes[i].x1));
      PutWord(scans, Saturated16(boxes[i].x2));
    }
    // The count stands at both ends of a scan. With top and bottom that makes 8 fixed bytes, so
    // two boxes take 8 + 4 * 2 = 16.
    PutWord(scans, edges);
    maxScan = std::max(maxScan, edges);
    ++scanCount;
    first = last;
    // Stops the buffer growing from band to band, and keeps `scanCount` from wrapping, as each
    // scan takes at least 12 bytes.
    if (scans.size() > 0xFFFF) return std::nullopt;
  }
  const size_t size = kRegionFixedBytes + scans.size();
  if (size > kMaxStoredRegionBytes) return std::nullopt;
  const PixelRect bounds = region.Bounds();
  std::vector<uint8_t> out;
  PutWord(out, 0);  // nextInChain
  PutWord(out, kRegionObjectType);
  PutLong(out, 0);  // ObjectCount
  PutWord(out, static_cast<uint16_t>(size));
  PutWord(out, scanCount);
  PutWord(out, maxScan);
  for (const int32_t edge : {bounds.left, bounds.top, bounds.right, bounds.bottom})
    PutWord(out, Saturated16(edge));
  out.insert(out.end(), scans.begin(), scans.end());
  return out;
}

std::optional<PixelRegion> ReadStoredRegion(std::span<const uint8_t> bytes) {
  // A region's size is a 16-bit count of its bytes; anything after that is not the region's.
  bytes = bytes.first(std::min<size_t>(bytes.size(), kMaxStoredRegionBytes));
  if (bytes.size() < kRegionFixedBytes) return std::nullopt;
  const uint16_t scanCount = WordAt(bytes, 10);
  std::vector<PixelRegion> parts;
  size_t offset = kRegionFixedBytes;
  for (uint16_t scan = 0; scan < scanCount; ++scan) {
    // `offset` never passes the end, because each step forward was checked first; the subtraction
    // therefore cannot wrap.
    if (bytes.size() - offset < kScanFixedBytes) return std::nullopt;
    const uint16_t edges = WordAt(bytes, offset);
    // Edges come in left and right pairs, so an odd count is refused.
    if (edges % 2 || bytes.size() - offset - kScanFixedBytes < size_t{edges} * 2)
      return std::nullopt;
    const int32_t top = static_cast<int16_t>(WordAt(bytes, offset + 2));
    const int32_t bottom = static_cast<int16_t>(WordAt(bytes, offset + 4));
    for (size_t pair = 0; pair < edges / 2u; ++pair) {
      const size_t at = offset + 6 + pair * 4;
      const PixelRect rect{static_cast<int16_t>(WordAt(bytes, at)), top,
                           static_cast<int16_t>(WordAt(bytes, at + 2)), bottom};
      if (!rect.IsEmpty()) parts.emplace_back(rect);
    }
    offset += kScanFixedBytes + size_t{edges} * 2;
  }
  // United in pairs, so that many rectangles cost n log n and not n squared.
  for (size_t step = 1; step < parts.size(); step *= 2)
    for (size_t i = 0; i + step < parts.size(); i += 2 * step) parts[i].Unite(parts[i + step]);
  // After the passes the first part holds the whole union: of five parts, step 1 joins 1 to 0 and
  // 3 to 2, step 2 joins 2 to 0, and step 4 joins 4 to 0. Without rectangles the answer is an
  // empty region, not a failure.
  return parts.empty() ? PixelRegion() : std::move(parts.front());
}

}  // namespace crv::platform
