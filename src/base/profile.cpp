#include "base/profile.h"

#include "crvrendr/system.h"

namespace crv {
namespace {

constexpr size_t kLongestValue = 4096;
constexpr size_t kLongestKeyList = 65536;

std::string ReadText(const char* file, const char* section, const char* key, const char* fallback,
                     size_t room) {
  std::vector<char> buffer(room);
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
  const std::string list = ReadText(file, section, nullptr, "", kLongestKeyList);
  std::vector<std::string> keys;
  for (size_t start = 0; start < list.size(); start += keys.back().size() + 1)
    keys.emplace_back(list.c_str() + start);
  return keys;
}

}  // namespace crv
