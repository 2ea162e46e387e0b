// Opening files whose bytes are read to their end: settings, drawings, dictionaries, font files
// and modules. Such a file must be a plain file. A pipe must not even be opened, since opening and
// closing it takes the reader from the program that writes it, and a device may never end.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace crv::platform {

// Whether `path` names a plain file (a link is followed); `facts` receives its status.
__attribute__((visibility("default"))) bool IsPlainFile(const char* path,
                                                        struct stat* facts = nullptr);

// Opens the plain file `path` with `flags` (O_RDONLY, or O_RDWR for one rewritten in place)
// without ever opening anything else: the name is looked at before it is opened, and what was
// opened is checked to be the file that was looked at. -1 with errno set otherwise: EISDIR for a
// folder, EINVAL for a pipe, a device or a socket, ESTALE for a file replaced in between.
// `facts` receives the status of the opened file.
__attribute__((visibility("default"))) int OpenPlainFile(const char* path, int flags,
                                                         struct stat* facts = nullptr);

// Opens `path` with `flags` and `mode` as open() does, without waiting on a pipe: for reading
// (O_RDONLY) only a plain file, as OpenPlainFile; for reading and writing (O_RDWR) a plain file or
// a new one; for writing alone (O_WRONLY) anything, a pipe only while someone reads it.
__attribute__((visibility("default"))) int OpenCheckedFile(const char* path, int flags,
                                                           mode_t mode);

// The whole text of the plain file `path` when it holds at most `limit` bytes; nothing otherwise.
// A file that shrinks while it is read gives what it still held.
__attribute__((visibility("default"))) std::optional<std::string> ReadPlainFile(const char* path,
                                                                                off_t limit);

}  // namespace crv::platform
