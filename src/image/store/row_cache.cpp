// Paging rows between their buffers and the temporary file, in least-recently-used order.
#include <algorithm>
#include <cstring>

#include "image/store/raster_image.h"
#include "image/store/row_file.h"

namespace crv {
namespace {

constexpr uint64_t kOffsetMask = ~ROW_DIRTY;
constexpr size_t kTransferBytes = 65535;
// The most bytes of resident rows read from a file in one call.
constexpr int64_t kMaxLoadRunBytes = int64_t{1} << 24;

void Unlink(RasterImage& image, int32_t row) {
  auto& links = image.lruLinks;
  links[links[row].prev].next = links[row].next;
  links[links[row].next].prev = links[row].prev;
  links[row] = {};
}

void LinkAsMostRecent(RasterImage& image, int32_t row) {
  auto& links = image.lruLinks;
  const int32_t sentinel = image.height;
  const int32_t previous = links[sentinel].prev;
  links[row] = {sentinel, previous};
  links[previous].next = row;
  links[sentinel].prev = row;
}

size_t PixelOffset(const RasterImage& image, int32_t x) {
  return static_cast<size_t>(x) * std::max<size_t>(image.bytesPerPixel, 1);
}

// Policy 0 keeps the 12 most recently used rows; otherwise the least recent goes. -1 when empty.
int32_t ChooseVictim(const RasterImage& image) {
  const auto& links = image.lruLinks;
  const int32_t sentinel = image.height;
  if (links[sentinel].next == sentinel) return -1;
  if (image.evictionPolicy != 0) return links[sentinel].next;
  int32_t row = links[sentinel].prev;
  for (int32_t step = 0; step < kEvictionRows; ++step) {
    row = links[row].prev;
    if (row == sentinel) return links[sentinel].next;
  }
  return row;
}

uint64_t HomeOffset(const RasterImage& image, int32_t row) {
  return kCacheHeaderBytes + uint64_t(row) * image.rowBytes;
}

// A resident row that was never written, or written since, goes to the file before its buffer
// is freed; a failed write keeps it resident and dirty.
[[nodiscard]] bool WriteOut(RasterImage& image, int32_t row) {
  const uint64_t offset = image.fileOffsets[row];
  if (offset != 0 && !(offset & ROW_DIRTY)) return true;
  const uint64_t place = (offset & kOffsetMask) ? offset & kOffsetMask : HomeOffset(image, row);
  if (!WriteRowFile(image.tempFile, place, image.rowPointers[row], image.rowBytes)) {
    SetRasterError(RASTER_WRITE_FAILED);
    if (image.evictionPolicy == 0) MessageBeep();
    return false;
  }
  image.fileOffsets[row] = place;
  return true;
}

bool IsOnFile(const RasterImage& image, int32_t row) {
  return !image.rowPointers[row] && (image.fileOffsets[row] & kOffsetMask) != 0;
}

}  // namespace

bool EvictRasterRows(RasterImage& image, int64_t bytes) {
  while (bytes > 0) {
    const int32_t victim = ChooseVictim(image);
    if (victim < 0) return true;
    if (!WriteOut(image, victim)) return false;
    image.freeStack.push_back(image.rowPointers[victim]);
    Unlink(image, victim);
    image.rowPointers[victim] = nullptr;
    bytes -= image.rowBytes;
  }
  return true;
}

namespace {

// The row inside the image, paged in when it must be; null, after one beep, when it cannot be.
uint8_t* FetchRasterRow(RasterImage* image, int32_t x, int32_t row, bool forWrite) {
  const uint64_t previousOffset = image->fileOffsets[row];
  if (forWrite) image->fileOffsets[row] |= ROW_DIRTY;
  if (uint8_t* buffer = image->rowPointers[row]) {
    if (image->lruLinks[image->height].prev != row) {
      Unlink(*image, row);
      LinkAsMostRecent(*image, row);
    }
    return buffer + PixelOffset(*image, x);
  }
  if (image->freeStack.empty() &&
      (!EvictRasterRows(*image, int64_t{kEvictionRows} * image->rowBytes) ||
       image->freeStack.empty())) {
    MessageBeep();
    image->fileOffsets[row] = previousOffset;
    return nullptr;
  }
  uint8_t* buffer = image->freeStack.back();
  const uint64_t offset = previousOffset & kOffsetMask;
  if (offset != 0) {
    if (!ReadRowFile(image->tempFile, offset, buffer, image->rowBytes)) {
      MessageBeep();
      image->fileOffsets[row] = previousOffset;
      return nullptr;
    }
  } else {
    // A new row is never left with a former row's bytes.
    std::memset(buffer, image->fillByte == 1 ? 0 : image->fillByte, image->rowBytes);
  }
  image->freeStack.pop_back();
  image->rowPointers[row] = buffer;
  LinkAsMostRecent(*image, row);
  return buffer + PixelOffset(*image, x);
}

// The scratch row, given in place of a row outside the image or one that cannot be had. A caller
// may have written there: it is filled again, so that a reader sees the fill bytes.
uint8_t* ScratchRow(RasterImage& image) {
  std::fill(image.scratchRow.begin(), image.scratchRow.end(), kScratchRowFill);
  return image.scratchRow.data();
}

// Where a failure must stop the work instead of reading or writing the scratch row.
uint8_t* FetchRowInside(RasterImage* image, int32_t x, int32_t row, bool forWrite) {
  if (!image) return nullptr;
  if (row < 0 || row >= image->height) return image->scratchRow.data();
  return FetchRasterRow(image, x, row, forWrite);
}

}  // namespace

uint8_t* GetRasterRow(RasterImage* image, int32_t x, int32_t row, bool forWrite) {
  if (!image) return nullptr;
  if (row < 0 || row >= image->height) return image->scratchRow.data();
  uint8_t* fetched = FetchRasterRow(image, x, row, forWrite);
  return fetched ? fetched : ScratchRow(*image);
}

bool PackExpandedRasterRow(RasterImage* image) {
  if (!image || image->expandedRowIndex < 0) return true;
  const int32_t owed = std::exchange(image->expandedRowIndex, -1);
  uint8_t* packed = FetchRowInside(image, 0, owed, true);
  if (!packed) return false;
  const auto& expanded = image->expandedRow;
  for (int32_t i = 0; i < image->rowBytes; ++i) {
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte |= (expanded[i * 8 + bit] & 0x80) >> bit;
    packed[i] = byte;
  }
  return true;
}

uint8_t* GetRasterRowExpanded(RasterImage* image, int32_t x, int32_t row, bool forWrite) {
  if (!image || image->type != RIT_MONO) return GetRasterRow(image, x, row, forWrite);
  auto& expanded = image->expandedRow;
  if (image->expandedRowIndex >= 0 && image->expandedRowIndex == row) return &expanded[x];
  if (!PackExpandedRasterRow(image)) return nullptr;
  const uint8_t* packed = FetchRowInside(image, 0, row, forWrite);
  if (!packed) return nullptr;
  for (int32_t i = 0; i < image->rowBytes; ++i)
    for (int bit = 0; bit < 8; ++bit) expanded[i * 8 + bit] = (packed[i] << bit) & 0x80 ? 255 : 0;
  if (forWrite && row >= 0 && row < image->height) image->expandedRowIndex = row;
  return &expanded[x];
}

uint8_t* GetResidentRasterRow(RasterImage* image, int32_t row) {
  if (!image || row < 0 || row >= image->height) return nullptr;
  return image->rowPointers[row];
}

void CopyRasterRowTo(RasterImage* source, RasterImage* destination, int32_t sourceRow,
                     int32_t destinationRow) {
  if (!source || !destination || source->rowBytes != destination->rowBytes) return;
  if (sourceRow < 0 || sourceRow >= source->height || destinationRow < 0 ||
      destinationRow >= destination->height)
    return;
  const size_t bytes = static_cast<size_t>(source->rowBytes);
  auto& target = destination->fileOffsets[destinationRow];
  if (IsOnFile(*source, sourceRow)) {
    const uint64_t from = source->fileOffsets[sourceRow] & kOffsetMask;
    if (IsOnFile(*destination, destinationRow)) {
      // Not through the scratch row, which must keep its fill bytes for rows outside.
      std::vector<uint8_t> passing(bytes);
      if (!ReadRowFile(source->tempFile, from, passing.data(), bytes))
        return SetRasterError(RASTER_READ_FAILED);
      if (!WriteRowFile(destination->tempFile, target & kOffsetMask, passing.data(), bytes))
        return SetRasterError(RASTER_WRITE_FAILED);
      target &= kOffsetMask;
      return;
    }
    uint8_t* into = FetchRowInside(destination, 0, destinationRow, true);
    if (!into) return;
    if (!ReadRowFile(source->tempFile, from, into, bytes)) SetRasterError(RASTER_READ_FAILED);
    return;
  }
  const uint8_t* from = source->rowPointers[sourceRow];
  if (!from && !(from = FetchRowInside(source, 0, sourceRow, false))) return;
  // Fetching a row of the same image could page the source row out.
  std::vector<uint8_t> copy;
  if (source == destination) {
    copy.assign(from, from + bytes);
    from = copy.data();
  }
  if (IsOnFile(*destination, destinationRow)) {
    if (!WriteRowFile(destination->tempFile, target & kOffsetMask, from, bytes))
      return SetRasterError(RASTER_WRITE_FAILED);
    target &= kOffsetMask;
    return;
  }
  uint8_t* into = FetchRowInside(destination, 0, destinationRow, true);
  if (into) std::memmove(into, from, bytes);
}

void CopyRasterRow(RasterImage* source, RasterImage* destination, int32_t row) {
  CopyRasterRowTo(source, destination, row, row);
}

void SwapRasterRows(RasterImage* first, RasterImage* second, int32_t row) {
  if (!first || !second || first->rowBytes != second->rowBytes) return;
  uint8_t* a = FetchRowInside(first, 0, row, true);
  uint8_t* b = a ? FetchRowInside(second, 0, row, true) : nullptr;
  if (!b) return;
  std::swap_ranges(a, a + first->rowBytes, b);
}

RasterImagePtr CopyRasterImage(RasterImage* source, const RasterRect* rectangle) {
  if (!source) return nullptr;
  if (!rectangle) {
    if (!PackExpandedRasterRow(source)) return nullptr;
    auto copy = CreateRasterImage(source->type, source->width, source->height, source->resolution);
    if (copy)
      for (int32_t row = 0; row < source->height; ++row) CopyRasterRow(source, copy.get(), row);
    return copy;
  }
  const RasterRect clip{std::max(rectangle->left, 0), std::max(rectangle->top, 0),
                        std::min(rectangle->right, source->width - 1),
                        std::min(rectangle->bottom, source->height - 1)};
  if (clip.right < clip.left || clip.bottom < clip.top) return nullptr;
  const int32_t width = clip.right - clip.left + 1;
  auto copy =
      CreateRasterImage(source->type, width, clip.bottom - clip.top + 1, source->resolution);
  if (!copy) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * std::max<size_t>(source->bytesPerPixel, 1);
  for (int32_t row = clip.top; row <= clip.bottom; ++row) {
    const uint8_t* from = GetRasterRowExpanded(source, clip.left, row, false);
    if (!from) continue;
    // The source's expanded row is reused by the next call, so take a copy first.
    std::vector<uint8_t> pixels(from, from + bytes);
    uint8_t* into = GetRasterRowExpanded(copy.get(), 0, row - clip.top, true);
    if (into) std::memcpy(into, pixels.data(), bytes);
  }
  // The last row written is still owed to the packed row.
  if (!PackExpandedRasterRow(copy.get())) return nullptr;
  return copy;
}

int32_t LoadRasterRowsFromFile(RasterImage* image, HFILE file, bool invert,
                               const RasterProgress* progress) {
  if (!image) return -1;
  const int64_t rowBytes = image->rowBytes;
  const int32_t height = image->height;
  const int32_t totalKB = static_cast<int32_t>(int64_t{height} * rowBytes / 1024);
  int32_t doneKB = 0;
  auto transfer = [&](uint8_t* bytes, size_t count, std::optional<uint64_t> fileOffset) -> int32_t {
    if (_lread(file, bytes, static_cast<uint32_t>(count)) != static_cast<int32_t>(count)) return -1;
    doneKB += static_cast<int32_t>(count / 1024);
    if (progress && (*progress)(doneKB, totalKB, 1) != 0) return -3;
    if (invert) std::for_each(bytes, bytes + count, [](uint8_t& b) { b = uint8_t(~b); });
    if (fileOffset && !WriteRowFile(image->tempFile, *fileOffset, bytes, count)) return -2;
    return 0;
  };
  // The loaded bytes replace whatever a row held, the one-bit row owed back included. Rows that
  // are resident keep their buffers; the others take free ones, in order, while there are any.
  image->expandedRowIndex = -1;
  bool allResident = true;
  for (int32_t row = 0; row < height; ++row) {
    if (image->rowPointers[row]) {
      Unlink(*image, row);
    } else if (!image->freeStack.empty()) {
      image->rowPointers[row] = image->freeStack.back();
      image->freeStack.pop_back();
    } else {
      allResident = false;
      continue;
    }
    LinkAsMostRecent(*image, row);
  }
  if (allResident) {
    // Whatever a row left on the file is old now.
    for (uint64_t& offset : image->fileOffsets)
      if (offset != 0) offset |= ROW_DIRTY;
  } else {
    const off_t end = lseek(image->tempFile, 0, SEEK_END);
    if (end < 0) return -2;
    for (int32_t row = 0; row < height; ++row)
      image->fileOffsets[row] = static_cast<uint64_t>(end) + uint64_t(row) * rowBytes;
  }
  // In row order: runs of resident rows whose buffers follow one another are read in one call;
  // rows without a buffer go to the file through the transfer buffer.
  std::vector<uint8_t> buffer;
  for (int32_t first = 0; first < height;) {
    int32_t last = first;
    const auto offset = allResident ? std::nullopt : std::optional(image->fileOffsets[first]);
    if (uint8_t* start = image->rowPointers[first]) {
      while (last + 1 < height && (last - first + 2) * rowBytes <= kMaxLoadRunBytes &&
             image->rowPointers[last + 1] == image->rowPointers[last] + rowBytes)
        ++last;
      const auto count = static_cast<size_t>((last - first + 1) * rowBytes);
      if (const int32_t failure = transfer(start, count, offset)) return failure;
    } else {
      while (last + 1 < height && !image->rowPointers[last + 1]) ++last;
      if (buffer.empty()) buffer.resize(kTransferBytes);
      uint64_t remaining = uint64_t(last - first + 1) * rowBytes;
      uint64_t at = *offset;
      while (remaining > 0) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(remaining, kTransferBytes));
        if (const int32_t failure = transfer(buffer.data(), count, at)) return failure;
        remaining -= count;
        at += count;
      }
    }
    first = last + 1;
  }
  return height;
}

}  // namespace crv
