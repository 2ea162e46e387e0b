/*
 * Gives tests their files, scratch folders, temporary settings, time limits and outside commands.
 * The scoped classes acquire something in the constructor and undo it in the destructor, so a test
 * that leaves early still cleans up. ScopedSettings is built from two of the others: a folder and
 * an environment variable pointing at it.
 */
#include "support/test_files.h"

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace crv {

std::string SourcePath(std::string_view relative) {
  return CRV_SOURCE_DIR "/" + std::string(relative);
}

std::string BuildPath(std::string_view relative) {
  return CRV_BINARY_DIR "/" + std::string(relative);
}

std::string PicturePath(std::string_view name) {
  const std::string folder = BuildPath("pictures");
  std::filesystem::create_directories(folder);
  return folder + "/" + std::string(name);
}

std::string DrawingPath(std::string_view name) {
  return SourcePath("tests/drawings/").append(name);
}

Bytes ReadWholeFile(const std::string& path) {
  Bytes bytes(std::filesystem::file_size(path));
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes)))
    throw std::runtime_error("cannot read " + path);
  return bytes;
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WriteWholeFile(const std::string& path, std::string_view text) {
  // The flush pushes the buffered bytes out while the stream's state can still be tested; without
  // it a full disk would show up in the destructor, unreported.
  if (!(std::ofstream(path, std::ios::binary) << text << std::flush))
    throw std::runtime_error("cannot write " + path);
}

Bytes FromHex(std::string_view digits) {
  Bytes bytes;
  std::string pair;
  for (const char digit : digits) {
    // Blanks and control characters are dropped before pairing, so "0 1F F" gives the same bytes
    // as "01 FF".
    if (digit > ' ') pair += digit;
    if (pair.size() < 2) continue;
    bytes.push_back(static_cast<uint8_t>(std::stoi(pair, nullptr, 16)));
    pair.clear();
  }
  if (!pair.empty()) throw std::invalid_argument("an odd number of digits");
  return bytes;
}

TemporaryFolder::TemporaryFolder() : path_(std::filesystem::temp_directory_path() / "crv-XXXXXX") {
  // mkdtemp replaces the X's inside path_ itself, so path_ holds the real folder name afterwards.
  if (!mkdtemp(path_.data())) throw std::runtime_error("cannot create " + path_);
}

TemporaryFolder::~TemporaryFolder() {
  // The overload with an error code is used because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
  // The old value is copied before setenv, which may invalidate the pointer from getenv. An empty
  // optional means the variable was unset, which differs from being set to an empty string.
  if (const char* old = std::getenv(name)) saved_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (saved_) {
    setenv(name_, saved_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

// The folder is declared before the variable, so its path exists when the variable is set, and on
// the way out the variable is restored before the folder is removed.
ScopedSettings::ScopedSettings(std::initializer_list<std::pair<const char*, std::string>> files)
    : variable_("XDG_CONFIG_HOME", folder_.path()) {
  std::filesystem::create_directory(folder_ / "crvrendr");
  for (const auto& [name, text] : files) WriteWholeFile(folder_ / "crvrendr/" + name, text);
}

// State shared by the scope and its watcher thread; `done` is read and written under the mutex.
struct Deadline::Watch {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread watcher;
};

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

OpenWatch::OpenWatch(const std::string& path)
    : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (descriptor_ < 0 || inotify_add_watch(descriptor_, path.c_str(), IN_OPEN) < 0)
    throw std::runtime_error("cannot watch " + path);
}

OpenWatch::~OpenWatch() { close(descriptor_); }

int OpenWatch::Opens() {
  alignas(inotify_event) char events[4096];
  // The descriptor does not block, so read returns -1 once the queue is empty, and that ends the
  // loop.
  for (ssize_t got; (got = read(descriptor_, events, sizeof events)) > 0;)
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->mask & IN_OPEN) ++opens_;
      // Records vary in length: a fixed header is followed by `len` bytes of name.
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  return opens_;
}

Deadline::Deadline(double seconds, std::string what) : watch_(std::make_unique<Watch>()) {
  watch_->watcher = std::thread([watch = watch_.get(), seconds, what = std::move(what)] {
    std::unique_lock lock(watch->mutex);
    // The predicate covers spurious wake-ups and a scope that ended before the thread began to
    // wait.
    if (watch->ended.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return watch->done; }))
      return;
    std::fprintf(stderr, "%s took more than %g s\n", what.c_str(), seconds);
    // _Exit ends the process without running destructors or exit handlers, which could hang on the
    // blocked call; scratch folders therefore stay behind.
    std::_Exit(EXIT_FAILURE);
  });
}

Deadline::~Deadline() {
  {
    const std::lock_guard lock(watch_->mutex);
    watch_->done = true;
  }
  watch_->ended.notify_one();
  // The join must come before watch_ is freed, since the thread uses the mutex inside it.
  watch_->watcher.join();
}

CommandResult RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  CommandResult result;
  char buffer[4096];
  // Reads to the end of the output before pclose waits, so a command that prints a lot cannot
  // stall on a full pipe.
  while (const size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
    result.output.append(buffer, count);
  const int status = pclose(pipe);
  // A command killed by a signal has no exit code and is reported as -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string RecogniseText(const std::string& picturePath) {
  return RunCommand("OMP_THREAD_LIMIT=1 tesseract '" + picturePath + "' - --psm 11 2>/dev/null")
      .output;
}

}  // namespace crv
