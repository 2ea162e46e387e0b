/*
 * Keeps properties by number or name, and reads and writes them as tagged groups in a stream.
 * Numbers set under keys 1 and 2 become bits of a flags word; other values go to a map made on the
 * first write. Names become ids of the current task's table, on reading as in the ByName setters,
 * and become text again on writing. ReadPropertyBag hands each property group to ReadProperty,
 * which collects key and value and passes them to Store; WritePropertyBag goes the other way
 * through WriteProperty.
 */
#include "model/property_bag.h"

#include "model/riff/riff_stream.h"
#include "model/service_registry.h"

namespace crv {
namespace {

// The groups of one property each, by key kind and value kind.
constexpr ItemTag kTagNamedString = 0x80000012;
constexpr ItemTag kTagNamedNumber = 0x80000014;
constexpr ItemTag kTagNumberedString = 0x80000016;
constexpr ItemTag kTagNumberedNumber = 0x80000018;
constexpr ItemTag kItemFlags = 16;
constexpr ItemTag kItemKey = 17;
constexpr ItemTag kItemValue = 18;

bool IsFlagProperty(PropertyKey key) { return key == kPropertyFlag || key == kPropertyVisible; }

// Any key but kPropertyFlag gets the visible bit, so callers test IsFlagProperty first.
uint16_t FlagOf(PropertyKey key) {
  return key == kPropertyFlag ? CPropertyBag::kFlagProperty1 : CPropertyBag::kFlagVisible;
}

CPropertyNameTable* CurrentNames() {
  CServiceRegistry* registry = CServiceRegistry::ForCurrentTask();
  return registry ? &registry->propertyNames() : nullptr;
}

// Text as a string property reads it: up to the first terminator.
std::optional<std::string> ReadText(CRiffStream& stream) {
  const auto length = stream.ReadUInt32();
  if (!length) return std::nullopt;
  auto bytes = stream.ReadBytes(*length);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  // Without a terminator find gives npos and the whole text is kept; the bytes a, b, 0, c give
  // "ab".
  return text.substr(0, text.find('\0'));
}

// A 16-bit number when the item holds one, the rest passed over.
bool ReadNumber(CRiffStream& stream, std::optional<int16_t>& number) {
  int16_t value = 0;
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  uint32_t rest = *length;
  // An item of 0 or 1 bytes leaves `number` unset and still succeeds; one of 4 bytes gives its
  // first 2 and has the others skipped.
  if (rest >= 2) {
    if (!stream.ReadFields(value)) return false;
    number = value;
    rest -= 2;
  }
  return rest == 0 || stream.SkipBytes(rest);
}

// What has come so far of one property. Key and value are separate items in either order, so both
// are held until the closing tag.
struct StoredProperty {
  std::optional<std::string> name;
  std::optional<int16_t> number;
  std::optional<PropertyValue> value;
};

void Store(CPropertyBag& bag, const StoredProperty& property) {
  if (!property.value) return;
  std::optional<PropertyKey> key;
  if (property.name) {
    // Without a registry a name has no key, and the property is dropped.
    if (const PropertyKey id = CServiceRegistry::FindOrAddPropertyName(*property.name, true))
      key = id;
  } else if (property.number) {
    // Goes through 16 unsigned bits so that a stored -1 becomes 65535. Widened directly it would
    // be 0xFFFFFFFF, among the name ids.
    key = static_cast<uint16_t>(*property.number);
  }
  if (!key) return;
  if (const auto* number = std::get_if<int16_t>(&*property.value)) {
    bag.SetValue(*key, *number);
  } else {
    bag.SetString(*key, std::get<std::string>(*property.value));
  }
}

// Reads one property group whose opening tag was read. False for a failed read; `ended` is set
// when the bag's own closing tag turned up inside it.
bool ReadProperty(CRiffStream& stream, ItemTag open, CPropertyBag& bag, bool& ended) {
  const bool named = open == kTagNamedString || open == kTagNamedNumber;
  const bool stringValue = open == kTagNamedString || open == kTagNumberedString;
  StoredProperty property;
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == ClosingTag(open)) {
      Store(bag, property);
      return true;
    }
    // This closing tag is already consumed, so the bag's own has to be reported through `ended`;
    // otherwise ReadPropertyBag would read on past the end of the bag.
    if (IsGroupTag(*tag) && (*tag & 1)) {
      // Closed by another tag: the property is dropped.
      ended = *tag == kTagPropertyBagEnd;
      return true;
    }
    bool read = true;
    if (*tag == kItemKey && named) {
      property.name = ReadText(stream);
      read = property.name.has_value();
    } else if (*tag == kItemKey) {
      read = ReadNumber(stream, property.number);
    } else if (*tag == kItemValue && stringValue) {
      auto text = ReadText(stream);
      read = text.has_value();
      if (read) property.value = std::move(*text);
    } else if (*tag == kItemValue) {
      std::optional<int16_t> number;
      read = ReadNumber(stream, number);
      if (number) property.value = *number;
    } else {
      stream.SkipItem(*tag);
    }
    if (!read) return false;
  }
}

bool WriteItem(CRiffStream& stream, ItemTag tag, std::string_view bytes) {
  return stream.WriteFields(tag, static_cast<uint32_t>(bytes.size())) &&
         stream.Write(bytes.data(), bytes.size());
}

bool WriteNumberItem(CRiffStream& stream, ItemTag tag, int16_t value) {
  return stream.WriteFields(tag, uint32_t{2}, value);
}

bool WriteProperty(CRiffStream& stream, PropertyKey key, const PropertyValue& value) {
  const auto* number = std::get_if<int16_t>(&value);
  // Name ids depend on the order in which the task's table met the names, so the text is written
  // in place of the id.
  if (key >= kFirstNameId) {
    const auto name = GetPropertyName(key);
    // A name that the task does not know cannot be written.
    if (!name) return true;
    const ItemTag open = number ? kTagNamedNumber : kTagNamedString;
    return stream.WriteFields(open) && WriteItem(stream, kItemKey, *name) &&
           (number ? WriteNumberItem(stream, kItemValue, *number)
                   : WriteItem(stream, kItemValue, std::get<std::string>(value))) &&
           stream.WriteFields(ClosingTag(open));
  }
  // Property 13 with the value 5 becomes tag 0x80000018, item 17 holding 13, item 18 holding 5,
  // and the closing tag.
  const ItemTag open = number ? kTagNumberedNumber : kTagNumberedString;
  // The cast keeps the bits: key 40000 goes out as -25536, and Store makes it 40000 again.
  return stream.WriteFields(open) && WriteNumberItem(stream, kItemKey, static_cast<int16_t>(key)) &&
         (number ? WriteNumberItem(stream, kItemValue, *number)
                 : WriteItem(stream, kItemValue, std::get<std::string>(value))) &&
         stream.WriteFields(ClosingTag(open));
}

}  // namespace

void CPropertyBag::CopyFrom(const CPropertyBag& source, CPropertyBag& target) {
  target.setFlags(source.flags_);
  target.entries_ = source.entries_;
}

// A bag without a map answers one shared empty map, so that looking something up never creates
// one.
const PropertyEntries& CPropertyBag::entries() const {
  static const PropertyEntries kNone;
  return entries_ ? *entries_ : kNone;
}

PropertyEntries& CPropertyBag::Entries() { return entries_ ? *entries_ : entries_.emplace(); }

bool CPropertyBag::GetValue(PropertyKey key, int16_t& value) const {
  if (IsFlagProperty(key)) {
    value = (flags_ & FlagOf(key)) ? 1 : 0;
    return true;
  }
  const auto found = entries().find(key);
  if (found == entries().end()) return false;
  if (const auto* number = std::get_if<int16_t>(&found->second)) {
    value = *number;
    return true;
  }
  // A string under this key sets `value` to 0, while a missing key leaves it untouched.
  value = 0;
  return false;
}

bool CPropertyBag::GetString(PropertyKey key, std::string& text) const {
  const auto found = entries().find(key);
  if (found == entries().end()) return false;
  if (const auto* number = std::get_if<int16_t>(&found->second)) {
    text = std::to_string(*number);
  } else {
    text = std::get<std::string>(found->second);
  }
  return true;
}

bool CPropertyBag::SetValue(PropertyKey key, int16_t value) {
  if (IsFlagProperty(key)) {
    // Only bit 0 counts: from flags 2, setting property 1 to 3 gives flags 3, and setting it to 4
    // then gives 2 again.
    flags_ = static_cast<uint16_t>(value & 1 ? flags_ | FlagOf(key) : flags_ & ~FlagOf(key));
    return true;
  }
  Entries()[key] = value;
  return true;
}

bool CPropertyBag::SetString(PropertyKey key, std::optional<std::string_view> text) {
  if (!text) {
    // Removal does not create a map. One emptied this way stays, and IsDefault treats it like
    // none.
    if (entries_) entries_->erase(key);
    return true;
  }
  Entries()[key] = std::string(*text);
  return true;
}

bool CPropertyBag::SetValueByName(std::string_view name, int16_t value) {
  const PropertyKey key = CServiceRegistry::FindOrAddPropertyName(name, true);
  // Key 0 means that the name got no id; nothing is stored and the answer is false.
  return key && SetValue(key, value);
}

bool CPropertyBag::SetStringByName(std::string_view name, std::optional<std::string_view> text) {
  const PropertyKey key = CServiceRegistry::FindOrAddPropertyName(name, true);
  return key && SetString(key, text);
}

// The bag is not cleared first: flags and entries already in it stay unless the stream replaces
// them.
bool ReadPropertyBag(CRiffStream& stream, CPropertyBag& bag) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagPropertyBagEnd) return true;
    if (*tag == kItemFlags) {
      std::optional<int16_t> flags;
      if (!ReadNumber(stream, flags)) return false;
      if (flags) bag.setFlags(static_cast<uint16_t>(*flags));
    } else if (*tag == kTagNamedString || *tag == kTagNamedNumber || *tag == kTagNumberedString ||
               *tag == kTagNumberedNumber) {
      bool ended = false;
      if (!ReadProperty(stream, *tag, bag, ended)) return false;
      if (ended) return true;
    } else {
      stream.SkipItem(*tag);
    }
  }
}

bool WritePropertyBag(CRiffStream& stream, const CPropertyBag& bag) {
  if (bag.IsDefault()) return true;
  if (!stream.WriteFields(kTagPropertyBag)) return false;
  // Default flags are left out, which relies on the reader starting with a fresh bag, whose flags
  // are already the default.
  if (bag.flags() != CPropertyBag::kDefaultFlags &&
      !WriteNumberItem(stream, kItemFlags, static_cast<int16_t>(bag.flags())))
    return false;
  for (const auto& [key, value] : bag.entries())
    if (!WriteProperty(stream, key, value)) return false;
  return stream.WriteFields(kTagPropertyBagEnd);
}

std::optional<std::string> GetPropertyName(PropertyKey key) {
  const CPropertyNameTable* names = CurrentNames();
  if (!names) return std::nullopt;
  const auto name = names->Find(key);
  // Copied, so that the text does not depend on later changes to the table.
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

uint16_t SetNumberedName(uint16_t number, std::string_view name) {
  if (CPropertyNameTable* names = CurrentNames()) names->SetNumberedName(number, name);
  return number;
}

std::optional<CPropertyNameTable::Entry> FirstPropertyName(CPropertyNameTable::Position& position) {
  const CPropertyNameTable* names = CurrentNames();
  // The name in the entry is a view of the table's own string, unlike the copy that
  // GetPropertyName gives.
  return names ? names->First(position) : std::nullopt;
}

std::optional<CPropertyNameTable::Entry> NextPropertyName(CPropertyNameTable::Position& position) {
  const CPropertyNameTable* names = CurrentNames();
  return names ? names->Next(position) : std::nullopt;
}

}  // namespace crv
