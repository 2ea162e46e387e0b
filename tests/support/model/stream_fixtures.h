// Streams over bytes made in a test: a reader positioned in the first chunk of a file's first
// LIST, and the item bytes that a writer leaves in a chunk.
#pragma once

#include <functional>
#include <vector>

#include "crvrendr/types.h"
#include "model/riff/riff_stream.h"
#include "support/test_files.h"

namespace crv {

// A stream reading a copy of `file` in memory.
class MemoryStreamReader {
 public:
  explicit MemoryStreamReader(const Bytes& file);
  MemoryStreamReader(const MemoryStreamReader&) = delete;
  MemoryStreamReader& operator=(const MemoryStreamReader&) = delete;
  ~MemoryStreamReader();

  bool opened() const { return opened_; }
  CRiffStream& stream() { return stream_; }
  // Into the first chunk of the next LIST.
  bool EnterFirstChunk();
  // Every byte left in the chunk.
  Bytes ReadAll();

 private:
  HGLOBAL block_;
  CRiffStream stream_;
  bool opened_ = false;
};

// A drawing whose first LIST "dids" holds one chunk "drad" of `items`, stored raw.
Bytes ItemFile(const Bytes& items);

// A memory file written with `method`: a LIST "dids" holding a chunk "drad" for each writer.
Bytes WriteMemoryFile(uint16_t method, const std::vector<std::function<void(CRiffStream&)>>& chunks,
                      uint16_t version = 0);
// The item bytes that `write` leaves in a chunk.
Bytes WrittenItems(const std::function<void(CRiffStream&)>& write);

}  // namespace crv
