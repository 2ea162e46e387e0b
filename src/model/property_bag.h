// The open-ended properties of documents, sections, sheets, layers and drawing objects: small
// numbers and strings under a property number or a name. Properties 1 and 2 (2 is visible) live
// in a flags word; the others in a map.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/heap_optional.h"
#include "model/property_names.h"

namespace crv {

class CRiffStream;

// Property numbers that the library uses.
enum : uint16_t {
  kPropertyFlag = 1,
  kPropertyVisible = 2,
  kPropertyLayerState = 13,
  kPropertySectionRole = 113,
  kPropertyOverprint = 119,
  kPropertyFormatVersion = 133,
};

using PropertyValue = std::variant<int16_t, std::string>;
using PropertyEntries = std::map<PropertyKey, PropertyValue>;

class CPropertyBag {
 public:
  // Flag bits for properties 1 and 2.
  static constexpr uint16_t kFlagProperty1 = 0x0001;
  static constexpr uint16_t kFlagVisible = 0x0002;
  static constexpr uint16_t kDefaultFlags = kFlagVisible;

  // Copies flag bits 0 and 1 and every entry.
  static void CopyFrom(const CPropertyBag& source, CPropertyBag& target);
  void Destroy() { entries_.reset(); }

  // Properties 1 and 2 are always found; a stored string is not a number.
  bool GetValue(PropertyKey key, int16_t& value) const;
  // A stored number reads as decimal text.
  bool GetString(PropertyKey key, std::string& text) const;
  // Properties 1 and 2 take bit 0 of `value`.
  bool SetValue(PropertyKey key, int16_t value);
  // Without a text the property goes.
  bool SetString(PropertyKey key, std::optional<std::string_view> text);
  // The key is the name's id in the current task's table; nothing is stored without a registry.
  bool SetValueByName(std::string_view name, int16_t value);
  bool SetStringByName(std::string_view name, std::optional<std::string_view> text);

  uint16_t flags() const { return flags_; }
  void setFlags(uint16_t flags) { flags_ = flags & (kFlagProperty1 | kFlagVisible); }
  // In the order of their keys: numbers, then names in the order they came.
  const PropertyEntries& entries() const;
  bool IsDefault() const { return flags_ == kDefaultFlags && (!entries_ || entries_->empty()); }

 private:
  PropertyEntries& Entries();

  uint16_t flags_ = kDefaultFlags;
  // Most objects have none: the map is made with the first entry.
  HeapOptional<PropertyEntries> entries_;
};

// Reads the rest of a bag whose opening tag was read.
[[nodiscard]] bool ReadPropertyBag(CRiffStream& stream, CPropertyBag& bag);
// Writes nothing for a bag with default flags and no entries.
[[nodiscard]] bool WritePropertyBag(CRiffStream& stream, const CPropertyBag& bag);

// The current task's name table.
std::optional<std::string> GetPropertyName(PropertyKey key);
// Answers `number`; nothing is stored without a registry.
uint16_t SetNumberedName(uint16_t number, std::string_view name);
// Numbered names first, then the others.
std::optional<CPropertyNameTable::Entry> FirstPropertyName(CPropertyNameTable::Position& position);
std::optional<CPropertyNameTable::Entry> NextPropertyName(CPropertyNameTable::Position& position);

}  // namespace crv
