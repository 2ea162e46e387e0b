/*
 * Offers drive, current-directory and file-search calls in DOS form over a file system that has
 * one drive. A search keeps no directory open: the caller's FindData carries the pattern, the
 * wanted attributes and the last name found, and each step scans the folder again for the next
 * name in byte order. FindFirstFile must therefore fill the record before FindNextFile can go on
 * from it.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/system/dos_paths.h"

namespace crv::platform {
namespace {

constexpr size_t kLongestDirectory = 4096;

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Backs up to the last "*" on a mismatch, so that no pattern takes more than quadratic time.
bool Matches(std::string_view pattern, std::string_view name) {
  // With "A*B" against "AXBB", the star first stands for nothing, then for "X", and then, as a "B"
  // is left over, for "XB", which matches.
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// As on the old systems, "NAME.*" also matches a name that has no extension.
bool MatchesName(std::string_view pattern, std::string_view name) {
  if (Matches(pattern, name)) return true;
  // "*.*" thus becomes "*" for a name such as "README", so it finds names with and without a dot.
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         Matches(pattern.substr(0, pattern.size() - 2), name);
}

// The entry of the search whose name comes first after `after`, or false when none is left.
bool FindAfter(FindData& found, std::string_view after) {
  const auto native = NativePath(found.pattern);
  if (!native || (found.wanted & FA_LABEL)) return false;
  const std::filesystem::path pattern(*native);
  const std::string namePattern = pattern.filename().string();
  const std::filesystem::path folder = pattern.has_parent_path() ? pattern.parent_path() : ".";
  std::error_code error;
  std::string best;
  std::filesystem::directory_entry bestEntry;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // Keeps the smallest matching name above `after`: with a, b and c in the folder and `after` at
    // "a", the answer is "b", in whatever order the folder lists them.
    if (name <= after || (!best.empty() && name >= best) || !MatchesName(namePattern, name))
      continue;
    const bool directory = entry.is_directory(error);
    if (directory && !(found.wanted & FA_DIRECTORY)) continue;
    if (!directory && !entry.is_regular_file(error)) continue;
    // A name that leaves no room for its terminator is passed over, since the next step goes on
    // from the stored name and needs it whole.
    if (name.size() >= sizeof found.name) continue;
    best = name;
    bestEntry = entry;
  }
  if (best.empty()) return false;
  const bool directory = bestEntry.is_directory(error);
  found.attributes = directory ? FA_DIRECTORY : FA_NORMAL;
  const auto size = directory ? 0 : bestEntry.file_size(error);
  // The field has 32 bits, so a file of 5 GiB reports 4294967295.
  found.size = error ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(size, UINT32_MAX));
  return CopyOut(best, found.name, sizeof found.name);
}

}  // namespace
}  // namespace crv::platform

using namespace crv::platform;

int GetCurrentDrive() { return CRV_ONE_DRIVE; }

bool SetCurrentDrive(int drive) { return drive == CRV_ONE_DRIVE; }

bool GetDriveDirectory(int drive, char* buffer, size_t size) {
  // Drive 0 is accepted as well, and gives the same directory as the one drive.
  if (drive != 0 && drive != CRV_ONE_DRIVE) return false;
  return OrFailure([&] {
    std::string directory(kLongestDirectory, '\0');
    if (!getcwd(directory.data(), directory.size())) return false;
    directory.resize(directory.find('\0'));
    std::replace(directory.begin(), directory.end(), '/', '\\');
    return CopyOut(std::string(1, static_cast<char>('A' + CRV_ONE_DRIVE - 1)) + ":" + directory,
                   buffer, size);
  });
}

bool SetCurrentDirectory(const char* path) {
  const auto native = NativePath(path);
  return native && !native->empty() && chdir(native->c_str()) == 0;
}

// Clears what an earlier search left in the record; the empty starting name sorts before every
// file name.
bool FindFirstFile(const char* pattern, uint8_t attributes, FindData* found) {
  if (!pattern || !found) return false;
  *found = {.wanted = attributes};
  if (!CopyOut(pattern, found->pattern, sizeof found->pattern)) return false;
  return OrFailure([&] { return FindAfter(*found, ""); });
}

bool FindNextFile(FindData* found) {
  if (!found) return false;
  const std::string previous = found->name;
  return OrFailure([&] { return FindAfter(*found, previous); });
}
