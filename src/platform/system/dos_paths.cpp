#include "platform/system/dos_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "crvrendr/system.h"

namespace crv::platform {

std::optional<std::string> NativePath(const char* path) {
  if (!path) return std::nullopt;
  // A name of this system may hold a colon or a backslash: one that exists as written is that
  // file, as every reader of the drawing opens it, not another that the old form of the name
  // would reach.
  struct stat facts {};
  if (lstat(path, &facts) == 0) return std::string(path);
  std::string text = path;
  if (text.size() >= 2 && text[1] == ':') {
    const char letter = static_cast<char>(text[0] & ~0x20);
    if (letter != 'A' + CRV_ONE_DRIVE - 1) return std::nullopt;
    text.erase(0, 2);
  }
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool CopyOut(std::string_view text, char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  const bool fits = text.size() < size;
  const size_t length = fits ? text.size() : 0;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return fits;
}

}  // namespace crv::platform
