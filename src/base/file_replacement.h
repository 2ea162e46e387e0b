// A file written in the place of another. It is written as a new file beside the earlier one and
// put in its place only once whole, so that a write that fails or is given up leaves the earlier
// file as it was, and deletes only what it made. Where a new file cannot stand in for the earlier
// one, because the folder may not be written or the earlier file's owner could not be given to
// it, the earlier file is rewritten in place, as `_lcreat` rewrites it, and is lost on failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "crvrendr/system.h"

namespace crv {

class FileReplacement {
 public:
  // Refuses, before anything is made and with errno set, the place of a folder, a pipe, a device,
  // a link that leads nowhere or a file that the caller may not write. A link at `path` stays a
  // link: the file that it leads to is replaced.
  [[nodiscard]] static std::optional<FileReplacement> Start(std::string_view path);

  FileReplacement(FileReplacement&& other) noexcept;
  // Gives up what this one has not finished.
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  // Gives up what has not been finished.
  ~FileReplacement() { Abandon(); }

  // Open for reading and writing until Finish or Abandon; the replacement's own.
  HFILE file() const { return file_; }
  // The native name of the new file being written; empty when the earlier file is rewritten in
  // place.
  const std::string& besideName() const { return beside_; }

  // Closes the file and puts it in the earlier file's place, with the earlier file's permissions
  // (a new file's under the umask when there was none). False when the file could not be closed
  // whole or moved, and then the new file is deleted.
  [[nodiscard]] bool Finish();
  // Closes the file and deletes it when it is new.
  void Abandon();

 private:
  FileReplacement(HFILE file, std::string target, std::string beside)
      : file_(file), target_(std::move(target)), beside_(std::move(beside)) {}

  HFILE file_ = HFILE_ERROR;
  std::string target_;
  std::string beside_;
};

}  // namespace crv
