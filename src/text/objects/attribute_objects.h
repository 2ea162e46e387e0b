// The attribute object of a stored attribute record, made when text is drawn.
#pragma once

#include <memory>
#include <optional>

#include "base/byte_stream.h"
#include "model/attribute_block.h"

namespace crv {

// None for no record, a registered class or a record its reader refuses.
template <class T, class Reader>
std::unique_ptr<T> RealizeAttribute(const std::optional<AttributeRecord>& record, Reader read) {
  std::unique_ptr<T> object;
  if (!record || record->service) return object;
  ByteReader reader(record->data);
  if (!read(reader, object)) object.reset();
  return object;
}

}  // namespace crv
