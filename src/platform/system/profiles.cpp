/*
 * Reads values, key lists and whole sections from settings files in the INI form. Nothing is
 * cached: each query finds the file, parses the wanted section into entries and answers from them,
 * so a changed file shows at the next call. The public calls then copy the answer into the
 * caller's buffer or turn it into a number, and the profile calls without a file argument use the
 * system profile.
 */
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/system/plain_files.h"

namespace crv::platform {
namespace {

constexpr char kSystemProfile[] = "WIN.INI";

struct Entry {
  std::string key;
  std::string value;
};

// For text of blanks alone both searches give npos: the first is capped to the size, and the
// second wraps to 0 when 1 is added, so the result is empty. The "\r" covers files with CRLF line
// ends, which getline leaves on the line.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

// Removes one matching pair. A lone quote or a mixed pair stays as it is.
std::string_view Unquote(std::string_view text) {
  const bool quoted =
      text.size() >= 2 && text.front() == text.back() && (text[0] == '"' || text[0] == '\'');
  return quoted ? text.substr(1, text.size() - 2) : text;
}

// The sizes are compared first because the views need not end in a null, and so that "Font" does
// not match "Fonts".
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// In order of preference, each ending in a slash since ReadProfile appends the file name directly.
// A relative XDG_CONFIG_HOME is ignored and HOME is tried instead.
std::vector<std::string> SettingsDirectories() {
  std::vector<std::string> directories;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config && config[0] == '/') {
    directories.push_back(std::string(config) + "/crvrendr/");
  } else if (home && home[0] == '/') {
    directories.push_back(std::string(home) + "/.config/crvrendr/");
  }
  directories.emplace_back("/etc/crvrendr/");
  return directories;
}

// Counts files actually read, not attempts; atomic so that threads can query settings at once.
std::atomic<size_t>& ProfileReads() {
  static std::atomic<size_t> reads{0};
  return reads;
}

// The largest settings file read; a larger one is passed over as though it were missing.
constexpr off_t kLargestProfile = 1 << 20;

// The whole text of a settings file that is a plain file of at most kLargestProfile bytes. A
// pipe, a device or a folder of that name is passed over without waiting on it: the settings are
// read while the library loads, before any program's main.
std::optional<std::string> ReadProfileFile(const std::string& path) {
  auto text = ReadPlainFile(path.c_str(), kLargestProfile);
  if (text) ++ProfileReads();
  return text;
}

// Files copied from an old machine come in either case.
std::string ReadProfile(const std::string& name) {
  // Refusing a slash keeps the name inside the settings directories.
  if (name.find('/') != std::string::npos) return {};
  std::string lower = name;
  std::string upper = name;
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
  // The first readable file answers alone: a user's file hides the one in /etc entirely, and their
  // sections are not merged.
  for (const std::string& directory : SettingsDirectories())
    for (const std::string& spelling : {lower, upper})
      if (auto text = ReadProfileFile(directory + spelling)) return std::move(*text);
  return {};
}

std::vector<Entry> ReadSection(const char* section, const char* fileName) {
  std::vector<Entry> entries;
  if (!section || !fileName) return entries;
  std::istringstream file(ReadProfile(fileName));
  bool inside = false;
  for (std::string text; std::getline(file, text);) {
    const std::string_view line = Trim(text);
    const size_t equals = line.find('=');
    if (line.starts_with('[')) {
      // For "[Fonts]" the bracket is at 6, so 5 characters are taken from position 1. Without a
      // closing bracket the count is huge and substr stops at the end of the line.
      inside = SameName(Trim(line.substr(1, line.find(']') - 1)), section);
    } else if (inside && !line.starts_with(';') && equals != std::string_view::npos) {
      // Splits at the first "=", so "a=b=c" has the value "b=c". Trimming before unquoting keeps
      // blanks inside the quotes.
      entries.push_back({std::string(Trim(line.substr(0, equals))),
                         std::string(Unquote(Trim(line.substr(equals + 1))))});
    }
  }
  return entries;
}

// When a key or its section is repeated, the first entry wins.
std::optional<std::string> ReadValue(const char* section, const char* key, const char* file) {
  for (Entry& entry : ReadSection(section, file))
    if (SameName(entry.key, key)) return std::move(entry.value);
  return std::nullopt;
}

// Only whole keys, so that a short buffer never invents one.
std::string ListKeys(const char* section, const char* file, size_t room) {
  std::string keys;
  for (const Entry& entry : ReadSection(section, file)) {
    if (keys.size() + entry.key.size() + 1 > room) break;
    // An empty key would put two nulls in a row, which a reader takes for the end of the list.
    if (!entry.key.empty()) keys.append(entry.key).push_back('\0');
  }
  return keys;
}

// Only whole entries, as ListKeys.
std::string ListEntries(const char* section, const char* file, size_t room) {
  std::string entries;
  for (const Entry& entry : ReadSection(section, file)) {
    if (entries.size() + entry.key.size() + entry.value.size() + 2 > room) break;
    entries.append(entry.key).append(1, '=').append(entry.value).push_back('\0');
  }
  return entries;
}

}  // namespace
}  // namespace crv::platform

using namespace crv::platform;

// A null key asks for the list of keys, and then the fallback is not used even if the section is
// missing. With keys AB, CD and EF and a size of 6, the room is 5: AB takes 3, CD would make 6, so
// the result is "AB", its null and the closing null, and 3 is returned.
size_t GetPrivateProfileString(const char* section, const char* key, const char* fallback,
                               char* buffer, size_t size, const char* file) {
  if (!buffer || size == 0) return 0;
  const auto text = OrFailure(
      [&] { return key ? ReadValue(section, key, file) : ListKeys(section, file, size - 1); });
  const std::string_view answer = text ? std::string_view(*text) : fallback ? fallback : "";
  const size_t length = std::min(answer.size(), size - 1);
  // memmove, as the fallback may lie in the caller's buffer itself.
  std::memmove(buffer, answer.data(), length);
  buffer[length] = '\0';
  return length;
}

size_t GetPrivateProfileSection(const char* section, char* buffer, size_t size, const char* file) {
  if (!buffer || size == 0) return 0;
  const std::string text = OrFailure([&] { return ListEntries(section, file, size - 1); });
  // ListEntries stayed within size - 1, so the copy and the closing null fit.
  const size_t length = text.size();
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return length;
}

size_t CountProfileReads() { return ProfileReads().load(); }

int GetPrivateProfileInt(const char* section, const char* key, int fallback, const char* file) {
  const auto text = OrFailure([&] { return key ? ReadValue(section, key, file) : std::nullopt; });
  if (!text) return fallback;
  int value = 0;
  // Reads leading digits only: "12px" gives 12. A value that is no number, or too large for an
  // int, leaves 0 rather than the fallback, which is for a missing key.
  std::from_chars(text->data(), text->data() + text->size(), value);
  return value;
}

size_t GetProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                        size_t size) {
  return GetPrivateProfileString(section, key, fallback, buffer, size, kSystemProfile);
}

int GetProfileInt(const char* section, const char* key, int fallback) {
  return GetPrivateProfileInt(section, key, fallback, kSystemProfile);
}
