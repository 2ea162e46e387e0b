/*
 * Checks images whose rows are kept partly in memory blocks and partly in a temporary file, by
 * writing known bytes, forcing rows out and reading them back. Pixels are reached through the
 * pointer GetRasterRow returns, and it is used before another row of that image is asked for,
 * since a later call may reuse the memory. The cache options, the free-space and block-size
 * figures and the last error code are shared state, so they are set before CreateRasterImage is
 * called. Palette lookup and loading rows from an open file are covered as well.
 */
#include "image/store/raster_image.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/scope_guard.h"
#include "support/image/raster_cache_setup.h"
#include "support/test_files.h"

namespace crv {
namespace {

// gcount cuts the string to what was really read, so a missing or short file gives fewer
// characters instead of trailing zeros that could pass for content.
std::string ReadStart(const std::string& path, size_t bytes) {
  std::ifstream file(path, std::ios::binary);
  std::string start(bytes, '\0');
  file.read(start.data(), static_cast<std::streamsize>(bytes));
  return start.substr(0, static_cast<size_t>(file.gcount()));
}

TEST(RasterImage, RandomRowsThroughTheCacheMatchAPlainArray) {
  SmallRasterCache cache;
  constexpr int32_t kSize = 2000;
  std::string fileName;
  {
    auto image = CreateRasterImage(RIT_RGB, kSize, kSize, 300);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->hasTempFile);
    size_t resident = 0;
    for (const auto& chunk : image->rowChunks) resident += chunk.size();
    // One row is 2000 x 3 = 6000 bytes, so at most 24 rows, 144,000 of the image's 12,000,000
    // bytes, stay in memory, and random fetches keep pushing rows out.
    EXPECT_LE(resident, size_t{24} * 6000);
    fileName = image->tempFileName;
    EXPECT_NE(fileName.find("/FRM"), std::string::npos);
    EXPECT_TRUE(fileName.ends_with(".TMP"));
    EXPECT_EQ(ReadStart(fileName, 5), "CACHE");

    // Starts as zeros because a pixel that was never written must read as zero, even after its row
    // has been to the file and back.
    std::vector<uint8_t> plain(size_t{kSize} * kSize * 3, 0);
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
      const int32_t row = static_cast<int32_t>(random() % kSize);
      const int32_t x = static_cast<int32_t>(random() % kSize);
      uint8_t* expected = &plain[(size_t(row) * kSize + x) * 3];
      if (random() % 2) {
        uint8_t* pixel = GetRasterRow(image.get(), x, row, true);
        ASSERT_TRUE(pixel);
        for (int c = 0; c < 3; ++c) pixel[c] = expected[c] = static_cast<uint8_t>(random());
      } else {
        const uint8_t* pixel = GetRasterRow(image.get(), x, row, false);
        ASSERT_TRUE(pixel);
        ASSERT_EQ(std::memcmp(pixel, expected, 3), 0) << "row " << row << " x " << x;
      }
    }
    for (int32_t row = 0; row < kSize; ++row) {
      const uint8_t* bytes = GetRasterRow(image.get(), 0, row, false);
      ASSERT_TRUE(bytes);
      ASSERT_EQ(std::memcmp(bytes, &plain[size_t(row) * kSize * 3], kSize * 3), 0) << row;
    }
    EXPECT_LT(GetRasterResidentPercent(image.get()), 5);
  }
  EXPECT_FALSE(std::ifstream(fileName).good());
  EXPECT_EQ(cache.CountFiles(), 0);
}

TEST(RasterImage, AFullDiskIsReportedAndLosesNoAcceptedRow) {
  SmallRasterCache cache;
  constexpr int32_t kWidth = 100, kHeight = 200;  // 300 bytes a row
  auto image = CreateRasterImage(RIT_RGB, kWidth, kHeight, 0);
  ASSERT_TRUE(image && image->hasTempFile);
  // Only the first 60 rows' places can be written.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Going past the file size limit raises SIGXFSZ, which ends the process by default; ignored, the
  // write fails with an error instead and the cache can report it.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers the soft limit alone, since an unprivileged process could not raise a lowered hard
  // limit again. The file has 5 bytes of marker and then 300 bytes a row, so the limit is 18,005.
  small.rlim_cur = 5 + 60 * 300;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  {
    // Runs on an early return from an ASSERT as well; otherwise the limit would stay on and break
    // file writing in later tests.
    const ScopeExit restore([&] {
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, oldHandler);
    });
    SetRasterError(0);
    // A row that cannot be had is never null: it is the scratch row, whose writes are lost and
    // which gives its fill to the next reader.
    std::vector<bool> accepted(kHeight);
    for (int32_t row = 0; row < kHeight; ++row) {
      uint8_t* bytes = GetRasterRow(image.get(), 0, row, true);
      ASSERT_NE(bytes, nullptr) << row;
      // The address tells a refused row from a real one, as both are non-null. The value written
      // below, row + 1, runs from 1 to 200, so it fits a byte and never equals the zero of an
      // untouched row.
      accepted[row] = bytes != image->scratchRow.data();
      if (!accepted[row]) {
        // An earlier refused row has overwritten the scratch row with its own number, so finding
        // the fill here shows that it is refilled before it is handed out again.
        EXPECT_EQ(bytes[299], kScratchRowFill) << row;
      }
      std::memset(bytes, row + 1, 300);
    }
    EXPECT_EQ(GetRasterError(), RASTER_WRITE_FAILED);
    EXPECT_FALSE(accepted[kHeight - 1]);
    EXPECT_TRUE(accepted[0]);
    // Lifted before reading back: fetching a row can push out one that still has to be written,
    // and that write must now succeed.
    setrlimit(RLIMIT_FSIZE, &saved);
    for (int32_t row = 0; row < kHeight; ++row) {
      if (!accepted[row]) continue;
      const uint8_t* bytes = GetRasterRow(image.get(), 0, row, false);
      ASSERT_TRUE(bytes);
      EXPECT_EQ(bytes[299], uint8_t(row + 1)) << row;
    }
  }
}

TEST(RasterImage, CreationChecksSizesAndMemory) {
  SetFreeGlobalSpaceForTesting(uint64_t{1} << 30);
  SetRasterCacheOptions(nullptr, 100, 256);
  const ScopeExit restore([] { SetFreeGlobalSpaceForTesting(std::nullopt); });
  // Height 16384 is refused for its row table, while 40000 gets the height error instead, so that
  // check comes first. 16383, tried further down, is accepted.
  const struct {
    int16_t type;
    int32_t width, height;
    int16_t error;
  } failures[] = {{RIT_GRAY, 10, 16384, RASTER_TABLE_TOO_LARGE},
                  {RIT_GRAY, 10, 40000, RASTER_HEIGHT_TOO_LARGE},
                  {RIT_GRAY, 40000, 10, RASTER_WIDTH_TOO_LARGE}};
  for (const auto& [type, width, height, error] : failures) {
    SetRasterError(-1);
    EXPECT_FALSE(CreateRasterImage(type, width, height, 0));
    EXPECT_EQ(GetRasterError(), error) << width << " x " << height;
  }
  SetRasterError(-1);
  // An empty width gives no image but leaves the error code alone, so callers must test the
  // returned pointer, not the code.
  EXPECT_FALSE(CreateRasterImage(RIT_GRAY, 0, 10, 0));
  EXPECT_EQ(GetRasterError(), -1);
  auto tall = CreateRasterImage(RIT_MONO, 9, 16383, 0);
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->rowBytes, 2);
  EXPECT_EQ(tall->resolution, 75);
  EXPECT_FALSE(tall->hasTempFile);
  EXPECT_EQ(GetRasterResidentPercent(tall.get()), 100);
}

TEST(RasterImage, NewRowsTakeTheFillByteAndRowsOutsideGiveTheScratchRow) {
  SmallRasterCache cache;
  auto image = CreateRasterImage(RIT_GRAY, 500, 100, 0);
  ASSERT_TRUE(image);
  SetRasterFillByte(image.get(), 0x177);
  EXPECT_EQ(GetRasterFillByte(image.get()), 0x77);
  // Valid rows are 0 to 99. The scratch row belongs to the image, so without an image there is
  // nothing to return but null.
  EXPECT_EQ(GetRasterRow(image.get(), 0, -1, false), image->scratchRow.data());
  EXPECT_EQ(GetRasterRow(image.get(), 0, 100, true), image->scratchRow.data());
  EXPECT_EQ(GetRasterRow(nullptr, 0, 0, false), nullptr);
  for (int32_t row = 0; row < 100; ++row) {
    const uint8_t* bytes = GetRasterRow(image.get(), 0, row, false);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes[row], 0x77);
  }
  // Evicted and fetched again, a row keeps its bytes.
  EXPECT_EQ(GetRasterRow(image.get(), 7, 3, false)[0], 0x77);
}

TEST(RasterImage, MonoRowsAreExpandedAndPackedBackWhenAnotherRowIsAsked) {
  SmallRasterCache cache;
  auto image = CreateRasterImage(RIT_MONO, 10, 3, 0);
  ASSERT_TRUE(image);
  // The expanded form has one byte a pixel, 255 for a set one. Changes stay there until a
  // different row is expanded, which is why the packed row still reads 0 below.
  uint8_t* expanded = GetRasterRowExpanded(image.get(), 0, 1, true);
  ASSERT_TRUE(expanded);
  expanded[0] = 255;
  expanded[9] = 255;
  EXPECT_EQ(GetRasterRow(image.get(), 0, 1, false)[0], 0);
  // Asking for row 2 is what packs row 1. Its pixel 0 is the top bit of byte 0, 0x80; pixel 9 is
  // the second bit from the top of byte 1, 0x40.
  ASSERT_TRUE(GetRasterRowExpanded(image.get(), 0, 2, false));
  const uint8_t* packed = GetRasterRow(image.get(), 0, 1, false);
  EXPECT_EQ(packed[0], 0x80);
  EXPECT_EQ(packed[1], 0x40);
  EXPECT_EQ(image->expandedRowIndex, -1);
}

TEST(RasterImage, CopiesMoveRowsWhereverTheyLive) {
  SmallRasterCache cache;
  auto source = CreateRasterImage(RIT_RGB, 1000, 300, 0);
  ASSERT_TRUE(source && source->hasTempFile);
  for (int32_t row = 0; row < 300; ++row) {
    uint8_t* bytes = GetRasterRow(source.get(), 0, row, true);
    ASSERT_TRUE(bytes);
    for (int i = 0; i < 3000; ++i) bytes[i] = static_cast<uint8_t>(row * 7 + i);
  }
  auto copy = CopyRasterImage(source.get(), nullptr);
  ASSERT_TRUE(copy);
  // Right and bottom are inclusive: 19 - 10 + 1 = 10 columns and 279 - 20 + 1 = 260 rows.
  const RasterRect part{10, 20, 19, 279};
  auto cut = CopyRasterImage(source.get(), &part);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->width, 10);
  EXPECT_EQ(cut->height, 260);
  for (int32_t row = 0; row < 300; row += 13) {
    const uint8_t* bytes = GetRasterRow(copy.get(), 0, row, false);
    ASSERT_TRUE(bytes);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(bytes[i], uint8_t(row * 7 + i)) << row;
    if (row < 20 || row > 279) continue;
    // Row 0 of the cut is source row 20, and its first byte is source byte 30, as column 10 starts
    // 10 x 3 bytes in.
    const uint8_t* piece = GetRasterRow(cut.get(), 0, row - 20, false);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(piece[i], uint8_t(row * 7 + 30 + i)) << row;
  }
}

TEST(RasterPalette, DefaultCubeAndFirstNearestEntry) {
  auto palette = CreateDefaultRasterPalette();
  EXPECT_EQ(palette->count, 256);
  // The cube steps each channel by 51 with red slowest: index 5 x 36 + 0 x 6 + 3 = 183 holds (5 x
  // 51, 0, 3 x 51). It fills entries 0 to 215; entry 230 is a grey.
  EXPECT_EQ(palette->entries[5 * 36 + 0 * 6 + 3], (RasterRgb{255, 0, 153}));
  EXPECT_EQ(palette->entries[230], (RasterRgb{230, 230, 230}));
  EXPECT_EQ(FindRasterPaletteIndex(palette.get(), {255, 0, 0}), 180);
  EXPECT_EQ(FindRasterPaletteIndex(palette.get(), {0, 0, 0}), 0);
  // (26, 26, 26) is as near to 0 as to 51; the first entry keeps a tie.
  RasterPalette two;
  two.count = 2;
  two.entries[0] = {0, 0, 0};
  two.entries[1] = {52, 52, 52};
  // 26 lies 26 away from both 0 and 52. With red at 27 the distances are 27 and 25, and the second
  // entry wins.
  EXPECT_EQ(FindRasterPaletteIndex(&two, {26, 26, 26}), 0);
  EXPECT_EQ(FindRasterPaletteIndex(&two, {27, 26, 26}), 1);
  RasterPalette empty;
  EXPECT_EQ(FindRasterPaletteIndex(&empty, {9, 9, 9}), 0);
  EXPECT_EQ(FindRasterPaletteIndex(nullptr, {9, 9, 9}), 0);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(RasterImage, RowsLoadFromAFileIntoMemoryAndTheCache) {
  SmallRasterCache cache;
  constexpr int32_t kWidth = 1000, kHeight = 100;  // 24 rows resident, the rest on file
  Bytes rows(size_t{kWidth} * 3 * kHeight);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 / 3);
  const TemporaryFolder folder;
  WriteWholeFile(folder / "rows", rows);
  for (const bool invert : {false, true}) {
    auto image = CreateRasterImage(RIT_RGB, kWidth, kHeight, 0);
    ASSERT_TRUE(image && image->hasTempFile);
    const HFILE file = _lopen((folder / "rows").c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    int32_t lastDone = 0, total = 0;
    auto note = [&](int32_t done, int32_t all, int16_t) {
      lastDone = done;
      total = all;
      return 0;
    };
    const RasterProgress progress = note;
    EXPECT_EQ(LoadRasterRowsFromFile(image.get(), file, invert, &progress), kHeight);
    _lclose(file);
    EXPECT_EQ(total, kWidth * 3 * kHeight / 1024);
    EXPECT_GE(lastDone, total - 5);  // each of the five reads counts its whole KB alone
    for (int32_t row = kHeight - 1; row >= 0; row -= 3) {
      const uint8_t* bytes = GetRasterRow(image.get(), 0, row, false);
      ASSERT_TRUE(bytes);
      for (int32_t i = 0; i < kWidth * 3; i += 101) {
        const uint8_t expected = rows[size_t(row) * kWidth * 3 + size_t(i)];
        ASSERT_EQ(bytes[i], invert ? uint8_t(~expected) : expected) << row << " " << i;
      }
    }
  }
  // One row more than the file holds: the load fails as a whole instead of returning the 100 rows
  // it could read.
  auto image = CreateRasterImage(RIT_RGB, kWidth, kHeight + 1, 0);
  const HFILE file = _lopen((folder / "rows").c_str(), OF_READ);
  EXPECT_EQ(LoadRasterRowsFromFile(image.get(), file, false, nullptr), -1);  // a short file
  _lclose(file);
  EXPECT_EQ(LoadRasterRowsFromFile(nullptr, file, false, nullptr), -1);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Writes every row with bytes of its own and reads them all back.
void ExpectEveryRowKept(RasterImage& image) {
  // 31 is odd, so rows fewer than 256 apart get different bytes. An ASSERT in this helper leaves
  // the helper alone; the calling test goes on.
  const auto bytesOf = [](int32_t row, int32_t i) { return uint8_t(row * 31 + i * 7); };
  for (int32_t row = 0; row < image.height; ++row) {
    uint8_t* bytes = GetRasterRow(&image, 0, row, true);
    ASSERT_TRUE(bytes);
    for (int32_t i = 0; i < image.rowBytes; ++i) bytes[i] = bytesOf(row, i);
  }
  for (int32_t row = image.height - 1; row >= 0; --row) {
    const uint8_t* bytes = GetRasterRow(&image, 0, row, false);
    ASSERT_TRUE(bytes);
    for (int32_t i = 0; i < image.rowBytes; i += 37) ASSERT_EQ(bytes[i], bytesOf(row, i)) << row;
  }
}

TEST(RasterImage, RowsTheMemoryRefusesInOneBlockAreAskedForInSmallerOnes) {
  // 3,000 bytes a row, 21 rows to a 64 KB chunk. The memory grants blocks of 400,000 bytes.
  SmallRasterCache cache;
  SetLargestRowBlockForTesting(400'000);
  const ScopeExit restore([] { SetLargestRowBlockForTesting(std::nullopt); });
  // With the percentage at 100, 1,500,000 / 3000 gives 500 rows in memory, while 10,000,000 covers
  // the image's 6,000,000 bytes. A block of 400,000 holds 133 rows at most, so both cases need
  // several.
  const struct {
    uint64_t freeSpace;
    bool paged;
    size_t resident;
  } cases[] = {
      // Room for 500 rows of the 2,000: the rest page through the file.
      {1'500'000, true, 500},
      // Room for every row, in several blocks.
      {10'000'000, false, 2000},
  };
  for (const auto& c : cases) {
    SetFreeGlobalSpaceForTesting(c.freeSpace);
    SetRasterCacheOptions(cache.directory().c_str(), 0, 100);
    auto image = CreateRasterImage(RIT_RGB, 1000, 2000, 0);
    ASSERT_TRUE(image) << c.freeSpace;
    EXPECT_EQ(image->hasTempFile, c.paged);
    EXPECT_GT(image->rowChunks.size(), 1u);
    size_t resident = 0;
    for (const auto& chunk : image->rowChunks) {
      EXPECT_LE(chunk.size(), 400'000u);
      resident += chunk.size() / 3000;
    }
    EXPECT_EQ(resident, c.resident);
    ExpectEveryRowKept(*image);
  }
  // Not even the 24 rows an image needs.
  SetLargestRowBlockForTesting(23 * 3000);
  SetRasterError(-1);
  // Free space is still the 10,000,000 of the last case, so the block limit of 69,000 bytes, one
  // row short, is the reason for the refusal.
  EXPECT_FALSE(CreateRasterImage(RIT_RGB, 1000, 2000, 0));
  EXPECT_EQ(GetRasterError(), RASTER_NO_ROW_MEMORY);
}

TEST(RasterImage, RowsLoadWholeAfterRowsWereFetched) {
  SmallRasterCache cache;
  constexpr int32_t kWidth = 1000, kHeight = 100;
  Bytes rows(size_t{kWidth} * 3 * kHeight);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 5 / 7);
  const TemporaryFolder folder;
  WriteWholeFile(folder / "rows", rows);
  // One percent is 4,000 bytes, little more than one row, so the minimum of 24 rows applies; 100
  // percent has room for all 300,000 bytes.
  const struct {
    int16_t percent;  // of 400,000 bytes: 1 leaves 24 rows resident, 100 every row
    bool paged;
  } cases[] = {{1, true}, {100, false}};
  for (const auto& c : cases) {
    SetRasterCacheOptions(cache.directory().c_str(), 0, c.percent);
    auto image = CreateRasterImage(RIT_RGB, kWidth, kHeight, 0);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->hasTempFile, c.paged);
    // Rows inside and past the first buffers, written with bytes the file replaces.
    for (const int32_t row : {0, 50, 99}) {
      // These rows are fetched for writing before the load. If their old contents survived in
      // memory or were written out afterwards, 0xEE would turn up in place of the loaded bytes.
      uint8_t* bytes = GetRasterRow(image.get(), 0, row, true);
      ASSERT_TRUE(bytes);
      std::memset(bytes, 0xEE, kWidth * 3);
    }
    const HFILE file = _lopen((folder / "rows").c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(LoadRasterRowsFromFile(image.get(), file, false, nullptr), kHeight);
    _lclose(file);
    for (int32_t row = 0; row < kHeight; ++row) {
      const uint8_t* bytes = GetRasterRow(image.get(), 0, row, false);
      ASSERT_TRUE(bytes);
      ASSERT_EQ(std::memcmp(bytes, &rows[size_t(row) * kWidth * 3], kWidth * 3), 0)
          << row << (c.paged ? " paged" : "");
    }
  }
}

TEST(RasterImage, TemporaryFilesLiveInLongDirectoriesForTheirOwnerAlone) {
  SmallRasterCache cache;
  const std::string deep = cache.directory() + "/" + std::string(90, 'd');
  ASSERT_TRUE(std::filesystem::create_directory(deep));
  SetRasterCacheOptions(deep.c_str(), 0, 1);
  auto first = CreateRasterImage(RIT_GRAY, 100, 100, 0);
  auto second = CreateRasterImage(RIT_GRAY, 100, 100, 0);
  ASSERT_TRUE(first && second && first->hasTempFile && second->hasTempFile);
  EXPECT_GT(first->tempFileName.size(), 100u);
  EXPECT_NE(first->tempFileName, second->tempFileName);
  const auto permissions = std::filesystem::status(first->tempFileName).permissions();
  EXPECT_EQ(permissions & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string name = first->tempFileName;
  DestroyRasterImage(std::move(first));
  EXPECT_FALSE(std::filesystem::exists(name));
}

}  // namespace
}  // namespace crv
