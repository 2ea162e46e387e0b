// Metafile handles and their bytes: from a disk file, to and from global blocks.
#include "platform/metafile/metafile_object.h"

#include <cstring>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/metafile/metafile_format.h"

namespace crv::platform {

// The bytes are checked for size and header only; the records are not walked here. The vector is
// moved into the object, so the caller's copy is not needed afterwards.
HMETAFILE EnterMetafile(std::vector<uint8_t> bytes) {
  if (bytes.size() > kMaxMetafileBytes || !ReadHeader(bytes)) return nullptr;
  return AddObject<HMETAFILE>(std::make_shared<Metafile>(std::move(bytes)));
}

std::shared_ptr<Metafile> FindMetafile(HMETAFILE metafile) {
  return FindObject<Metafile>(metafile);
}

}  // namespace crv::platform

using namespace crv::platform;

namespace {

// The whole of a file, or nothing when it cannot be read or is too large to be a metafile.
std::optional<std::vector<uint8_t>> ReadWholeFile(const char* path) {
  const HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return std::nullopt;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> chunk(size_t{1} << 16);
  int32_t read = 0;
  // Zero ends the loop at the end of the file and a negative count on a failed read; the test
  // after the loop tells them apart.
  while ((read = _lread(file, chunk.data(), static_cast<uint32_t>(chunk.size()))) > 0) {
    if (bytes.size() + static_cast<size_t>(read) > kMaxMetafileBytes) {
      // Sends an oversized file down the path of a failed read, after the handle has been closed.
      read = -1;
      break;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
  }
  _lclose(file);
  if (read < 0) return std::nullopt;
  return bytes;
}

}  // namespace

HMETAFILE GetMetaFile(const char* file) {
  if (!file) return nullptr;
  return OrFailure([&]() -> HMETAFILE {
    auto bytes = ReadWholeFile(file);
    return bytes ? EnterMetafile(std::move(*bytes)) : nullptr;
  });
}

bool DeleteMetaFile(HMETAFILE metafile) {
  return OrFailure([&] {
    const auto found = FindMetafile(metafile);
    return found && Objects().Remove(found->Handle());
  });
}

// Moves the metafile into a global block: on success the caller holds the block and the metafile's
// handle is gone.
HGLOBAL GetMetaFileBits(HMETAFILE metafile) {
  return OrFailure([&]() -> HGLOBAL {
    const auto found = FindMetafile(metafile);
    if (!found) return 0;
    const HGLOBAL block = GlobalAlloc(found->bytes.size());
    void* bytes = GlobalLock(block);
    // Covers a failed allocation as well as a failed lock; the metafile is still in place then.
    if (!bytes) {
      GlobalFree(block);
      return 0;
    }
    std::memcpy(bytes, found->bytes.data(), found->bytes.size());
    GlobalUnlock(block);
    // Removed only once the copy is complete. `found` shares ownership, so the bytes outlive the
    // table's entry until the return.
    Objects().Remove(found->Handle());
    return block;
  });
}

HMETAFILE SetMetaFileBits(HGLOBAL block) {
  return OrFailure([&]() -> HMETAFILE {
    const size_t size = GlobalSize(block);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    if (!bytes) return nullptr;
    // The size is tested first, so that a block over the limit is not copied just to be refused.
    const HMETAFILE metafile =
        size > kMaxMetafileBytes ? nullptr : EnterMetafile({bytes, bytes + size});
    GlobalUnlock(block);
    // The metafile has taken the bytes over; a block that held none stays the caller's.
    if (metafile) GlobalFree(block);
    return metafile;
  });
}

// A null buffer asks for the size needed. Otherwise the copy is all or nothing: a buffer of 99
// bytes for a metafile of 100 gets 0 and stays untouched.
uint32_t GetMetaFileBitsEx(HMETAFILE metafile, uint32_t size, void* buffer) {
  return OrFailure([&]() -> uint32_t {
    const auto found = FindMetafile(metafile);
    if (!found) return 0;
    const auto total = static_cast<uint32_t>(found->bytes.size());
    if (!buffer) return total;
    if (size < total) return 0;
    std::memcpy(buffer, found->bytes.data(), total);
    return total;
  });
}

// Copies the bits, so the caller keeps its memory and may release it after the call.
HMETAFILE SetMetaFileBitsEx(uint32_t size, const void* bits) {
  if (!bits || size > kMaxMetafileBytes) return nullptr;
  return OrFailure([&]() -> HMETAFILE {
    const auto* bytes = static_cast<const uint8_t*>(bits);
    return EnterMetafile({bytes, bytes + size});
  });
}
