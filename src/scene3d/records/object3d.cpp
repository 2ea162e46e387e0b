/*
 * Implements what 3D objects share: cloning and the optional name with its sub-record. ReadName
 * and WriteName mirror each other, and a record without a name sub-record is valid.
 */
#include "scene3d/records/object3d.h"

#include <limits>

#include "base/byte_order.h"

namespace crv {

RefPtr<CObject3D> CObject3D::Clone3D() const { return DynamicRefCast<CObject3D>(Clone()); }

bool CObject3D::SetName(std::optional<std::string_view> text) {
  // Names are NUL-terminated in memory: what follows a NUL is not part of them.
  const std::string_view name = text ? text->substr(0, text->find('\0')) : std::string_view();
  if (name.empty()) {
    name_.reset();
  } else {
    name_.emplace(name);
  }
  return true;
}

// Returns true without consuming anything when another type comes next, and then the current name
// stays. Once a name header is taken, a failure leaves the object unnamed.
bool CObject3D::ReadName(CObjectStream3D& stream) {
  // Four bytes tell: a body-less record may end its stream right after them.
  const auto ahead = stream.stream().Peek(4);
  if (!ahead) return false;
  if (LoadLittle<uint32_t>(ahead->data()) != kSubRecordName3D) return true;
  if (!stream.SkipHeader()) return false;
  name_.reset();
  const auto length = stream.stream().ReadInt32();
  if (!length || *length < 0) return false;
  const auto characters = stream.stream().ReadBytes(static_cast<size_t>(*length));
  if (!characters) return false;
  const std::string text(characters->begin(), characters->end());
  // All stored characters are consumed, but the name ends at the first NUL: of five bytes "ab",
  // NUL, "cd", only "ab" is kept.
  name_.emplace(text.substr(0, text.find('\0')));
  uint32_t type = 0;
  return stream.EndRead(type);
}

bool CObject3D::WriteName(CObjectStream3D& stream) const {
  if (!name_) return true;
  // Leaves room for the 4 bytes NameRecordSize adds, so the stated size also stays within int32_t.
  if (name_->size() > std::numeric_limits<int32_t>::max() - 4u) return false;
  const auto length = static_cast<int32_t>(name_->size());
  return stream.BeginWrite(kSubRecordName3D, NameRecordSize()) &&
         stream.stream().WriteFields(length) &&
         stream.stream().WriteBytes(
             {reinterpret_cast<const uint8_t*>(name_->data()), name_->size()}) &&
         stream.EndWrite(kSubRecordName3D);
}

// Counts the length field and the characters but not the 8-byte header: "Roof" gives 4 + 4 = 8.
uint32_t CObject3D::NameRecordSize() const {
  return name_ ? static_cast<uint32_t>(name_->size()) + 4 : 0;
}

}  // namespace crv
