// Files, folders, settings and outside programs for tests and benchmarks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crv {

using Bytes = std::vector<uint8_t>;

// The absolute path of something in the source tree, or in the build tree.
std::string SourcePath(std::string_view relative);
std::string BuildPath(std::string_view relative);
// Where a test keeps a picture to look at: pictures/`name` in the build tree, the folder made.
std::string PicturePath(std::string_view name);
// A drawing of tests/drawings.
std::string DrawingPath(std::string_view name);

// These throw when they fail, which fails the test.
Bytes ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);
void WriteWholeFile(const std::string& path, std::string_view text);

// FromHex("01 FF 0a") is {1, 255, 10}.
Bytes FromHex(std::string_view digits);

// A new folder, removed with all it holds when the scope ends.
class TemporaryFolder {
 public:
  TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The names in a folder, sorted: a test sees that nothing is made there but the files it names.
std::vector<std::string> Entries(const std::string& folder);

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value);
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Puts settings files in force: ScopedSettings s({{"crv.ini", "[Crvgre]\nPSUnpacked=1\n"}});
class ScopedSettings {
 public:
  explicit ScopedSettings(std::initializer_list<std::pair<const char*, std::string>> files);

 private:
  TemporaryFolder folder_;
  ScopedEnvironment variable_;
};

// Ends the program with a failure when the scope outlives `seconds`: a call that blocks for ever
// would otherwise never come back to fail its test.
class Deadline {
 public:
  Deadline(double seconds, std::string what);
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline();

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

// Counts the times that anything opens the file or pipe at `path` while the watch lasts.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path);
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  ~OpenWatch();

  // The opens since the watch began.
  int Opens();

 private:
  int descriptor_ = -1;
  int opens_ = 0;
};

struct CommandResult {
  int status = 0;
  std::string output;  // The standard output.
};

// Runs a shell command.
CommandResult RunCommand(const std::string& command);

// The words that tesseract finds in a picture file.
std::string RecogniseText(const std::string& picturePath);

}  // namespace crv
