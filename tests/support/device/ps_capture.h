// A PostScript stream on a temporary file, whose bytes a test reads back, and Ghostscript as the
// judge of what was written.
#pragma once

#include <memory>
#include <string>

#include "device/postscript/ps_stream.h"
#include "support/test_files.h"

namespace crv {

class PsCapture {
 public:
  PsCapture();
  ~PsCapture();
  PsCapture(const PsCapture&) = delete;
  PsCapture& operator=(const PsCapture&) = delete;

  CPostScriptStream& stream() { return *stream_; }
  // Flushes and answers every byte written so far.
  std::string Text();
  const std::string& path() const { return path_; }

 private:
  TemporaryFolder folder_;
  std::string path_;
  HFILE file_;
  std::unique_ptr<CPostScriptStream> stream_;
};

struct GhostscriptResult {
  int status = 0;
  std::string output;
};

// Runs the program through Ghostscript on the null device, then prints the operand stack depth
// as "STACK=n".
GhostscriptResult RunGhostscript(const std::string& program);
// Rasterises the first page, on letter paper, in grey at `dpi` into a PNG file.
GhostscriptResult RenderGhostscript(const std::string& program, const std::string& pngPath,
                                    int dpi);

}  // namespace crv
