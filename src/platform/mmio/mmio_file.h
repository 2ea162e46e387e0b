// The files behind mmio handles: a disk file or a memory buffer, each with a position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "crvrendr/mmio.h"

namespace crv::platform {

class MmioFile {
 public:
  virtual ~MmioFile() = default;

  // The count read, short only at the end; -1 for an error.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // All of `count`, or false with nothing written.
  [[nodiscard]] virtual bool Write(const void* buffer, int32_t count) = 0;
  [[nodiscard]] virtual bool SeekTo(int64_t position) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;
  [[nodiscard]] virtual bool Flush() { return true; }
  [[nodiscard]] virtual bool Close() { return true; }
  virtual void Describe(MMIOINFO& info) const = 0;
};

// Null for a bad handle.
MmioFile* FindFile(HMMIO handle);

}  // namespace crv::platform
