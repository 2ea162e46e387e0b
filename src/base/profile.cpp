/*
 * Reads values, key lists and whole sections through the Windows profile calls and hands them back
 * as owned strings. The two text readers share one helper and differ in the buffer they allow.
 * Lists come back as NUL-terminated pieces laid end to end, and the loops here walk them piece by
 * piece.
 */
#include "base/profile.h"

#include "crvrendr/system.h"

namespace crv {
namespace {

constexpr size_t kLongestValue = 4096;
constexpr size_t kLongestKeyList = 65536;
// Room for every entry of the largest settings file that is read.
constexpr size_t kLongestSection = (size_t{1} << 20) + 2;

std::string ReadText(const char* file, const char* section, const char* key, const char* fallback,
                     size_t room) {
  std::vector<char> buffer(room);
  // The length comes from the call, not from a search for NUL, so a key list keeps the NULs
  // between its keys.
  return {buffer.data(),
          GetPrivateProfileString(section, key, fallback, buffer.data(), room, file)};
}

}  // namespace

int ProfileInt(const char* file, const char* section, const char* key, int fallback) {
  return GetPrivateProfileInt(section, key, fallback, file);
}

std::string ProfileString(const char* file, const char* section, const char* key,
                          const char* fallback) {
  return ReadText(file, section, key, fallback, kLongestValue);
}

std::vector<std::string> ProfileKeys(const char* file, const char* section) {
  // A null key asks for the names of all keys in the section instead of one value.
  const std::string list = ReadText(file, section, nullptr, "", kLongestKeyList);
  std::vector<std::string> keys;
  // Each step skips a key and its NUL: "ab", "c" start at 0 and 3, and the walk ends at 5.
  for (size_t start = 0; start < list.size(); start += keys.back().size() + 1)
    keys.emplace_back(list.c_str() + start);
  return keys;
}

std::vector<ProfileEntry> ProfileSection(const char* file, const char* section) {
  std::vector<char> buffer(kLongestSection);
  const size_t length = GetPrivateProfileSection(section, buffer.data(), buffer.size(), file);
  std::vector<ProfileEntry> entries;
  for (size_t start = 0; start < length;) {
    const std::string_view entry(buffer.data() + start);
    // The first "=" splits the entry, so "a=b=c" gives key "a" and value "b=c".
    const size_t equals = entry.find('=');
    entries.push_back(
        {std::string(entry.substr(0, equals)), std::string(entry.substr(equals + 1))});
    start += entry.size() + 1;
  }
  return entries;
}

}  // namespace crv
