// Creating and destroying raster images, their accessors and the library's settings.
#include "image/store/raster_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "image/store/row_file.h"

namespace crv {
namespace {

struct RasterLibrary {
  std::string directory;  // empty: no temporary directory, every row must fit in memory
  int64_t reserveKB = 100;
  int64_t percent = 256;
  int16_t nextFileNumber = 0;
  RasterImage* current = nullptr;
  int16_t lastError = 0;
  std::optional<uint64_t> freeSpaceForTesting;
  std::optional<uint64_t> largestBlockForTesting;
};

RasterLibrary& Library() {
  static RasterLibrary library;
  return library;
}

// Bytes of one row; 0 for an unknown type.
int64_t RowBytesOf(int16_t type, int64_t width) {
  switch (type) {
    case RIT_MONO: return (width + 7) / 8;
    case RIT_GRAY:
    case RIT_PALETTE: return width;
    case RIT_RGB: return width * 3;
    case RIT_CMYK: return width * 4;
    default: return 0;
  }
}

uint8_t BytesPerPixelOf(int16_t type) {
  static constexpr uint8_t kBytes[] = {0, 1, 1, 3, 4};
  return kBytes[type];
}

RasterImagePtr Fail(int16_t error) {
  SetRasterError(error);
  return nullptr;
}

// The rows of one 64 KB chunk: the step by which a refused block of rows is made smaller.
int64_t RowsPerChunk(int64_t rowBytes) { return std::max<int64_t>(kRowChunkBytes / rowBytes, 1); }

// One block of buffers for `rows` rows, or false when the memory refuses it.
[[nodiscard]] bool TryRowBlock(RasterImage& image, int64_t rows) {
  const auto bytes = static_cast<uint64_t>(rows * image.rowBytes);
  const auto& largest = Library().largestBlockForTesting;
  if (largest && bytes > *largest) return false;
  try {
    image.rowChunks.emplace_back(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Buffers for `rows` rows in one block, each row contiguous: when the memory refuses the block,
// a chunk's rows fewer are asked for, and so on down to `minimum` rows (a chunk's rows when 0
// or less, never more than `rows`), which are asked for once. Answers the rows that got
// buffers, 0 when none did.
[[nodiscard]] int64_t AllocRowChunk(RasterImage& image, int64_t rows, int64_t minimum) {
  const int64_t perChunk = RowsPerChunk(image.rowBytes);
  if (minimum <= 0) minimum = perChunk;
  minimum = std::min(minimum, rows);
  for (int64_t count = rows;; count = std::max(count - perChunk, minimum)) {
    if (TryRowBlock(image, count)) return count;
    if (count == minimum) return 0;
  }
}

// Puts the row buffers on the free stack so that pops hand them out in ascending order, chunk
// by chunk.
void CarveRowBuffers(RasterImage& image) {
  std::vector<uint8_t*> buffers;
  for (std::vector<uint8_t>& chunk : image.rowChunks) {
    for (size_t at = 0; at + static_cast<size_t>(image.rowBytes) <= chunk.size();
         at += static_cast<size_t>(image.rowBytes))
      buffers.push_back(chunk.data() + at);
  }
  image.freeStack.reserve(static_cast<size_t>(image.height));
  image.freeStack.assign(buffers.rbegin(), buffers.rend());
}

// The file holds every row's place from the start: "CACHE" and then height x rowBytes zeros.
[[nodiscard]] bool CreateTempFile(RasterImage& image) {
  auto& library = Library();
  const uint64_t fileBytes = kCacheHeaderBytes + uint64_t(image.height) * image.rowBytes + 1;
  DiskFreeSpace space{};
  uint64_t freeBytes = 0;
  if (GetDiskFreeSpace(library.directory.c_str(), &space))
    freeBytes = space.availableClusters * space.sectorsPerCluster * space.bytesPerSector;
  freeBytes = freeBytes > kDiskReserve ? freeBytes - kDiskReserve : 0;
  if (freeBytes < fileBytes + 5) {
    SetRasterError(RASTER_NO_DISK_SPACE);
    return false;
  }
  auto file = CreateRowFile(library.directory, library.nextFileNumber);
  if (!file) {
    SetRasterError(RASTER_CANNOT_CREATE_FILE);
    return false;
  }
  image.tempFile = file->descriptor;
  image.tempFileName = file->path;
  image.tempFileNumber = file->number;
  image.hasTempFile = true;
  if (ftruncate(image.tempFile, static_cast<off_t>(fileBytes)) != 0 ||
      !WriteRowFile(image.tempFile, 0, kCacheSignature, kCacheHeaderBytes)) {
    SetRasterError(RASTER_WRITE_FAILED);
    return false;  // the destructor closes and deletes the file
  }
  return true;
}

}  // namespace

RasterImage::~RasterImage() {
  if (tempFile >= 0) close(tempFile);
  if (!tempFileName.empty()) unlink(tempFileName.c_str());
  if (Library().current == this) Library().current = nullptr;
}

void SetRasterCacheOptions(const char* directory, int16_t reserveKB, int16_t percent) {
  auto& library = Library();
  library.reserveKB = reserveKB;
  library.percent = percent;
  const uint16_t task = GetCurrentTask();
  library.nextFileNumber = static_cast<int16_t>(uint16_t(task << 8 | task >> 8));
  if (directory && *directory) {
    library.directory = directory;
  } else {
    std::error_code error;
    library.directory = std::filesystem::temp_directory_path(error).string();
    if (error) library.directory = "/tmp";
  }
}

uint64_t GetFreeGlobalSpace() {
  const auto& testing = Library().freeSpaceForTesting;
  return testing ? *testing : GetFreeSpace();
}

void SetFreeGlobalSpaceForTesting(std::optional<uint64_t> bytes) {
  Library().freeSpaceForTesting = bytes;
}

void SetLargestRowBlockForTesting(std::optional<uint64_t> bytes) {
  Library().largestBlockForTesting = bytes;
}

RasterImagePtr CreateRasterImage(int16_t type, int32_t width, int32_t height, int16_t resolution) {
  if (width <= 0 || height <= 0) return nullptr;
  if (height > kMaxRasterWidth) return Fail(RASTER_HEIGHT_TOO_LARGE);
  if (width > kMaxRasterWidth) return Fail(RASTER_WIDTH_TOO_LARGE);
  if (height > kMaxRasterHeight) return Fail(RASTER_TABLE_TOO_LARGE);
  const int64_t rowBytes = RowBytesOf(type, width);
  if (rowBytes == 0) return nullptr;
  auto& library = Library();

  // The budget: a share of the free memory above the reserve, in 64 bits.
  const int64_t need = kMinResidentRows * rowBytes + 3 * int64_t{height} * 4 + (height + 1) * 4;
  const int64_t freeSpace =
      static_cast<int64_t>(std::min<uint64_t>(GetFreeGlobalSpace(), INT64_MAX / 2));
  const int64_t available = freeSpace - library.reserveKB * 1024;
  if (need > available) return Fail(RASTER_NO_MEMORY);
  const bool paged = !library.directory.empty();
  const int64_t budget = paged ? available / 100 * library.percent : available;
  const int64_t fit = std::min<int64_t>(height, budget / rowBytes);
  if (!paged && fit < height) return Fail(RASTER_NO_ROW_MEMORY);
  const int64_t wantedRows = std::min<int64_t>(height, std::max<int64_t>(fit, kMinResidentRows));

  auto image = std::make_unique<RasterImage>();
  image->type = type;
  image->bytesPerPixel = BytesPerPixelOf(type);
  image->width = width;
  image->height = height;
  image->rowBytes = static_cast<int32_t>(rowBytes);
  image->resolution = resolution > 0 ? resolution : 75;
  try {
    image->scratchRow.assign(static_cast<size_t>(rowBytes), kScratchRowFill);
    if (type == RIT_MONO) image->expandedRow.assign(static_cast<size_t>(rowBytes * 8 + 4), 0);
    image->lruLinks.assign(static_cast<size_t>(height) + 1, {});
    image->rowPointers.assign(static_cast<size_t>(height), nullptr);
    image->fileOffsets.assign(static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return Fail(RASTER_NO_MEMORY);
  }
  image->lruLinks[height] = {height, height};
  if (type == RIT_PALETTE) image->palette = CreateDefaultRasterPalette();
  // What the memory gives of the wanted rows, at least the minimum; the rest page through the
  // temporary file.
  int64_t residentRows = AllocRowChunk(*image, wantedRows, kMinResidentRows);
  if (residentRows == 0) return Fail(RASTER_NO_ROW_MEMORY);
  while (residentRows < wantedRows) {
    const int64_t more = AllocRowChunk(*image, wantedRows - residentRows, 0);
    if (more == 0) break;
    residentRows += more;
  }
  if (!paged && residentRows < height) return Fail(RASTER_NO_ROW_MEMORY);
  CarveRowBuffers(*image);
  if (residentRows < height && !CreateTempFile(*image)) return nullptr;
  if (!library.current) library.current = image.get();
  return image;
}

void DestroyRasterImage(RasterImagePtr image) { image.reset(); }

int32_t GetRasterType(const RasterImage* image) { return image ? image->type : -1; }
int32_t GetRasterBytesPerPixel(const RasterImage* image) {
  return image ? image->bytesPerPixel : -1;
}
int32_t GetRasterWidth(const RasterImage* image) { return image ? image->width : -1; }
int32_t GetRasterHeight(const RasterImage* image) { return image ? image->height : -1; }
int32_t GetRasterRowBytes(const RasterImage* image) { return image ? image->rowBytes : -1; }
int32_t GetRasterResolution(const RasterImage* image) { return image ? image->resolution : -1; }

int32_t SetRasterResolution(RasterImage* image, int16_t dpi) {
  if (!image) return -1;
  return std::exchange(image->resolution, dpi);
}

void SetRasterFillByte(RasterImage* image, int16_t value) {
  if (image) image->fillByte = static_cast<int16_t>(value & 0xFF);
}

int16_t GetRasterFillByte(const RasterImage* image) { return image ? image->fillByte : 1; }

int32_t SetRasterEvictionPolicy(RasterImage* image, uint8_t policy) {
  if (!image) return -1;
  return std::exchange(image->evictionPolicy, policy);
}

int16_t GetRasterResidentPercent(const RasterImage* image) {
  if (!image) return 0;
  if (!image->hasTempFile) return 100;
  const auto resident = std::count_if(image->rowPointers.begin(), image->rowPointers.end(),
                                      [](const uint8_t* row) { return row != nullptr; });
  return static_cast<int16_t>((resident * 100 + image->height / 2) / image->height);
}

RasterImage* GetCurrentRasterImage() { return Library().current; }
RasterImage* SetCurrentRasterImage(RasterImage* image) {
  return std::exchange(Library().current, image);
}
int16_t GetRasterError() { return Library().lastError; }
void SetRasterError(int16_t code) { Library().lastError = code; }

}  // namespace crv
