/*
 * Serves face replacements and adjustment factors from two settings sections, each parsed at its
 * first lookup and then held in one function-local static. Both loaders draw on the same section
 * reader, which settles duplicate keys before the values are cut to length and stored. Lookups
 * hand out references or indexes into that static, so they hold only until the tables are freed.
 */
#include "device/font_aliases.h"

#include <charconv>
#include <map>
#include <numeric>

#include "base/profile.h"

namespace crv {

namespace {

// An empty optional means not read yet; an empty container means read and found to hold nothing,
// which is not read again.
struct FontTables {
  std::optional<std::map<std::string, std::string>> aliases;
  std::optional<std::vector<FontAdjustEntry>> adjustments;
};

FontTables& Tables() {
  static FontTables tables;
  return tables;
}

// A key's value is that of its first entry, names ignoring case, as a lookup by key finds it.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  return lower;
}

// The section's entries with a key, each with its key's value, from one reading of the settings;
// none when their list of keys would not fit the longest buffer read.
std::vector<ProfileEntry> SectionEntries(const char* section) {
  std::vector<ProfileEntry> entries = ProfileSection(kEngineProfile, section);
  std::erase_if(entries, [](const ProfileEntry& entry) { return entry.key.empty(); });
  // Counts the keys as a list of terminated strings plus one final terminator: "Arial" and "Times"
  // take 1 + 6 + 6 = 13 bytes.
  const size_t bytes =
      std::accumulate(entries.begin(), entries.end(), size_t{1},
                      [](size_t sum, const ProfileEntry& e) { return sum + e.key.size() + 1; });
  if (bytes > kLongestFontKeyList) return {};
  std::map<std::string, std::string> firstValues;
  // `emplace` keeps the value already there, so with "Arial=A" followed by "ARIAL=B" both entries
  // survive and both end up with "A".
  for (const ProfileEntry& entry : entries) firstValues.emplace(LowerCase(entry.key), entry.value);
  for (ProfileEntry& entry : entries) entry.value = firstValues[LowerCase(entry.key)];
  return entries;
}

const std::map<std::string, std::string>& LoadFontAliases() {
  auto& aliases = Tables().aliases;
  if (aliases) return *aliases;
  aliases.emplace();
  for (auto& [key, value] : SectionEntries(kFontAliasSection)) {
    if (value.size() > kAliasFaceLength) value.resize(kAliasFaceLength);
    // An alias with an empty value is dropped, so its face is looked up as having no replacement.
    if (!value.empty()) aliases->emplace(std::move(key), std::move(value));
  }
  return *aliases;
}

const std::vector<FontAdjustEntry>& LoadFontAdjust() {
  auto& adjustments = Tables().adjustments;
  if (adjustments) return *adjustments;
  adjustments.emplace();
  for (auto& [key, value] : SectionEntries(kFontAdjustSection)) {
    if (value.size() > kAdjustValueLength) value.resize(kAdjustValueLength);
    // Entries keep their section order, duplicates included, because `FindFontAdjust` answers with
    // positions in this vector.
    adjustments->push_back(ParseFontAdjust(std::move(key), value));
  }
  return *adjustments;
}

// The decimal number the text starts with (after blanks), 0 when none.
double LeadingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // `std::from_chars` does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc{} ? value : 0.0;
}

}  // namespace

FontAdjustEntry ParseFontAdjust(std::string name, const std::string& value) {
  FontAdjustEntry entry{.name = std::move(name)};
  // Only a wholly empty value keeps the defaults 1.0 and 0.0; ",2" gives 0.0 and 2.0, and "1.25"
  // gives 1.25 and 0.0.
  if (value.empty()) return entry;
  const size_t comma = value.find(',');
  const std::string_view text(value);
  entry.first = LeadingNumber(text.substr(0, comma));
  entry.second = comma == std::string::npos ? 0.0 : LeadingNumber(text.substr(comma + 1));
  return entry;
}

std::optional<std::string> LookupFontAlias(const char* face) {
  if (!face) return std::nullopt;
  const auto& aliases = LoadFontAliases();
  const auto found = aliases.find(face);
  if (found == aliases.end()) return std::nullopt;
  return found->second;
}

// On a miss `result` keeps its former content.
bool LookupFontAlias(const char* face, std::string& result) {
  auto alias = LookupFontAlias(face);
  if (!alias) return false;
  result = std::move(*alias);
  return true;
}

int32_t FindFontAdjust(const char* face, uint16_t flags) {
  if (!face) return -1;
  // The suffix order is fixed: "Arial" with both flags finds only a key spelled "Arial Bold
  // Italic", case included.
  std::string name(face);
  if (flags & kAdjustBold) name += " Bold";
  if (flags & kAdjustItalic) name += " Italic";
  const auto& entries = LoadFontAdjust();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) return int32_t(i);
  return -1;
}

const std::vector<FontAdjustEntry>& FontAdjustEntries() { return LoadFontAdjust(); }

void FreeFontTables() { Tables() = {}; }

}  // namespace crv
