/*
 * Gives each new name an id that is kFirstNameId plus its index in names_, while numbered names
 * live in a map of their own. Find and the walk by First and Next rely on that sum, so names_ may
 * only grow at its end, in step with ids_.
 */
#include "model/property_names.h"

namespace crv {

PropertyKey CPropertyNameTable::FindOrAdd(std::string_view name, bool create) {
  std::string key(name);
  if (const auto found = ids_.find(key); found != ids_.end()) return found->second;
  // 0 is free to mean failure because the ids given here start at 0x10000.
  if (!create || names_.size() >= kMostNames) return 0;
  // Worked out before the push: the third name finds two in the table and gets 0x10002.
  const auto id = static_cast<PropertyKey>(kFirstNameId + names_.size());
  names_.push_back(key);
  ids_.emplace(std::move(key), id);
  return id;
}

std::optional<std::string_view> CPropertyNameTable::Find(PropertyKey key) const {
  if (key < kFirstNameId) {
    const auto found = numbered_.find(static_cast<uint16_t>(key));
    if (found == numbered_.end()) return std::nullopt;
    return found->second;
  }
  if (key - kFirstNameId >= names_.size()) return std::nullopt;
  return names_[key - kFirstNameId];
}

uint16_t CPropertyNameTable::SetNumberedName(uint16_t number, std::string_view name) {
  numbered_[number] = std::string(name);
  return number;
}

std::optional<CPropertyNameTable::Entry> CPropertyNameTable::First(Position& position) const {
  if (!numbered_.empty()) {
    position = {.named = false, .key = numbered_.begin()->first};
    return Entry{position.key, numbered_.begin()->second};
  }
  if (names_.empty()) return std::nullopt;
  position = {.named = true, .key = kFirstNameId};
  return Entry{position.key, names_.front()};
}

std::optional<CPropertyNameTable::Entry> CPropertyNameTable::Next(Position& position) const {
  if (!position.named) {
    const auto next = numbered_.upper_bound(static_cast<uint16_t>(position.key));
    if (next != numbered_.end()) {
      position.key = next->first;
      return Entry{position.key, next->second};
    }
    // One below the first id, so that the step below lands on it: 0xFFFF + 1 - 0x10000 is index 0.
    position = {.named = true, .key = kFirstNameId - 1};
  }
  if (position.key + 1 - kFirstNameId >= names_.size()) return std::nullopt;
  ++position.key;
  return Entry{position.key, names_[position.key - kFirstNameId]};
}

}  // namespace crv
