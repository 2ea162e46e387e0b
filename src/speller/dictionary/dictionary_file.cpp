/*
 * Holds one read-only POSIX descriptor, with -1 standing for closed, and gives checked seeks and
 * reads on it. Opening a file first closes the one held before. Seeks and reads share the
 * descriptor's single file position, so each read goes on where the last call left off.
 */
#include "speller/dictionary/dictionary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/system/plain_files.h"

namespace crv {

DictionaryFile::DictionaryFile(DictionaryFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

DictionaryFile& DictionaryFile::operator=(DictionaryFile&& other) noexcept {
  // Without this test a self-assignment would close the very descriptor it is about to take over.
  if (this != &other) {
    CloseFile();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

bool DictionaryFile::OpenFileByName(const std::string& path) {
  CloseFile();
  if (path.empty()) return false;
  // A pipe or a device of that name is refused before it is opened: it would block or never end.
  descriptor_ = platform::OpenPlainFile(path.c_str(), O_RDONLY);
  return descriptor_ >= 0;
}

void DictionaryFile::CloseFile() {
  // The member is already -1 when close runs, so a second call, or the destructor after it, closes
  // nothing.
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
}

bool DictionaryFile::SeekFile(uint64_t offset) {
  return is_open() && ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool DictionaryFile::ReadDirect(std::span<uint8_t> buffer) {
  if (!is_open()) return false;
  const ssize_t read = ::read(descriptor_, buffer.data(), buffer.size());
  // A short read answers false, yet the file position has moved past the bytes that did arrive.
  return read >= 0 && static_cast<size_t>(read) == buffer.size();
}

size_t DictionaryFile::ReadChunked(std::span<uint8_t> buffer) {
  constexpr size_t kPiece = 1024;
  size_t done = 0;
  while (is_open() && done < buffer.size()) {
    const size_t want = std::min(kPiece, buffer.size() - done);
    const ssize_t read = ::read(descriptor_, buffer.data() + done, want);
    if (read <= 0) break;
    done += static_cast<size_t>(read);
    if (static_cast<size_t>(read) < want) break;
  }
  return done;
}

bool IsReadable(const std::string& path) {
  return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace crv
