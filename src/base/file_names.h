// Path texts and the file services behind them: splitting a path, making it absolute, current
// drive and directory, existence, size, time and free space, unique names, copies, deletions and
// scans. Paths are written as on the old systems, a drive and backslashes ("C:\DIR\NAME.EXT"), and
// the text operations split them there; wherever a file is reached, "/" serves as well, so a path
// of this system's own ("/tmp/frm1.tmp") works too. There is one drive, C:.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/function_ref.h"

namespace crv {

// What follows the last backslash or colon; the whole text when there is neither.
std::string_view FileNamePart(std::string_view path);
// The text up to and including its last backslash or colon; empty when there is neither.
std::string StripFileName(std::string_view path);
// From the first period of the last name (`FileNamePart`); empty when that name has none.
std::string_view FindExtension(std::string_view path);
std::string StripExtension(std::string_view path);
// The name cut to 8 characters and the extension, its period included, to 4.
std::string ShortenToDosName(std::string_view path);
// Without line ends at its end, and with a backslash there unless the text is empty.
std::string EnsureTrailingBackslash(std::string_view path);

// The path with its drive and the current directory of that drive in front, "." components gone
// and ".." components resolved. Nothing when a ".." climbs above the root or the result would be
// a drive alone.
std::optional<std::string> FullPathName(std::string_view path);
// The current directory with its drive; empty when it cannot be had.
std::string GetCurrentDir();
// Makes the path's drive and directory current; the drive may change even when the directory
// does not.
bool SetCurrentDir(std::string_view path);

// The free bytes of the drive that the path names, or of the current one: saturated at 2^31 - 1,
// 0 when the drive cannot be asked.
uint32_t GetDiskFreeBytes(std::string_view path);
// Copies the bytes; a failed write leaves what was written.
bool CopyDiskFile(std::string_view source, std::string_view destination);
bool FileExists(std::string_view path);
// Whether the file opens with an access mode of `OpenFile`; it is closed again at once.
bool CanOpenFile(std::string_view path, uint16_t mode);
// Seconds since 1 January 1970, 0 when the file's status cannot be read.
uint32_t FileModifiedTime(std::string_view path);
// 0 when the file's status cannot be read.
uint32_t FileSize(std::string_view path);
// Deletes the plain files of `directory` (which ends in a backslash) that match `pattern`.
void DeleteMatchingFiles(std::string_view directory, std::string_view pattern);
// `prefix`, six digits and `suffix`, naming no file yet; the digits start from the tick count.
// Nothing when every one of the 999999 names is taken.
std::optional<std::string> MakeUniqueFileName(std::string_view prefix, std::string_view suffix);
// Empty: the one drive has no label.
std::string DriveVolumeLabel(std::string_view path);

// Is handed each file's full name and its destination name (in the text code page) and the file's
// number, from 0; false ends the scan.
using MatchingFileVisitor =
    FunctionRef<bool(std::string_view source, std::string_view destination, size_t index)>;

// Hands each plain file that `source` names (a directory stands for all its files) to `visitor`,
// with the destination name: `destination` itself, or the file's name within it when it is a
// directory; a file that would go onto itself is passed over. Answers the files handed over, one
// more when the visitor ended the scan, or just counts them without a visitor. 0 when either path
// cannot be made absolute.
size_t ForEachMatchingFile(std::string_view source, std::string_view destination,
                           std::optional<MatchingFileVisitor> visitor);

}  // namespace crv
