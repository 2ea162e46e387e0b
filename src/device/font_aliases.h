// Two installation tables of crv.ini: [Crv Font Aliases] maps a face a drawing asks for onto one
// that exists, and [Crv Font Adjust] holds per-face factors that the import of older drawings
// applies. Each is read on first use and kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crv {

inline constexpr char kFontAliasSection[] = "Crv Font Aliases";
inline constexpr char kFontAdjustSection[] = "Crv Font Adjust";

// A replacement face keeps at most this many characters.
inline constexpr size_t kAliasFaceLength = 32;
// A factor value keeps at most this many characters.
inline constexpr size_t kAdjustValueLength = 201;
// A key list longer than this loads nothing.
inline constexpr size_t kLongestFontKeyList = 32000;

// `FindFontAdjust`'s style flags.
inline constexpr uint16_t kAdjustBold = 0x0001;
inline constexpr uint16_t kAdjustItalic = 0x0002;

struct FontAdjustEntry {
  // The whole key, however long.
  std::string name;
  double first = 1.0;
  double second = 0.0;
};

// The replacement face for a face asked for, keys matching exactly.
std::optional<std::string> LookupFontAlias(const char* face);
bool LookupFontAlias(const char* face, std::string& result);

// The index of the entry for face + " Bold" + " Italic" (as the flags ask), or -1.
int32_t FindFontAdjust(const char* face, uint16_t flags);
const std::vector<FontAdjustEntry>& FontAdjustEntries();

// "first,second": decimal numbers, anything after a number ignored; 1.0 and 0.0 without a value,
// 0.0 for a missing second.
FontAdjustEntry ParseFontAdjust(std::string name, const std::string& value);

// Forgets both tables, so that the next use reads them again.
void FreeFontTables();

}  // namespace crv
