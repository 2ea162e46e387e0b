/*
 * Opens disk files and blocks of memory behind one kind of handle and reads, writes, seeks and
 * closes them. mmioOpen chooses between the two by `fccIOProc`, and the object it makes goes into
 * a shared table under a serial number, which is the handle. The other calls look the number up
 * and work through the methods of MmioFile, so they need not know which kind they have. The table
 * owns the objects: mmioClose removes the entry, and the handle is unknown from then on.
 */
#include "platform/mmio/mmio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/live_handles.h"
#include "platform/system/dos_paths.h"
#include "platform/system/plain_files.h"

namespace crv::platform {
namespace {

// Offsets leave through 32-bit signed fields and results, so positions are kept within that range
// although they are computed in 64 bits.
constexpr int64_t kLargestFile = std::numeric_limits<int32_t>::max();

struct CloseStream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// A file opened for reading alone ends where it ended when opened: bytes that another program
// appends later are not read. The position is kept here, so that finding it costs no call of the
// system and a seek to where the file already stands, as leaving an empty chunk is, costs none
// either; a file open for writing seeks every time, as the switch between reading and writing
// needs.
class DiskFile final : public MmioFile {
 public:
  // Takes over the stream. `readLimit` is an offset from the start of the file, not a number of
  // bytes left.
  DiskFile(std::FILE* stream, int64_t readLimit, bool readOnly)
      : stream_(stream), readLimit_(readLimit), readOnly_(readOnly) {}

  int32_t Read(void* buffer, int32_t count) override {
    // The position is negative when ftell failed after a failed write or seek. Reading and writing
    // then refuse until a seek succeeds and makes it known again.
    if (position_ < 0) return -1;
    // With a limit of 100, a read of 20 at 90 is cut to 10. A seek may go past the limit: at 120
    // the difference is -20, which becomes 0, so the read answers the end of the file and not an
    // error.
    count = static_cast<int32_t>(std::clamp<int64_t>(readLimit_ - position_, 0, count));
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), stream_.get());
    position_ += static_cast<int64_t>(got);
    if (got < static_cast<size_t>(count) && std::ferror(stream_.get())) return -1;
    return static_cast<int32_t>(got);
  }
  bool Write(const void* buffer, int32_t count) override {
    if (position_ < 0 || position_ + count > kLargestFile) return false;
    const bool written = std::fwrite(buffer, 1, static_cast<size_t>(count), stream_.get()) ==
                         static_cast<size_t>(count);
    // A failed write may have put out some of its bytes, so the stream is asked where it stands.
    position_ = written ? position_ + count : std::ftell(stream_.get());
    return written;
  }
  bool SeekTo(int64_t position) override {
    if (position < 0 || position > kLargestFile) return false;
    if (readOnly_ && position == position_) return true;
    const bool moved = std::fseek(stream_.get(), static_cast<long>(position), SEEK_SET) == 0;
    position_ = moved ? position : std::ftell(stream_.get());
    return moved;
  }
  int64_t Position() const override { return position_; }
  int64_t Size() const override {
    if (readOnly_) return readLimit_;
    // The stream really moves to the end and back, while `position_` keeps its value. If either
    // move fails the answer is -1, which makes mmioSeek fail.
    if (std::fseek(stream_.get(), 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(stream_.get());
    return std::fseek(stream_.get(), static_cast<long>(position_), SEEK_SET) == 0 ? end : -1;
  }
  bool Flush() override { return std::fflush(stream_.get()) == 0; }
  // Released before closing, so that the deleter does not close the stream a second time. fclose
  // also writes what is still buffered, so a full disk may show only here.
  bool Close() override { return std::fclose(stream_.release()) == 0; }
  void Describe(MMIOINFO& info) const override {
    info = {.fccIOProc = FOURCC_DOS, .lDiskOffset = static_cast<int32_t>(Position())};
  }

 private:
  std::unique_ptr<std::FILE, CloseStream> stream_;
  int64_t readLimit_;
  bool readOnly_;
  int64_t position_ = 0;
};

// The bytes belong to the caller; a file that grows moves them within the caller's block.
class MemoryFile final : public MmioFile {
 public:
  MemoryFile(const MMIOINFO& info, bool writable) : info_(info), writable_(writable) {}

  int32_t Read(void* buffer, int32_t count) override {
    // SeekTo keeps the position within the size, so the difference is not negative. At 8 in a
    // block of 10 a read of 5 gets 2 bytes, and the next gets 0.
    const int32_t got = static_cast<int32_t>(std::min<int64_t>(count, Size() - position_));
    if (got > 0) std::memcpy(buffer, info_.pchBuffer + position_, static_cast<size_t>(got));
    position_ += got;
    return got;
  }
  bool Write(const void* buffer, int32_t count) override {
    const int64_t end = position_ + count;
    if (!writable_) return false;
    // Growth comes before the copy: when the block cannot grow, nothing is written and the
    // position stays.
    if (end > Size() && !GrowTo(end)) return false;
    if (count > 0) std::memcpy(info_.pchBuffer + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return true;
  }
  bool SeekTo(int64_t position) override {
    // The end itself is allowed, as that is where appending starts; unlike in a disk file, a
    // position beyond it is refused.
    if (position < 0 || position > Size()) return false;
    position_ = position;
    return true;
  }
  int64_t Position() const override { return position_; }
  int64_t Size() const override { return info_.cchBuffer; }
  void Describe(MMIOINFO& info) const override {
    info = info_;
    info.lDiskOffset = static_cast<int32_t>(position_);
  }

 private:
  // In whole steps of growBy, the new bytes zero.
  bool GrowTo(int64_t end) {
    // A block grows only when the caller gave both a step and a memory handle; otherwise its size
    // is fixed.
    if (info_.growBy <= 0 || !info_.hMemory || end > kLargestFile) return false;
    // Rounded up to whole steps. A block of 100 with steps of 64 that must reach 170 lacks 70
    // bytes, so it takes two steps and becomes 228.
    const int64_t steps = (end - Size() + info_.growBy - 1) / info_.growBy;
    const int64_t size = std::min(Size() + steps * info_.growBy, kLargestFile);
    // Unlocked so that the block is free to move, then locked again even when it did not grow,
    // because the old bytes are still in use and need a valid address.
    GlobalUnlock(info_.hMemory);
    const bool grown = GlobalReAlloc(info_.hMemory, static_cast<size_t>(size)) != 0;
    auto* bytes = static_cast<uint8_t*>(GlobalLock(info_.hMemory));
    if (!bytes) return false;
    info_.pchBuffer = bytes;
    if (grown) info_.cchBuffer = static_cast<int32_t>(size);
    return grown;
  }

  MMIOINFO info_;
  bool writable_;
  int64_t position_ = 0;
};

// The serial is raised before it is used, so the first handle is 1 and null stays free to mean
// failure.
struct FileTable {
  std::unordered_map<uintptr_t, std::unique_ptr<MmioFile>> files;
  uintptr_t lastSerial = 0;
};

FileTable& Files() { return Immortal<FileTable>(); }

// Both fields describe the same access, once for opening the descriptor and once for fdopen, which
// needs a mode that the descriptor allows.
struct OpenMode {
  int flags;
  const char* stdio;
};

std::optional<OpenMode> DiskMode(uint32_t flags) {
  const bool create = flags & MMIO_CREATE;
  switch (flags & 3) {
    case MMIO_READ:
      if (create) return std::nullopt;
      return OpenMode{O_RDONLY, "rb"};
    case MMIO_WRITE:
      // Without MMIO_CREATE the file keeps its contents and is opened for reading too, since "r+b"
      // needs both.
      return create ? OpenMode{O_WRONLY | O_CREAT | O_TRUNC, "wb"} : OpenMode{O_RDWR, "r+b"};
    case MMIO_READWRITE:
      return create ? OpenMode{O_RDWR | O_CREAT | O_TRUNC, "w+b"} : OpenMode{O_RDWR, "r+b"};
    default: return std::nullopt;
  }
}

// No open waits for the other end of a pipe; once open, writes wait for a slow reader as usual. A
// file to be read must be a plain file, read no further than its size at opening: a pipe would
// block and a device may never end.
std::unique_ptr<MmioFile> OpenDisk(const char* path, uint32_t flags, MMRESULT& error) {
  const auto mode = DiskMode(flags);
  // Set before the first check, so that each early return reports a failure; only a missing file
  // gets a code of its own, and success clears it.
  error = MMIOERR_CANNOTOPEN;
  const auto native = NativePath(path);
  if (!native || !mode) return nullptr;
  const int descriptor = OpenCheckedFile(native->c_str(), mode->flags, 0666);
  if (descriptor < 0) {
    if (errno == ENOENT) error = MMIOERR_FILENOTFOUND;
    return nullptr;
  }
  int64_t readLimit = kLargestFile;
  struct stat facts {};
  if (mode->flags == O_RDONLY && fstat(descriptor, &facts) == 0)
    readLimit = std::min<int64_t>(facts.st_size, kLargestFile);
  std::FILE* stream = fdopen(descriptor, mode->stdio);
  if (!stream) {
    // The stream owns the descriptor only once fdopen has succeeded; until then it must be closed
    // here.
    close(descriptor);
    return nullptr;
  }
  error = 0;
  return std::make_unique<DiskFile>(stream, readLimit, mode->flags == O_RDONLY);
}

std::unique_ptr<MmioFile> OpenMemory(const MMIOINFO& info, uint32_t flags, MMRESULT& error) {
  // An empty block may come without a pointer; one that claims bytes may not.
  if (info.cchBuffer < 0 || (info.cchBuffer > 0 && !info.pchBuffer)) {
    error = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  return std::make_unique<MemoryFile>(info, (flags & 3) != MMIO_READ);
}

HMMIO Add(std::unique_ptr<MmioFile> file) {
  FileTable& table = Files();
  // A number that is never given out again, not an address.
  const uintptr_t serial = ++table.lastSerial;
  table.files.emplace(serial, std::move(file));
  return reinterpret_cast<HMMIO>(serial);  // NOLINT
}

}  // namespace

// The pointer is borrowed from the table and holds until mmioClose erases the entry; adding other
// files does not move the object.
MmioFile* FindFile(HMMIO handle) {
  const auto& files = Files().files;
  const auto found = files.find(reinterpret_cast<uintptr_t>(handle));  // NOLINT
  return found == files.end() ? nullptr : found->second.get();
}

size_t CountMmioFiles() { return Files().files.size(); }

}  // namespace crv::platform

using namespace crv::platform;

HMMIO mmioOpen(const char* path, MMIOINFO* info, uint32_t flags) {
  return OrFailure([&]() -> HMMIO {
    MMRESULT error = 0;
    auto file = info && info->fccIOProc == FOURCC_MEM ? OpenMemory(*info, flags, error)
                                                      : OpenDisk(path, flags, error);
    // Written on success as well, where it is zero, so an old error does not linger in the
    // caller's structure.
    if (info) info->wErrorRet = error;
    return file ? Add(std::move(file)) : nullptr;
  });
}

MMRESULT mmioClose(HMMIO handle, uint32_t) {
  return OrFailure([&]() -> MMRESULT {
    const auto found = Files().files.find(reinterpret_cast<uintptr_t>(handle));  // NOLINT
    if (found == Files().files.end()) return MMIOERR_INVALIDFILE;
    const bool closed = found->second->Close();
    // Erased even when closing failed, so a handle cannot be closed twice; the failure is still
    // reported.
    Files().files.erase(found);
    return closed ? 0 : MMIOERR_CANNOTCLOSE;
  });
}

int32_t mmioRead(HMMIO handle, void* buffer, int32_t count) {
  MmioFile* file = FindFile(handle);
  if (!file || count < 0 || (count > 0 && !buffer)) return -1;
  return file->Read(buffer, count);
}

int32_t mmioWrite(HMMIO handle, const void* buffer, int32_t count) {
  MmioFile* file = FindFile(handle);
  if (!file || count < 0 || (count > 0 && !buffer)) return -1;
  // All or nothing for the caller: either the full count or -1, even if a disk file took part of
  // the bytes.
  return OrFailure([&] { return file->Write(buffer, count); }) ? count : -1;
}

int32_t mmioSeek(HMMIO handle, int32_t offset, int origin) {
  MmioFile* file = FindFile(handle);
  if (!file) return -1;
  int64_t base = 0;
  switch (origin) {
    case SEEK_SET: break;
    case SEEK_CUR: base = file->Position(); break;
    case SEEK_END: base = file->Size(); break;
    default: return -1;
  }
  // The offset is added to the base, also from the end: -4 in a file of 100 bytes gives 96. The
  // sum is made in 64 bits and SeekTo refuses one out of range, so the cast below loses nothing.
  if (base < 0 || !file->SeekTo(base + offset)) return -1;
  return static_cast<int32_t>(base + offset);
}

MMRESULT mmioFlush(HMMIO handle, uint32_t) {
  MmioFile* file = FindFile(handle);
  if (!file) return MMIOERR_INVALIDFILE;
  return file->Flush() ? 0 : MMIOERR_CANNOTWRITE;
}

MMRESULT mmioGetInfo(HMMIO handle, MMIOINFO* info, uint32_t) {
  const MmioFile* file = FindFile(handle);
  if (!file || !info) return MMIOERR_INVALIDFILE;
  file->Describe(*info);
  return 0;
}
