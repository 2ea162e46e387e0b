// The settings files, read into strings.
#pragma once

#include <string>
#include <vector>

namespace crv {

inline constexpr char kEngineProfile[] = "crv.ini";
inline constexpr char kSystemProfile[] = "WIN.INI";

int ProfileInt(const char* file, const char* section, const char* key, int fallback);
std::string ProfileString(const char* file, const char* section, const char* key,
                          const char* fallback = "");
// The section's keys, in the file's order.
std::vector<std::string> ProfileKeys(const char* file, const char* section);

struct ProfileEntry {
  std::string key;
  std::string value;
};
// The section's entries, in the file's order, from one reading of the file.
std::vector<ProfileEntry> ProfileSection(const char* file, const char* section);

}  // namespace crv
