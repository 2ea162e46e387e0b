// A recorded picture behind an HMETAFILE: the metafile's bytes, header first, as stored in memory
// or on disk. A metafile never changes once made, so a player may read it while it plays.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "crvrendr/gdi.h"
#include "platform/gdi/object_table.h"

namespace crv::platform {

class Metafile final : public HandleObject {
 public:
  static constexpr HandleKind kKind = HandleKind::Metafile;
  explicit Metafile(std::vector<uint8_t> bytes) : HandleObject(kKind), bytes(std::move(bytes)) {}

  const std::vector<uint8_t> bytes;
};

// A handle for bytes that begin with a header this layer plays; null otherwise.
HMETAFILE EnterMetafile(std::vector<uint8_t> bytes);
std::shared_ptr<Metafile> FindMetafile(HMETAFILE metafile);

}  // namespace crv::platform
