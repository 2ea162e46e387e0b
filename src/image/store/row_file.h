// The temporary file behind a raster image: created exclusively and readable by its owner alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace crv {

struct RowFile {
  int descriptor = -1;
  std::string path;
  int16_t number = 0;
};

// "FRM<number>.TMP" in the directory, the number taken from `counter` (which moves on) and
// passed over while a file of that name exists.
std::optional<RowFile> CreateRowFile(const std::string& directory, int16_t& counter);

// Whole transfers at an offset; false on a short one.
[[nodiscard]] bool ReadRowFile(int descriptor, uint64_t offset, void* bytes, size_t count);
[[nodiscard]] bool WriteRowFile(int descriptor, uint64_t offset, const void* bytes, size_t count);

}  // namespace crv
