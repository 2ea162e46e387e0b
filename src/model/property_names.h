// The names of properties, one table for each task. A named property is keyed by its name's id,
// which is 0x10000 or more so that it never meets a property number.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace crv {

// 16-bit property numbers, or name ids of kFirstNameId and above.
using PropertyKey = uint32_t;
constexpr PropertyKey kFirstNameId = 0x10000;

class CPropertyNameTable {
 public:
  // The id of `name`, added when new and `create` is set; 0 when absent or the table is full.
  PropertyKey FindOrAdd(std::string_view name, bool create);
  // The name of a property number, or the name of a name id.
  std::optional<std::string_view> Find(PropertyKey key) const;
  // Gives a property number a name; answers the number.
  uint16_t SetNumberedName(uint16_t number, std::string_view name);

  // Numbered names in the order of their numbers, then the others in the order they came.
  struct Position {
    bool named = false;
    PropertyKey key = 0;
  };
  struct Entry {
    PropertyKey key;
    std::string_view name;
  };
  std::optional<Entry> First(Position& position) const;
  std::optional<Entry> Next(Position& position) const;

 private:
  // Ids stay below 2^32; each name came from a stored or a caller's string.
  static constexpr size_t kMostNames = 0xFFFF0000;

  std::map<uint16_t, std::string> numbered_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, PropertyKey> ids_;
};

}  // namespace crv
