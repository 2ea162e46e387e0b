// The adapter through which every 3D record body is read and written: sub-record headers
// (a type, then a size that the writer states and no reader trusts) around payload bytes that
// move straight through the drawing stream. A caller makes one on the stack for one scene or
// object and drops it afterwards.
#pragma once

#include <cstdint>

#include "model/riff/item_stream.h"

namespace crv {

// Types of the sub-records inside bodies; the class bodies add their own.
enum SubRecordType3D : uint32_t {
  kSubRecordCamera3D = 0x1000,
  kSubRecordTransform3D = 0x1014,
  kSubRecordVector3D = 0x1028,
  kSubRecordShape3D = 0x103E,
  kSubRecordNode3D = 0x1044,
  kSubRecordName3D = 0x107E,
};

// The header of a sub-record inside a body: its type and the size its writer stated, which no
// reader trusts. There is no trailer.
struct SubRecord3D {
  uint32_t type = 0;
  uint32_t size = 0;
};

class CObjectStream3D {
 public:
  explicit CObjectStream3D(CItemStream& stream) : stream_(stream) {}
  CObjectStream3D(const CObjectStream3D&) = delete;
  CObjectStream3D& operator=(const CObjectStream3D&) = delete;

  [[nodiscard]] bool BeginWrite(uint32_t type, uint32_t size) {
    return stream_.WriteFields(type, size);
  }
  [[nodiscard]] bool BeginRead(uint32_t& type, uint32_t& size) {
    return stream_.ReadFields(type, size);
  }
  // Sub-records have no trailer: these only close what Begin opened.
  [[nodiscard]] bool EndWrite(uint32_t) { return true; }
  [[nodiscard]] bool EndRead(uint32_t&) { return true; }
  // Reads a header whose values nobody needs.
  [[nodiscard]] bool SkipHeader() {
    SubRecord3D header;
    return BeginRead(header.type, header.size);
  }

  CItemStream& stream() { return stream_; }

 private:
  CItemStream& stream_;
};

}  // namespace crv
