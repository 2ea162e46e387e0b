// Uncompressed images of five pixel types whose rows page between memory and a temporary file.
// Every row is reached through `GetRasterRow`, which pages it in and keeps a least-recently-used
// order; rows that do not fit the memory budget live in a file that starts "CACHE".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/function_ref.h"
#include "crvrendr/system.h"

namespace crv {

enum RasterType : int16_t {
  RIT_MONO = 0,
  RIT_GRAY = 1,
  RIT_PALETTE = 2,
  RIT_RGB = 3,
  RIT_CMYK = 4
};

// The library's last error; a success does not clear it.
enum RasterError : int16_t {
  RASTER_HEIGHT_TOO_LARGE = 0,
  RASTER_WIDTH_TOO_LARGE = 1,
  RASTER_TABLE_TOO_LARGE = 2,
  RASTER_NO_MEMORY = 3,
  RASTER_NO_ROW_MEMORY = 4,
  RASTER_NO_DISK_SPACE = 5,
  RASTER_CANNOT_CREATE_FILE = 6,
  RASTER_WRITE_FAILED = 7,
  RASTER_READ_FAILED = 8,
};

inline constexpr int32_t kMaxRasterWidth = 32767;
// A row table of the stored layout may not pass 64 KB.
inline constexpr int32_t kMaxRasterHeight = 16383;
// Rows always kept resident, and the rows freed by one eviction.
inline constexpr int32_t kMinResidentRows = 24;
inline constexpr int32_t kEvictionRows = 12;
// The bytes of row buffers in one chunk: a block of rows refused by the memory is asked for
// again with this chunk's rows fewer.
inline constexpr int64_t kRowChunkBytes = 65528;
// The disk space a temporary file must leave free.
inline constexpr uint64_t kDiskReserve = 0x200000;
inline constexpr char kCacheSignature[] = "CACHE";
inline constexpr uint32_t kCacheHeaderBytes = 5;

// Set in a row's file offset: asked for with write access since it was last written out.
inline constexpr uint64_t ROW_DIRTY = uint64_t{1} << 63;

// Colour bytes red, green, blue.
using RasterRgb = std::array<uint8_t, 3>;

struct RasterPalette {
  int16_t count = 0;                                       // at most 256
  uint8_t cachedRed = 0, cachedGreen = 0, cachedBlue = 0;  // last colour looked up
  int16_t cachedIndex = 0;                                 // and its answer
  std::array<RasterRgb, 256> entries{};
};

// What the scratch row holds, at creation and whenever it is given for a row that cannot be had.
inline constexpr uint8_t kScratchRowFill = 1;

struct RasterImage {
  RasterImage() = default;
  RasterImage(const RasterImage&) = delete;
  RasterImage& operator=(const RasterImage&) = delete;
  // Closes and deletes the temporary file; the image stops being current.
  ~RasterImage();

  uint8_t bytesPerPixel = 0;
  uint8_t evictionPolicy = 0;  // 0: evict past the 12 most recent rows; else the least recent
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  int16_t resolution = 75;
  int16_t fillByte = 1;  // 1: leave new rows as they are (zeroed here)
  int16_t tempFileNumber = 0;
  int tempFile = -1;                 // descriptor of the temporary file
  std::vector<uint8_t> scratchRow;   // kScratchRowFill, filled again when given for a lost row
  std::vector<uint8_t> expandedRow;  // RIT_MONO: one byte per pixel of one row
  int32_t expandedRowIndex = -1;     // the row held there and owed back, -1 none
  // Circular list of resident rows through entry `height`, the sentinel: its next is the least,
  // its prev the most recently used row; {0, 0} is an unlinked row.
  struct Link {
    int32_t next = 0;
    int32_t prev = 0;
  };
  std::vector<Link> lruLinks;
  std::vector<uint8_t*> rowPointers;
  // 0: never written to the file; else the row's byte offset there, with ROW_DIRTY.
  std::vector<uint64_t> fileOffsets;
  std::vector<uint8_t*> freeStack;
  // The resident row buffers, one after another in each block.
  std::vector<std::vector<uint8_t>> rowChunks;
  std::unique_ptr<RasterPalette> palette;
  std::string tempFileName;
  int16_t type = RIT_GRAY;
  bool hasTempFile = false;  // some rows live in the temporary file
};

using RasterImagePtr = std::unique_ptr<RasterImage>;

// Library options: the temporary directory (system's when null), the memory reserve in KB and
// the share of free memory in percent that rows may take. Seeds the file-number counter.
void SetRasterCacheOptions(const char* directory, int16_t reserveKB, int16_t percent);
// The free memory that the budget is taken from; a test may fix it, null gives the system's.
uint64_t GetFreeGlobalSpace();
void SetFreeGlobalSpaceForTesting(std::optional<uint64_t> bytes);
// The largest block of row buffers the memory grants; a test may fix it, null gives the system's.
void SetLargestRowBlockForTesting(std::optional<uint64_t> bytes);

[[nodiscard]] RasterImagePtr CreateRasterImage(int16_t type, int32_t width, int32_t height,
                                               int16_t resolution);
void DestroyRasterImage(RasterImagePtr image);

// Byte x (pixel x for RGB and CMYK) of the row; null only for a null image. A row outside the
// image gives the scratch row, and so does one that cannot be paged in, after one beep: a write
// there is lost, and a read sees the scratch row's fill.
[[nodiscard]] uint8_t* GetRasterRow(RasterImage* image, int32_t x, int32_t row, bool forWrite);
// One byte per pixel (0 or 255) for RIT_MONO, packed back when another row is asked for.
[[nodiscard]] uint8_t* GetRasterRowExpanded(RasterImage* image, int32_t x, int32_t row,
                                            bool forWrite);
// Packs the one-bit row that GetRasterRowExpanded holds for writing back into its row, so that
// what reads packed rows sees it; false when that row could not be had (it is then lost).
[[nodiscard]] bool PackExpandedRasterRow(RasterImage* image);
uint8_t* GetResidentRasterRow(RasterImage* image, int32_t row);
int16_t GetRasterResidentPercent(const RasterImage* image);
// Writes rows out to free rowBytes-sized buffers worth `bytes`; false when a write failed.
[[nodiscard]] bool EvictRasterRows(RasterImage& image, int64_t bytes);

int32_t GetRasterType(const RasterImage* image);
int32_t GetRasterBytesPerPixel(const RasterImage* image);
int32_t GetRasterWidth(const RasterImage* image);
int32_t GetRasterHeight(const RasterImage* image);
int32_t GetRasterRowBytes(const RasterImage* image);
int32_t GetRasterResolution(const RasterImage* image);
int32_t SetRasterResolution(RasterImage* image, int16_t dpi);
void SetRasterFillByte(RasterImage* image, int16_t value);
int16_t GetRasterFillByte(const RasterImage* image);
int32_t SetRasterEvictionPolicy(RasterImage* image, uint8_t policy);

// Row copies between images of the same row bytes that page in no row they can avoid.
void CopyRasterRow(RasterImage* source, RasterImage* destination, int32_t row);
void CopyRasterRowTo(RasterImage* source, RasterImage* destination, int32_t sourceRow,
                     int32_t destinationRow);
void SwapRasterRows(RasterImage* first, RasterImage* second, int32_t row);
// An inclusive rectangle, clipped to the image.
struct RasterRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
[[nodiscard]] RasterImagePtr CopyRasterImage(RasterImage* source, const RasterRect* rectangle);

// (done KB, total KB, 1) -> nonzero cancels.
using RasterProgress = FunctionRef<int(int32_t, int32_t, int16_t)>;
// Reads height x rowBytes bytes of rows from the file's current place: height, or -1 (null image,
// short read), -2 (a write to the temporary file failed), -3 (cancelled).
int32_t LoadRasterRowsFromFile(RasterImage* image, HFILE file, bool invert,
                               const RasterProgress* progress);

RasterImage* GetCurrentRasterImage();
RasterImage* SetCurrentRasterImage(RasterImage* image);
int16_t GetRasterError();
void SetRasterError(int16_t code);

// Palettes.
std::unique_ptr<RasterPalette> AllocRasterPalette();
std::unique_ptr<RasterPalette> CreateDefaultRasterPalette();
void FreeRasterPalette(std::unique_ptr<RasterPalette> palette);
RasterPalette* GetRasterPalette(RasterImage* image);
[[nodiscard]] bool SetRasterPalette(RasterImage* image, const RasterPalette* palette);
// The first nearest entry; 0 for a null or empty palette.
int16_t FindRasterPaletteIndex(RasterPalette* palette, RasterRgb rgb);

// Global memory that stays locked for its life; the block is zeroed.
void* AllocGlobalPtr(size_t bytes);
void* AllocGlobalPtrFlags(size_t bytes, uint16_t flags);
void* ReallocGlobalPtr(void* pointer, size_t bytes);
void FreeGlobalPtr(void* pointer);
// count rows of width x bytesPerUnit bytes, each rounded up to 16, in one block.
[[nodiscard]] bool AllocRowBlock(std::vector<uint8_t>& block, std::vector<uint8_t*>& pointers,
                                 int32_t count, int32_t width, int32_t bytesPerUnit);

}  // namespace crv
