/*
 * Reads a document's format version from its properties and edits its owning list of sections.
 */
#include "model/document.h"

#include <algorithm>

namespace crv {

constexpr uint16_t kUnversionedFormat = 0x0200;

uint16_t GetFormatVersion(const CPropertyBag& properties) {
  int16_t version = 0;
  // Properties without a version count as 0x0200.
  if (!properties.GetValue(kPropertyFormatVersion, version)) return kUnversionedFormat;
  return static_cast<uint16_t>(version);
}

// A null or unlisted `position` appends the section.
void PtrListInsert(SectionList& list, std::unique_ptr<CSection> section, const CSection* position) {
  const auto before = std::find_if(list.begin(), list.end(), [&](const auto& entry) {
    return position && entry.get() == position;
  });
  list.insert(before, std::move(section));
}

// Ownership passes to the caller; an empty list gives null.
std::unique_ptr<CSection> PtrListRemoveTail(SectionList& list) {
  if (list.empty()) return nullptr;
  std::unique_ptr<CSection> last = std::move(list.back());
  list.pop_back();
  return last;
}

}  // namespace crv
