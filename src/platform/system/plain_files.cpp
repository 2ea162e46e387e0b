#include "platform/system/plain_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace crv::platform {

bool IsPlainFile(const char* path, struct stat* facts) {
  struct stat own {};
  struct stat& status = facts ? *facts : own;
  if (!path || stat(path, &status) != 0) return false;
  if (S_ISREG(status.st_mode)) return true;
  errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  return false;
}

int OpenPlainFile(const char* path, int flags, struct stat* facts) {
  struct stat seen {};
  if (!IsPlainFile(path, &seen)) return -1;
  // Should the name have become a pipe meanwhile, the open still does not wait for a writer.
  const int descriptor = open(path, flags | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return -1;
  struct stat opened {};
  if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
      opened.st_ino != seen.st_ino) {
    close(descriptor);
    errno = ESTALE;
    return -1;
  }
  (void)fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  if (facts) *facts = opened;
  return descriptor;
}

// A file opened to be read is a plain file, whose size says where its bytes end: a pipe that
// nobody writes would block the reader, and a device such as /dev/zero would never end. So is one
// opened to be read and written, as a created file is: a pipe opened so never lacks a reader, the
// program being its own, and its writes would wait for ever once the pipe is full. No open waits
// for the other end of a pipe, so one opened for writing alone fails at once when nobody reads
// it; once open, writes wait for a slow reader as usual.
int OpenCheckedFile(const char* path, int flags, mode_t mode) {
  const int access = flags & O_ACCMODE;
  if (access == O_RDONLY) return OpenPlainFile(path, flags);
  struct stat facts {};
  if (access == O_RDWR && stat(path, &facts) == 0 && !IsPlainFile(path)) return -1;
  const int descriptor = open(path, flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (descriptor < 0) return descriptor;
  if (access == O_RDWR && (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode))) {
    close(descriptor);
    errno = EINVAL;
    return -1;
  }
  (void)fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

std::optional<std::string> ReadPlainFile(const char* path, off_t limit) {
  struct stat facts {};
  const int descriptor = OpenPlainFile(path, O_RDONLY, &facts);
  if (descriptor < 0) return std::nullopt;
  std::optional<std::string> text;
  if (facts.st_size <= limit) text.emplace(static_cast<size_t>(facts.st_size), '\0');
  size_t filled = 0;
  while (text && filled < text->size()) {
    const ssize_t got = read(descriptor, text->data() + filled, text->size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) text.reset();
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  close(descriptor);
  if (text) text->resize(filled);
  return text;
}

}  // namespace crv::platform
