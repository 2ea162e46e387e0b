// Writing a file in the place of another: what may be replaced, and the calls that make the new
// file the earlier one's heir. The writer's own part, naming the new file beside the earlier one
// and deciding between a new file and rewriting in place, is FileReplacement's.
#pragma once

#include <optional>
#include <string>

#include "crvrendr/system.h"

namespace crv::platform {

// The native name of the file that a file written in the place of `path` replaces: the file that a
// link at `path` leads to, so that the link stays a link, or `path` itself. Nothing, with errno
// set and nothing made, when that is a folder (EISDIR), a pipe, a device or a socket (EINVAL), a
// link that leads nowhere (ENOENT), or a file that the caller may not write (EACCES, as a refused
// `_lcreat` says).
__attribute__((visibility("default"))) std::optional<std::string> ReplacedFileName(
    const char* path);

// Whether the caller may write the file at the native `path`, judged with its effective user and
// group as opening the file judges, without opening it.
__attribute__((visibility("default"))) bool MayWriteFile(const char* path);

// Gives the newly made `file` the owner and group of the file at the native `path`, if one stands
// there. False when that is not permitted, as when a caller who is not the superuser would give
// its file away.
__attribute__((visibility("default"))) bool TakeOwnerOf(HFILE file, const char* path);

// Opens the plain file at the native `path` emptied, to be rewritten in place as `_lcreat` does,
// keeping its owner, mode and links; never a link, nor a file put at the name meanwhile.
__attribute__((visibility("default"))) HFILE RewriteFile(const char* path);

// Gives `file`, newly made at the native `replacement`, the permissions of the file at the
// native `path` (those of a new file under the umask when none stands there), and puts it in
// that file's place in one step. False, with both names as they were, when something else now
// stands at `replacement` or the move cannot be made.
__attribute__((visibility("default"))) bool PutFileInPlace(HFILE file, const char* replacement,
                                                           const char* path);

// A second handle on the open `file`, to be closed on its own; HFILE_ERROR when none can be had.
__attribute__((visibility("default"))) HFILE DuplicateFile(HFILE file);

}  // namespace crv::platform
