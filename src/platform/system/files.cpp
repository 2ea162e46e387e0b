#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <set>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/live_handles.h"
#include "platform/system/dos_paths.h"
#include "platform/system/plain_files.h"
#include "platform/system/replaced_files.h"

namespace crv::platform {
namespace {

// The descriptors that the file calls handed out: nothing else is read, written or closed.
std::set<int>& OpenFiles() { return Immortal<std::set<int>>(); }

// A descriptor that cannot be recorded is closed: no handle names it.
HFILE Adopt(int descriptor) {
  if (descriptor < 0) return HFILE_ERROR;
  try {
    OpenFiles().insert(descriptor);
  } catch (const std::bad_alloc&) {
    close(descriptor);
    errno = ENOMEM;
    return HFILE_ERROR;
  }
  return descriptor;
}

bool Known(HFILE file) { return OpenFiles().contains(file); }

int AccessFlags(int access) {
  switch (access & 0x3) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
  }
}

// HFILE_ERROR, not the 0 of a failed call, when memory runs out: 0 would name a descriptor.
HFILE OpenNative(const char* path, int flags, mode_t mode = 0) {
  try {
    const auto native = NativePath(path);
    if (!native) {
      errno = ENOENT;
      return HFILE_ERROR;
    }
    return Adopt(OpenCheckedFile(native->c_str(), flags, mode));
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return HFILE_ERROR;
  }
}

template <class T>
T SaturateTo(auto value) {
  using Limits = std::numeric_limits<T>;
  if (value < 0) return 0;
  return static_cast<uint64_t>(value) > Limits::max() ? Limits::max() : static_cast<T>(value);
}

// The nearest directory that exists on the way to `path`.
std::string ExistingDirectory(const std::string& path) {
  std::filesystem::path place = path;
  std::error_code error;
  while (!std::filesystem::is_directory(place, error)) {
    if (!place.has_parent_path() || place.parent_path() == place) return ".";
    place = place.parent_path();
  }
  return place.string();
}

// The process's umask, read without changing it (which another thread could see); the usual 022
// when the system does not say.
mode_t CurrentUmask() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "Umask:", 6) == 0) mask = mode_t(std::strtoul(line + 6, nullptr, 8));
    std::fclose(status);
  }
  return mask & 0777;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace
size_t CountOpenFiles() { return OpenFiles().size(); }

std::optional<std::string> ReplacedFileName(const char* path) {
  return OrFailure([&]() -> std::optional<std::string> {
    auto native = NativePath(path);
    struct stat name {};
    if (!native || lstat(native->c_str(), &name) != 0) {
      if (native && errno == ENOENT) return native;
      if (!native) errno = ENOENT;
      return std::nullopt;
    }
    // A link that leads nowhere is refused with the rest: following it would make a file
    // wherever it points.
    if (!IsPlainFile(native->c_str())) return std::nullopt;
    if (!MayWriteFile(native->c_str())) return std::nullopt;
    if (!S_ISLNK(name.st_mode)) return native;
    char* resolved = realpath(native->c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string target(resolved);
    std::free(resolved);
    return target;
  });
}

bool MayWriteFile(const char* path) {
  return path && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

bool TakeOwnerOf(HFILE file, const char* path) {
  struct stat earlier {};
  struct stat made {};
  if (!Known(file) || fstat(file, &made) != 0) return false;
  if (stat(path, &earlier) != 0) return errno == ENOENT;
  if (earlier.st_uid == made.st_uid && earlier.st_gid == made.st_gid) return true;
  return fchown(file, earlier.st_uid, earlier.st_gid) == 0;
}

HFILE RewriteFile(const char* path) {
  const int descriptor = OpenPlainFile(path, O_RDWR | O_NOFOLLOW);
  if (descriptor < 0) return HFILE_ERROR;
  if (ftruncate(descriptor, 0) != 0) {
    close(descriptor);
    return HFILE_ERROR;
  }
  return Adopt(descriptor);
}

bool PutFileInPlace(HFILE file, const char* replacement, const char* path) {
  struct stat made {};
  struct stat named {};
  if (!Known(file) || fstat(file, &made) != 0) return false;
  // The name may have been taken over since the file was made there: only that file is moved.
  if (!S_ISREG(made.st_mode) || lstat(replacement, &named) != 0 || !SameFile(made, named)) {
    errno = ESTALE;
    return false;
  }
  struct stat earlier {};
  mode_t mode = 0666 & ~CurrentUmask();
  if (stat(path, &earlier) == 0) {
    if (!S_ISREG(earlier.st_mode)) {
      errno = EINVAL;
      return false;
    }
    mode = earlier.st_mode & 0777;
  }
  return fchmod(file, mode) == 0 && rename(replacement, path) == 0;
}

HFILE DuplicateFile(HFILE file) {
  if (!Known(file)) return HFILE_ERROR;
  return Adopt(fcntl(file, F_DUPFD_CLOEXEC, 0));
}

}  // namespace crv::platform

using namespace crv::platform;

HFILE OpenFile(const char* path, OFSTRUCT* info, uint16_t style) {
  if (info) {
    info->nErrCode = 0;
    CopyOut(std::string_view(path ? path : "").substr(0, sizeof info->szPathName - 1),
            info->szPathName, sizeof info->szPathName);
  }
  HFILE result = HFILE_ERROR;
  if (style & OF_DELETE) {
    result = DeleteFile(path) ? 1 : HFILE_ERROR;
  } else if (style & OF_CREATE) {
    result = _lcreat(path, 0);
  } else {
    result = OpenNative(path, AccessFlags(style));
    if (result != HFILE_ERROR && (style & OF_EXIST)) {
      _lclose(result);
      result = 1;
    }
  }
  if (result == HFILE_ERROR && info) info->nErrCode = static_cast<uint16_t>(errno);
  return result;
}

HFILE _lopen(const char* path, int access) { return OpenNative(path, AccessFlags(access)); }

HFILE _lcreat(const char* path, int attributes) {
  const mode_t mode = attributes & FA_READONLY ? 0444 : 0666;
  return OpenNative(path, O_RDWR | O_CREAT | O_TRUNC, mode);
}

int32_t _lread(HFILE file, void* buffer, uint32_t count) {
  if (!Known(file) || (!buffer && count > 0)) return -1;
  const auto wanted = std::min<size_t>(count, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(read(file, buffer, wanted));
}

int32_t _lwrite(HFILE file, const void* buffer, uint32_t count) {
  if (!Known(file) || (!buffer && count > 0)) return -1;
  const auto wanted = std::min<size_t>(count, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(write(file, buffer, wanted));
}

int32_t _llseek(HFILE file, int32_t offset, int origin) {
  if (!Known(file) || origin < 0 || origin > 2) return -1;
  const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t before = lseek(file, 0, SEEK_CUR);
  if (before < 0) return -1;
  const off_t place = lseek(file, offset, whence[origin]);
  if (place < 0) return -1;
  if (place > std::numeric_limits<int32_t>::max()) {
    // A place the answer cannot say is a failure, and a failed seek leaves the file where it was.
    (void)lseek(file, before, SEEK_SET);
    return -1;
  }
  return static_cast<int32_t>(place);
}

HFILE _lclose(HFILE file) {
  if (!OrFailure([&] { return OpenFiles().erase(file) > 0; })) return HFILE_ERROR;
  close(file);
  return 0;
}

bool DeleteFile(const char* path) {
  const auto native = NativePath(path);
  return native && unlink(native->c_str()) == 0;
}

// Private until it is put in place: the file may come to replace one that others may not read.
HFILE CreateNewFile(const char* path) {
  return OpenNative(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
}

bool ReplaceFile(const char* path, const char* replacement) {
  const auto target = NativePath(path);
  const auto source = NativePath(replacement);
  if (!target || !source) return false;
  // The permissions are given through a descriptor on the replacement itself, never through a
  // link that stands at its name.
  const HFILE file = Adopt(open(source->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file == HFILE_ERROR) return false;
  const bool put = PutFileInPlace(file, source->c_str(), target->c_str());
  const int error = errno;
  _lclose(file);
  errno = error;
  return put;
}

bool GetFileStatus(const char* path, FileStatus* status) {
  const auto native = NativePath(path);
  struct stat facts {};
  if (!native || !status || stat(native->c_str(), &facts) != 0) return false;
  *status = {.size = SaturateTo<uint32_t>(facts.st_size),
             .modified = SaturateTo<uint32_t>(facts.st_mtime),
             .directory = S_ISDIR(facts.st_mode),
             .device = facts.st_dev,
             .node = facts.st_ino};
  return true;
}

bool GetDiskFreeSpace(const char* path, DiskFreeSpace* space) {
  const auto native = NativePath(path);
  if (!native || !space) return false;
  return OrFailure([&] {
    struct statvfs facts {};
    if (statvfs(ExistingDirectory(*native).c_str(), &facts) != 0) return false;
    *space = {.availableClusters = facts.f_bavail,
              .sectorsPerCluster = 1,
              .bytesPerSector = static_cast<uint32_t>(facts.f_frsize)};
    return true;
  });
}
