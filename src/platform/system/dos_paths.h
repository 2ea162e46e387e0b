// Paths as the library's callers write them, with drives and backslashes, turned into the file
// system's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crv::platform {

// "C:\DIR\X" is "/DIR/X", "C:X" and "X" are "X", "\X" is "/X". A name that exists as written
// is itself, whatever colon or backslashes it holds. Nothing for another drive or for a null path.
std::optional<std::string> NativePath(const char* path);

// Copies `text` into a buffer of `size` bytes with its terminating zero; false when it does not
// fit, and the buffer then holds an empty text.
bool CopyOut(std::string_view text, char* buffer, size_t size);

}  // namespace crv::platform
