/*
 * Writes one small RIFF file through the mmio calls and reads it back, on disk and in memory.
 * WriteSample builds nested chunks, and the bytes it should leave are spelled out in kSample,
 * which the reading tests then use as their input, so the two must change together. The offsets
 * expected in those tests, such as 12, 36, 44 and 46, are positions in that same sample. The
 * remaining tests feed hand-made bytes: long runs of empty chunks, sizes larger than the data, and
 * files that are closed, full or absent.
 */
#include "crvrendr/mmio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crvrendr/system.h"
#include "support/test_files.h"

namespace crv {
namespace {

// The codes are compared byte for byte, so the trailing spaces that fill them up to four
// characters count.
const FOURCC kForm = mmioFOURCC('C', 'R', 'V', ' ');
const FOURCC kList = mmioFOURCC('d', 'i', 'd', 's');
const FOURCC kOdd = mmioFOURCC('o', 'd', 'd', ' ');

// A form holding a list of one 3-byte chunk, then a 2-byte chunk, every size fixed on ascent.
void WriteSample(HMMIO file) {
  // The sizes given here are deliberately wrong: kSample holds 38 and 16 in their place, which
  // shows that ascending writes the real ones.
  MMCKINFO form{.cksize = 0x12345678, .fccType = kForm};
  // A failing ASSERT leaves only this helper; the calling test runs on and compares the bytes
  // anyway.
  ASSERT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), 0);
  MMCKINFO list{.cksize = 0x12345678, .fccType = kList};
  ASSERT_EQ(mmioCreateChunk(file, &list, MMIO_CREATELIST), 0);
  MMCKINFO odd{.ckid = kOdd};
  ASSERT_EQ(mmioCreateChunk(file, &odd, 0), 0);
  ASSERT_EQ(mmioWrite(file, "abc", 3), 3);
  // Chunks are closed from the inside out, since the size of each parent includes its children:
  // the list holds 4 bytes of type, 8 of header, 3 of data and 1 of padding, 16 in all.
  ASSERT_EQ(mmioAscend(file, &odd, 0), 0);
  // The pad byte is written but not counted, so the size stays 3.
  EXPECT_EQ(odd.cksize, 3u);
  ASSERT_EQ(mmioAscend(file, &list, 0), 0);
  MMCKINFO even{.ckid = mmioFOURCC('e', 'v', 'e', 'n')};
  ASSERT_EQ(mmioCreateChunk(file, &even, 0), 0);
  ASSERT_EQ(mmioWrite(file, "xy", 2), 2);
  ASSERT_EQ(mmioAscend(file, &even, 0), 0);
  ASSERT_EQ(mmioAscend(file, &form, 0), 0);
}

const Bytes kSample = FromHex(
    "52494646 26000000 43525620"   // RIFF, 38, "CRV "
    "4C495354 10000000 64696473"   // LIST, 16, "dids"
    "6F646420 03000000 616263 00"  // "odd ", 3, abc, pad
    "6576656E 02000000 7879");     // "even", 2, xy

TEST(Mmio, AscentFixesSizesAndPadsToEvenOnDiskAndInMemory) {
  const TemporaryFolder folder;
  const std::string path = folder / "sample.kq8";
  HMMIO disk = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
  ASSERT_NE(disk, nullptr);
  WriteSample(disk);
  // The file is compared after closing, because buffered bytes need not be on disk before that.
  EXPECT_EQ(mmioClose(disk, 0), 0);
  EXPECT_EQ(ReadWholeFile(path), kSample);

  // A memory file that starts smaller than its contents and grows in steps of 16.
  const HGLOBAL block = GlobalAlloc(16);
  MMIOINFO info{.fccIOProc = FOURCC_MEM,
                .pchBuffer = static_cast<uint8_t*>(GlobalLock(block)),
                .cchBuffer = 16,
                .growBy = 16,
                .hMemory = block};
  HMMIO memory = mmioOpen(nullptr, &info, MMIO_READWRITE);
  ASSERT_NE(memory, nullptr);
  WriteSample(memory);
  MMIOINFO grown{};
  ASSERT_EQ(mmioGetInfo(memory, &grown, 0), 0);
  // Growing keeps the handle but may move the memory, so the contents are read through the pointer
  // that mmioGetInfo returns. The 46 bytes take three steps of 16, hence 48.
  EXPECT_EQ(grown.hMemory, block);
  EXPECT_EQ(grown.cchBuffer, 48);
  EXPECT_EQ(grown.lDiskOffset, static_cast<int32_t>(kSample.size()));
  EXPECT_EQ(Bytes(grown.pchBuffer, grown.pchBuffer + kSample.size()), kSample);
  EXPECT_EQ(mmioClose(memory, 0), 0);
  // Closing the memory file leaves the block to the caller, who unlocks and frees it.
  EXPECT_EQ(GlobalSize(block), 48u);
  GlobalUnlock(block);
  EXPECT_TRUE(GlobalFree(block));
}

TEST(Mmio, DescentFindsChunksByKindWithinTheirParent) {
  Bytes bytes = kSample;
  MMIOINFO info{.fccIOProc = FOURCC_MEM,
                .pchBuffer = bytes.data(),
                .cchBuffer = static_cast<int32_t>(bytes.size())};
  HMMIO file = mmioOpen(nullptr, &info, MMIO_READ);
  ASSERT_NE(file, nullptr);

  MMCKINFO form{.fccType = mmioFOURCC('W', 'A', 'V', 'E')};
  EXPECT_EQ(mmioDescend(file, &form, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
  // A search runs from the current position, so the second one has to start at 0 again.
  ASSERT_EQ(mmioSeek(file, 0, SEEK_SET), 0);
  form.fccType = kForm;
  ASSERT_EQ(mmioDescend(file, &form, nullptr, MMIO_FINDRIFF), 0);
  EXPECT_EQ(form.cksize, 38u);
  // The data offset points at the form type, while the position ends up behind it: 8 + 4 = 12.
  EXPECT_EQ(form.dwDataOffset, 8u);
  EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 12);

  MMCKINFO even{.ckid = mmioFOURCC('e', 'v', 'e', 'n')};
  // From 12 the search skips the list's 8-byte header and 16 bytes to reach 36; the data of "even"
  // follows its own header at 44.
  ASSERT_EQ(mmioDescend(file, &even, &form, MMIO_FINDCHUNK), 0) << "the list is passed over";
  EXPECT_EQ(even.dwDataOffset, 44u);
  char data[2];
  EXPECT_EQ(mmioRead(file, data, 2), 2);
  EXPECT_EQ(std::string(data, 2), "xy");
  ASSERT_EQ(mmioAscend(file, &even, 0), 0);
  MMCKINFO next{};
  // The position is now 46, the end of the form (8 + 38), so no chunk is left.
  EXPECT_EQ(mmioDescend(file, &next, &form, 0), MMIOERR_CHUNKNOTFOUND);

  ASSERT_EQ(mmioSeek(file, 12, SEEK_SET), 12);
  MMCKINFO list{.fccType = kList};
  ASSERT_EQ(mmioDescend(file, &list, &form, MMIO_FINDLIST), 0);
  MMCKINFO odd{};
  ASSERT_EQ(mmioDescend(file, &odd, &list, 0), 0);
  EXPECT_EQ(odd.ckid, kOdd);
  EXPECT_EQ(odd.cksize, 3u);
  ASSERT_EQ(mmioAscend(file, &odd, 0), 0);
  EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 36) << "past the pad byte";
  // "even" does start at 36, but the list ends there (20 + 16), so the parent bounds the descent.
  EXPECT_EQ(mmioDescend(file, &odd, &list, 0), MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(mmioClose(file, 0), 0);
}

// Zero bytes read as empty chunks: a search passes over a few, but gives up in a long run of them
// instead of walking a zero-filled tail 8 bytes at a time.
TEST(Mmio, ASearchGivesUpInALongRunOfEmptyChunks) {
  const struct {
    size_t emptyChunks;
    MMRESULT result;
  } cases[] = {{0, 0}, {100, 0}, {5000, MMIOERR_CHUNKNOTFOUND}};
  for (const auto& [emptyChunks, result] : cases) {
    Bytes bytes(8 * emptyChunks, 0);
    const Bytes even = FromHex("6576656E 02000000 7879");
    bytes.insert(bytes.end(), even.begin(), even.end());
    MMIOINFO info{.fccIOProc = FOURCC_MEM,
                  .pchBuffer = bytes.data(),
                  .cchBuffer = static_cast<int32_t>(bytes.size())};
    HMMIO file = mmioOpen(nullptr, &info, MMIO_READ);
    ASSERT_NE(file, nullptr);
    MMCKINFO found{.ckid = mmioFOURCC('e', 'v', 'e', 'n')};
    EXPECT_EQ(mmioDescend(file, &found, nullptr, MMIO_FINDCHUNK), result) << emptyChunks;
    EXPECT_EQ(mmioClose(file, 0), 0);
  }
}

// The position is kept by the file: reads, seeks and a short read at the end all leave it where
// the system would, and bytes appended after opening are not read.
TEST(Mmio, ADiskFileForReadingKnowsWhereItStands) {
  const TemporaryFolder folder;
  const std::string path = folder / "sample.kq8";
  WriteWholeFile(path, kSample);
  HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
  ASSERT_NE(file, nullptr);
  Bytes longer = kSample;
  longer.insert(longer.end(), {1, 2, 3, 4});
  WriteWholeFile(path, longer);
  char data[8];
  EXPECT_EQ(mmioRead(file, data, 4), 4);
  EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 4);
  EXPECT_EQ(mmioSeek(file, 4, SEEK_SET), 4);
  EXPECT_EQ(mmioSeek(file, 32, SEEK_CUR), 36);
  EXPECT_EQ(mmioRead(file, data, 4), 4);
  EXPECT_EQ(std::string(data, 4), "even");
  // The end is still 46, the length at opening, and not the 50 bytes now on disk.
  EXPECT_EQ(mmioSeek(file, -2, SEEK_END), 44);
  EXPECT_EQ(mmioRead(file, data, 8), 2);
  EXPECT_EQ(std::string(data, 2), "xy");
  EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 46);
  EXPECT_EQ(mmioSeek(file, -46, SEEK_CUR), 0);
  EXPECT_EQ(mmioRead(file, data, 4), 4);
  EXPECT_EQ(std::string(data, 4), "RIFF");
  EXPECT_EQ(mmioClose(file, 0), 0);
}

TEST(Mmio, DamagedChunksAndStaleHandlesFailCleanly) {
  // A chunk claiming more than the file holds, and a list cut inside its type.
  for (Bytes bytes : {FromHex("52494646 FFFFFFFF 43525620 6F646420 FFFFFFF0 61"),
                      FromHex("52494646 0A000000 43525620 4C495354 04000000 6469")}) {
    MMIOINFO info{.fccIOProc = FOURCC_MEM,
                  .pchBuffer = bytes.data(),
                  .cchBuffer = static_cast<int32_t>(bytes.size())};
    HMMIO file = mmioOpen(nullptr, &info, MMIO_READ);
    MMCKINFO form{.fccType = kForm};
    ASSERT_EQ(mmioDescend(file, &form, nullptr, MMIO_FINDRIFF), 0);
    MMCKINFO chunk{};
    // Descending may either refuse the damaged chunk or enter it; once entered, its claimed end
    // cannot be reached.
    if (mmioDescend(file, &chunk, &form, 0) == 0) {
      EXPECT_EQ(mmioAscend(file, &chunk, 0), MMIOERR_CANNOTSEEK);
      EXPECT_EQ(mmioDescend(file, &chunk, &form, 0), MMIOERR_CHUNKNOTFOUND);
    }
    EXPECT_EQ(mmioWrite(file, "z", 1), -1) << "a file opened for reading";
    EXPECT_EQ(mmioSeek(file, 1, SEEK_END), -1);
    EXPECT_EQ(mmioClose(file, 0), 0);
    EXPECT_EQ(mmioRead(file, bytes.data(), 1), -1);
    EXPECT_EQ(mmioClose(file, 0), MMIOERR_INVALIDFILE);
  }

  // A memory file without a block to grow in keeps its size.
  Bytes fixed(8);
  MMIOINFO info{.fccIOProc = FOURCC_MEM, .pchBuffer = fixed.data(), .cchBuffer = 8, .growBy = 8};
  HMMIO file = mmioOpen(nullptr, &info, MMIO_READWRITE);
  EXPECT_EQ(mmioWrite(file, "123456789", 9), -1);
  // The refused write of 9 bytes left the position at 0, so 8 bytes still fit exactly.
  EXPECT_EQ(mmioWrite(file, "12345678", 8), 8);
  EXPECT_EQ(fixed, Bytes({'1', '2', '3', '4', '5', '6', '7', '8'}));
  MMCKINFO chunk{.ckid = kOdd};
  // The buffer is full, leaving no room for a chunk header.
  EXPECT_EQ(mmioCreateChunk(file, &chunk, 0), MMIOERR_CANNOTWRITE);
  EXPECT_EQ(mmioClose(file, 0), 0);

  const TemporaryFolder folder;
  info = {};
  EXPECT_EQ(mmioOpen((folder / "absent").c_str(), &info, MMIO_READ), nullptr);
  // The open returns no handle, so the reason comes back in the caller's info.
  EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
}

}  // namespace
}  // namespace crv
