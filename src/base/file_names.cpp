#include "base/file_names.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/arithmetic.h"
#include "base/ascii_text.h"
#include "base/format_text.h"
#include "crvrendr/system.h"

namespace crv {
namespace {

constexpr std::string_view kSeparators = "\\:";
constexpr size_t kLongestPath = 4096;
constexpr size_t kCopyBlock = 2048;
constexpr size_t kDosNameLength = 8;
constexpr size_t kDosExtensionLength = 4;  // The period and three characters.
constexpr size_t kVolumeLabelLength = 11;
constexpr uint32_t kUniqueNumbers = 999999;
constexpr uint32_t kLargestFreeBytes = 0x7FFFFFFF;
constexpr std::string_view kAllFiles = "*.*";

std::string Terminated(std::string_view text) { return std::string(text); }

std::optional<FileStatus> Status(std::string_view path) {
  FileStatus status{};
  if (!GetFileStatus(Terminated(path).c_str(), &status)) return std::nullopt;
  return status;
}

bool IsDirectory(std::string_view path) {
  const auto status = Status(path);
  return status && status->directory;
}

std::optional<std::string> DriveDirectory(int drive) {
  std::string directory(kLongestPath, '\0');
  if (!GetDriveDirectory(drive, directory.data(), directory.size())) return std::nullopt;
  directory.resize(directory.find('\0'));
  return directory;
}

// Whether the component that starts at `at` is exactly `name`.
bool ComponentIs(std::string_view text, size_t at, std::string_view name) {
  const bool starts = at == 0 || text[at - 1] == '\\' || text[at - 1] == ':';
  const size_t end = at + name.size();
  return starts && text.substr(at, name.size()) == name &&
         (end == text.size() || text[end] == '\\');
}

// Removes the "." components with the separator after them. A period that merely ends a name
// stays: "A.\B" is a directory "A." and a file "B".
std::string DropCurrentDirectories(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (ComponentIs(text, i, "..")) {
      out += "..";
      i += 2;
    } else if (ComponentIs(text, i, ".")) {
      i += 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Puts the drive's current directory before a path that is relative to it; leaves the path as
// it is when that directory cannot be had.
std::string AnchorToDrive(const std::string& text) {
  if (text.size() >= 3 && text[2] == '\\') return text;
  const int drive = UpperAsciiChar(text[0]) - 'A' + 1;
  const auto directory = DriveDirectory(drive);
  if (!directory) return text;
  if (text.size() <= 2) return *directory;
  return EnsureTrailingBackslash(*directory) + text.substr(2);
}

// Resolves the ".." components: each takes away the directory before it. Nothing when one
// climbs above the root.
std::optional<std::string> DropParentDirectories(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (!ComponentIs(text, i, "..")) {
      out += text[i++];
      continue;
    }
    i += 2;
    if (i < text.size() && text[i] == '\\') ++i;
    // `out` ends in the backslash before the "..": drop it and the directory before it, keeping
    // the backslash before that directory.
    if (!out.empty() && out.back() == '\\') out.pop_back();
    const size_t previous = out.rfind('\\');
    if (previous == std::string::npos || previous + 1 < 3) return std::nullopt;
    out.erase(previous + 1);
  }
  return out;
}

std::string InCodePage(std::string text, void (*convert)(const char*, char*)) {
  convert(text.c_str(), text.data());
  return text;
}

}  // namespace

std::string_view FileNamePart(std::string_view path) {
  const size_t last = path.find_last_of(kSeparators);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string StripFileName(std::string_view path) {
  const size_t last = path.find_last_of(kSeparators);
  return std::string(path.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

std::string_view FindExtension(std::string_view path) {
  // A period in a directory name starts no extension.
  const std::string_view name = FileNamePart(path);
  const auto period = FindChar(name, '.');
  return period ? name.substr(*period) : path.substr(path.size());
}

std::string StripExtension(std::string_view path) {
  return std::string(path.substr(0, path.size() - FindExtension(path).size()));
}

std::string ShortenToDosName(std::string_view path) {
  const std::string_view extension = FindExtension(path);
  const std::string_view withoutExtension = path.substr(0, path.size() - extension.size());
  const std::string_view name = FileNamePart(withoutExtension);
  const std::string_view folder = withoutExtension.substr(0, withoutExtension.size() - name.size());
  return std::string(folder) + std::string(name.substr(0, kDosNameLength)) +
         std::string(extension.substr(0, kDosExtensionLength));
}

std::string EnsureTrailingBackslash(std::string_view path) {
  while (!path.empty() && (path.back() == '\r' || path.back() == '\n')) path.remove_suffix(1);
  std::string text(path);
  if (!text.empty() && text.back() != '\\') text += '\\';
  return text;
}

std::optional<std::string> FullPathName(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '/', '\\');
  text = DropCurrentDirectories(text);
  if (text.size() < 2 || text[1] != ':')
    text.insert(0, {static_cast<char>('A' + GetCurrentDrive() - 1), ':'});
  if (text.size() > 3) text.erase(std::max<size_t>(text.find_last_not_of('\\') + 1, 3));
  auto resolved = DropParentDirectories(AnchorToDrive(text));
  if (!resolved || resolved->size() <= 2) return std::nullopt;
  return resolved;
}

std::string GetCurrentDir() { return DriveDirectory(0).value_or(""); }

bool SetCurrentDir(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (!SetCurrentDrive(LowerAsciiChar(path[0]) - 'a' + 1)) return false;
    path.remove_prefix(2);
    if (path.empty()) return true;  // The drive alone: its current directory stays.
  }
  const size_t kept = path.find_last_not_of("\\/");
  // A root loses no separator: it is the one name it has.
  const std::string directory(kept == std::string_view::npos ? path.substr(0, 1)
                                                             : path.substr(0, kept + 1));
  return SetCurrentDirectory(directory.c_str());
}

uint32_t GetDiskFreeBytes(std::string_view path) {
  int drive = 0;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = LowerAsciiChar(path[0]);
    drive = letter >= 'a' && letter <= 'z' ? letter - 'a' + 1 : static_cast<uint8_t>(path[0]);
  }
  DiskFreeSpace space{};
  if ((drive != 0 && drive != CRV_ONE_DRIVE) || !GetDiskFreeSpace(Terminated(path).c_str(), &space))
    return 0;
  const Int128 bytes =
      Int128{space.availableClusters} * space.sectorsPerCluster * space.bytesPerSector;
  return bytes > kLargestFreeBytes ? kLargestFreeBytes : static_cast<uint32_t>(bytes);
}

bool CopyDiskFile(std::string_view source, std::string_view destination) {
  // Creating the destination would empty a source that it names.
  const auto from = Status(source);
  const auto to = Status(destination);
  if (from && to && from->device == to->device && from->node == to->node) return false;

  const HFILE input = _lopen(Terminated(source).c_str(), OF_READ);
  if (input == HFILE_ERROR) return false;
  const HFILE output = _lcreat(Terminated(destination).c_str(), 0);
  if (output == HFILE_ERROR) {
    _lclose(input);
    return false;
  }
  std::array<char, kCopyBlock> block;
  bool copied = false;
  for (;;) {
    const int32_t read = _lread(input, block.data(), block.size());
    if (read <= 0) {
      copied = read == 0;
      break;
    }
    if (_lwrite(output, block.data(), static_cast<uint32_t>(read)) != read) break;
  }
  _lclose(input);
  _lclose(output);
  return copied;
}

bool FileExists(std::string_view path) {
  OFSTRUCT info{};
  return OpenFile(Terminated(path).c_str(), &info, OF_EXIST) != HFILE_ERROR;
}

bool CanOpenFile(std::string_view path, uint16_t mode) {
  OFSTRUCT info{};
  const HFILE file = OpenFile(Terminated(path).c_str(), &info, mode);
  if (file == HFILE_ERROR) return false;
  _lclose(file);
  return true;
}

uint32_t FileModifiedTime(std::string_view path) {
  const auto status = Status(path);
  return status ? status->modified : 0;
}

uint32_t FileSize(std::string_view path) {
  const auto status = Status(path);
  return status ? status->size : 0;
}

void DeleteMatchingFiles(std::string_view directory, std::string_view pattern) {
  const std::string folder(directory);
  FindData found{};
  for (bool more = FindFirstFile((folder + std::string(pattern)).c_str(), FA_NORMAL, &found); more;
       more = FindNextFile(&found)) {
    if (!(found.attributes & FA_DIRECTORY)) DeleteFile((folder + found.name).c_str());
  }
}

std::optional<std::string> MakeUniqueFileName(std::string_view prefix, std::string_view suffix) {
  uint32_t number = GetTickCount();
  for (uint32_t tries = 0; tries < kUniqueNumbers; ++tries, number = WrapAdd(number, 1)) {
    char digits[7];
    FormatText(digits, "%06li", number % kUniqueNumbers);
    std::string name = std::string(prefix) + digits + std::string(suffix);
    if (!FileExists(name)) return name;
  }
  return std::nullopt;
}

std::string DriveVolumeLabel(std::string_view path) {
  const std::string root = StripFileName(path).substr(0, 3) + std::string(kAllFiles);
  FindData found{};
  if (!FindFirstFile(root.c_str(), FA_LABEL, &found)) return "";
  return std::string(std::string_view(found.name).substr(0, kVolumeLabelLength));
}

size_t ForEachMatchingFile(std::string_view source, std::string_view destination,
                           std::optional<MatchingFileVisitor> visitor) {
  auto from = FullPathName(InCodePage(std::string(source), AnsiToOem));
  if (!from) return 0;
  if (IsDirectory(*from)) from = EnsureTrailingBackslash(*from) + std::string(kAllFiles);
  std::string to;
  bool intoDirectory = false;
  if (!destination.empty()) {
    const auto full = FullPathName(InCodePage(std::string(destination), AnsiToOem));
    if (!full) return 0;
    intoDirectory = IsDirectory(*full);
    to = intoDirectory ? EnsureTrailingBackslash(*full) : *full;
  }

  FindData found{};
  bool more = FindFirstFile(from->c_str(), FA_NORMAL, &found);
  const std::string folder = StripFileName(*from);
  size_t count = 0;
  for (; more; more = FindNextFile(&found)) {
    if (found.attributes & FA_DIRECTORY) continue;
    std::string fileName = folder + found.name;
    std::string destinationName = intoDirectory ? to + found.name : to;
    if (intoDirectory && EqualNoCase(fileName, destinationName)) continue;
    if (visitor) {
      fileName = InCodePage(std::move(fileName), OemToAnsi);
      destinationName = InCodePage(std::move(destinationName), OemToAnsi);
      if (!(*visitor)(fileName, destinationName, count)) return count + 1;
    }
    ++count;
  }
  return count;
}

}  // namespace crv
