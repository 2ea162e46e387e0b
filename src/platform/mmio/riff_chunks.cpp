// The RIFF chunk walker over any mmio file.
#include <cstdint>
#include <limits>

#include "crvrendr/mmio.h"
#include "platform/mmio/mmio_file.h"

namespace crv::platform {
namespace {

constexpr int64_t kHeaderSize = 8;
constexpr int64_t kTypeSize = 4;
// Empty chunks passed over in one search before the search gives up: a run of zero bytes reads
// as one empty chunk every 8 bytes, and a search through a zero-filled tail would otherwise take
// time in proportion to it.
constexpr int kMostEmptyChunksSought = 1024;

bool IsContainer(FOURCC id) { return id == FOURCC_RIFF || id == FOURCC_LIST; }

// Data sizes are even on disk; the pad byte is not counted.
int64_t PaddedEnd(int64_t dataOffset, uint32_t size) { return dataOffset + size + (size & 1); }

bool ReadWord(MmioFile& file, uint32_t& word) {
  uint8_t bytes[4];
  if (file.Read(bytes, 4) != 4) return false;
  word = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
  return true;
}

bool WriteWord(MmioFile& file, uint32_t word) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                            static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  return file.Write(bytes, 4);
}

bool Matches(const MMCKINFO& found, const MMCKINFO& wanted, uint32_t flags) {
  if (flags & MMIO_FINDRIFF) return found.ckid == FOURCC_RIFF && found.fccType == wanted.fccType;
  if (flags & MMIO_FINDLIST) return found.ckid == FOURCC_LIST && found.fccType == wanted.fccType;
  if (flags & MMIO_FINDCHUNK) return found.ckid == wanted.ckid;
  return true;
}

// Reads the header at the position; a header that would pass `end` is not there.
bool ReadHeader(MmioFile& file, int64_t end, MMCKINFO& chunk) {
  const int64_t start = file.Position();
  if (start < 0 || start + kHeaderSize > end) return false;
  if (!ReadWord(file, chunk.ckid) || !ReadWord(file, chunk.cksize)) return false;
  chunk.dwDataOffset = static_cast<uint32_t>(start + kHeaderSize);
  chunk.fccType = 0;
  chunk.dwFlags = 0;
  if (!IsContainer(chunk.ckid)) return true;
  return chunk.cksize >= kTypeSize && start + kHeaderSize + kTypeSize <= end &&
         ReadWord(file, chunk.fccType);
}

MMRESULT Descend(MmioFile& file, MMCKINFO& chunk, const MMCKINFO* parent, uint32_t flags) {
  const int64_t end = parent ? PaddedEnd(parent->dwDataOffset, parent->cksize)
                             : std::numeric_limits<int64_t>::max();
  for (int emptyInARow = 0;;) {
    MMCKINFO found{};
    if (!ReadHeader(file, end, found)) return MMIOERR_CHUNKNOTFOUND;
    if (Matches(found, chunk, flags)) {
      chunk = found;
      return 0;
    }
    emptyInARow = found.cksize == 0 ? emptyInARow + 1 : 0;
    if (emptyInARow > kMostEmptyChunksSought) return MMIOERR_CHUNKNOTFOUND;
    if (!file.SeekTo(PaddedEnd(found.dwDataOffset, found.cksize))) return MMIOERR_CHUNKNOTFOUND;
  }
}

// Writes the size that the data really has, and the pad byte after odd data.
MMRESULT FixSize(MmioFile& file, MMCKINFO& chunk) {
  const int64_t end = file.Position();
  const int64_t size = end - chunk.dwDataOffset;
  if (end < 0 || size < 0 || size > std::numeric_limits<uint32_t>::max()) return MMIOERR_CANNOTSEEK;
  if (!file.SeekTo(chunk.dwDataOffset - 4)) return MMIOERR_CANNOTSEEK;
  if (!WriteWord(file, static_cast<uint32_t>(size))) return MMIOERR_CANNOTWRITE;
  if (!file.SeekTo(end)) return MMIOERR_CANNOTSEEK;
  const uint8_t pad = 0;
  if ((size & 1) && !file.Write(&pad, 1)) return MMIOERR_CANNOTWRITE;
  chunk.cksize = static_cast<uint32_t>(size);
  chunk.dwFlags &= ~uint32_t{MMIO_DIRTY};
  return 0;
}

}  // namespace
}  // namespace crv::platform

using namespace crv::platform;

MMRESULT mmioDescend(HMMIO handle, MMCKINFO* chunk, const MMCKINFO* parent, uint32_t flags) {
  MmioFile* file = FindFile(handle);
  if (!file || !chunk) return MMIOERR_INVALIDFILE;
  return Descend(*file, *chunk, parent, flags);
}

MMRESULT mmioAscend(HMMIO handle, MMCKINFO* chunk, uint32_t) {
  MmioFile* file = FindFile(handle);
  if (!file || !chunk) return MMIOERR_INVALIDFILE;
  if (chunk->dwFlags & MMIO_DIRTY) {
    if (const MMRESULT error = FixSize(*file, *chunk)) return error;
  }
  return file->SeekTo(PaddedEnd(chunk->dwDataOffset, chunk->cksize)) ? 0 : MMIOERR_CANNOTSEEK;
}

MMRESULT mmioCreateChunk(HMMIO handle, MMCKINFO* chunk, uint32_t flags) {
  MmioFile* file = FindFile(handle);
  if (!file || !chunk) return MMIOERR_INVALIDFILE;
  const int64_t start = file->Position();
  if (start < 0 || start + kHeaderSize > std::numeric_limits<uint32_t>::max())
    return MMIOERR_CANNOTSEEK;
  if (flags & MMIO_CREATERIFF) chunk->ckid = FOURCC_RIFF;
  if (flags & MMIO_CREATELIST) chunk->ckid = FOURCC_LIST;
  const bool container = flags & (MMIO_CREATERIFF | MMIO_CREATELIST);
  if (!WriteWord(*file, chunk->ckid) || !WriteWord(*file, chunk->cksize) ||
      (container && !WriteWord(*file, chunk->fccType))) {
    return MMIOERR_CANNOTWRITE;
  }
  chunk->dwDataOffset = static_cast<uint32_t>(start + kHeaderSize);
  chunk->dwFlags = MMIO_DIRTY;
  return 0;
}
