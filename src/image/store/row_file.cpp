/*
 * Creates the numbered temporary file and moves blocks of bytes to and from it at given offsets.
 * Nothing here closes the descriptor or deletes the file; both are left to the caller.
 */
#include "image/store/row_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace crv {
namespace {

// Names tried before giving up, as a directory full of them or one not writable is not fixable.
constexpr int kMaxNameAttempts = 65536;

}  // namespace

std::optional<RowFile> CreateRowFile(const std::string& directory, int16_t& counter) {
  std::string base = directory;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    // Widened before abs so that -32768 has a positive counterpart; the mask then turns 32768 into
    // 0.
    const auto number = static_cast<int16_t>(std::abs(int32_t{counter}) & 0x7FFF);
    counter = static_cast<int16_t>(uint16_t(counter) + 1);
    std::string path = base + "FRM" + std::to_string(number) + ".TMP";
    // O_EXCL makes the test for an existing name and the creation a single step. Only a name
    // already taken leads to another try.
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) return RowFile{descriptor, std::move(path), number};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool ReadRowFile(int descriptor, uint64_t offset, void* bytes, size_t count) {
  auto* at = static_cast<uint8_t*>(bytes);
  while (count > 0) {
    // May deliver less than asked, hence the loop. End of file counts as failure, with the buffer
    // perhaps partly overwritten. The file position is neither used nor moved.
    const ssize_t done = pread(descriptor, at, count, static_cast<off_t>(offset));
    if (done <= 0) return false;
    at += done;
    offset += static_cast<uint64_t>(done);
    count -= static_cast<size_t>(done);
  }
  return true;
}

bool WriteRowFile(int descriptor, uint64_t offset, const void* bytes, size_t count) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // Writing beyond the end extends the file, so rows can be written out in any order.
    const ssize_t done = pwrite(descriptor, at, count, static_cast<off_t>(offset));
    if (done <= 0) return false;
    at += done;
    offset += static_cast<uint64_t>(done);
    count -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace crv
