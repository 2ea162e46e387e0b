// A dictionary file outside the library, open for reading only, with one owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace crv {

class DictionaryFile {
 public:
  DictionaryFile() = default;
  DictionaryFile(const DictionaryFile&) = delete;
  DictionaryFile& operator=(const DictionaryFile&) = delete;
  DictionaryFile(DictionaryFile&& other) noexcept;
  DictionaryFile& operator=(DictionaryFile&& other) noexcept;
  ~DictionaryFile() { CloseFile(); }

  // Opens the plain file read-only; an empty name, a pipe, a device or a folder opens nothing.
  [[nodiscard]] bool OpenFileByName(const std::string& path);
  void CloseFile();
  bool is_open() const { return descriptor_ >= 0; }

  [[nodiscard]] bool SeekFile(uint64_t offset);
  // One read that must deliver every byte.
  [[nodiscard]] bool ReadDirect(std::span<uint8_t> buffer);
  // Reads in pieces of at most 1024 bytes until the buffer is full, a piece comes short or a read
  // fails; answers the bytes read.
  size_t ReadChunked(std::span<uint8_t> buffer);
  [[nodiscard]] bool ReadExact(std::span<uint8_t> buffer) {
    return ReadChunked(buffer) == buffer.size();
  }

 private:
  int descriptor_ = -1;
};

// Whether the path names a file that may be read.
bool IsReadable(const std::string& path);

}  // namespace crv
