#include "base/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/file_names.h"
#include "base/format_text.h"
#include "platform/system/replaced_files.h"

namespace crv {
namespace {

// Names beside a file that one call tries before it gives up; the six digits of each start from
// the tick count.
constexpr uint32_t kBesideNameTries = 64;
constexpr uint32_t kBesideNumbers = 1000000;
// The longest name that a folder holds, in bytes, and the ".~" and six digits that a name beside
// a file adds to that file's name.
constexpr size_t kLongestName = 255;
constexpr size_t kBesideSuffixLength = 8;

struct NewFile {
  std::string name;
  HFILE file = HFILE_ERROR;
};

// `path` with its last name, after the last slash, cut so that the suffix of a name beside it
// still fits a folder.
std::string BesideStem(std::string_view path) {
  const size_t nameStart = path.find_last_of('/') + 1;
  const size_t room = kLongestName - kBesideSuffixLength;
  return std::string(path.size() - nameStart > room ? path.substr(0, nameStart + room) : path);
}

// A stem in the folder where `path` stands as written, with no backslash or colon that the old
// form of names would read as a folder or a drive: for a file whose own name holds them.
std::string PlainStem(std::string_view path) {
  std::string stem = BesideStem(path);
  const size_t nameStart = stem.find_last_of('/') + 1;
  std::replace_if(
      stem.begin() + ptrdiff_t(nameStart), stem.end(), [](char c) { return c == '\\' || c == ':'; },
      '_');
  return stem;
}

// A new empty file named `stem`, ".~" and six digits, open: it is written through the handle that
// made it, never reopened by a name that could have been swapped for a link meanwhile. Nothing
// when each name tried is taken or none can be made.
std::optional<NewFile> NewFileNamed(const std::string& stem) {
  const uint32_t start = GetTickCount();
  for (uint32_t tries = 0; tries < kBesideNameTries; ++tries) {
    char digits[8];
    // Unsigned, the sum wraps.
    FormatText(digits, "%06li", int32_t((start + tries) % kBesideNumbers));
    std::string name = stem + ".~" + digits;
    // Made only where nothing stands, so that no other program's file is taken.
    if (const HFILE file = CreateNewFile(name.c_str()); file != HFILE_ERROR)
      return NewFile{std::move(name), file};
    if (errno != EEXIST) break;
  }
  return std::nullopt;
}

// A new empty file beside `path`, named after it.
std::optional<NewFile> NewFileBeside(std::string_view path) {
  if (auto made = NewFileNamed(BesideStem(path))) return made;
  // A file whose name as written holds backslashes or a drive's colon stands where the name beside
  // it, read in the old form, cannot be made.
  if (errno == ENOENT && FileExists(path)) return NewFileNamed(PlainStem(path));
  return std::nullopt;
}

void DropNewFile(const NewFile& made) {
  (void)_lclose(made.file);
  (void)DeleteFile(made.name.c_str());
}

}  // namespace

std::optional<FileReplacement> FileReplacement::Start(std::string_view path) {
  auto target = platform::ReplacedFileName(std::string(path).c_str());
  if (!target) return std::nullopt;
  FileStatus status{};
  const bool earlier = GetFileStatus(target->c_str(), &status);
  auto made = NewFileBeside(*target);
  if (!made && (!earlier || (errno != EACCES && errno != EPERM))) return std::nullopt;
  // A new file that cannot be given the earlier file's owner would take the file from its owner.
  if (made && !platform::TakeOwnerOf(made->file, target->c_str())) {
    DropNewFile(*made);
    made.reset();
  }
  if (made) return FileReplacement(made->file, std::move(*target), std::move(made->name));
  const HFILE file = platform::RewriteFile(target->c_str());
  if (file == HFILE_ERROR) return std::nullopt;
  return FileReplacement(file, std::move(*target), "");
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : file_(std::exchange(other.file_, HFILE_ERROR)),
      target_(std::move(other.target_)),
      beside_(std::exchange(other.beside_, "")) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this == &other) return *this;
  Abandon();
  file_ = std::exchange(other.file_, HFILE_ERROR);
  target_ = std::move(other.target_);
  beside_ = std::exchange(other.beside_, "");
  return *this;
}

bool FileReplacement::Finish() {
  if (file_ == HFILE_ERROR) return false;
  // The file is closed before it is put in place, since a close can still fail to write it; the
  // second handle gives it its permissions.
  const HFILE kept = beside_.empty() ? HFILE_ERROR : platform::DuplicateFile(file_);
  bool finished = _lclose(std::exchange(file_, HFILE_ERROR)) == 0;
  if (!beside_.empty()) {
    finished = finished && kept != HFILE_ERROR &&
               platform::PutFileInPlace(kept, beside_.c_str(), target_.c_str());
    if (kept != HFILE_ERROR) (void)_lclose(kept);
    if (!finished) (void)DeleteFile(beside_.c_str());
  }
  beside_.clear();
  return finished;
}

void FileReplacement::Abandon() {
  if (file_ == HFILE_ERROR) return;
  (void)_lclose(std::exchange(file_, HFILE_ERROR));
  if (!beside_.empty()) (void)DeleteFile(beside_.c_str());
  beside_.clear();
}

}  // namespace crv
