/*
 * Writes PostScript to a temporary file for reading back, and runs programs through Ghostscript,
 * with error output joined to normal output.
 */
#include "support/device/ps_capture.h"

namespace crv {

// The file lies in the folder and the stream uses the handle, so the members must be set up in
// this order.
PsCapture::PsCapture() : path_(folder_ / "out.ps"), file_(_lcreat(path_.c_str(), 0)) {
  stream_ = std::make_unique<CPostScriptStream>(file_);
}

PsCapture::~PsCapture() {
  // The stream must go while its handle is still open; left to the member destructors it would
  // outlive the close.
  stream_.reset();
  _lclose(file_);
}

std::string PsCapture::Text() {
  (void)stream_->Flush();
  const Bytes bytes = ReadWholeFile(path_);
  return std::string(bytes.begin(), bytes.end());
}

GhostscriptResult RunGhostscript(const std::string& program) {
  const TemporaryFolder folder;
  const std::string path = folder / "job.ps";
  // `print` consumes its string before `count` runs, so a program that leaves nothing behind gives
  // STACK=0.
  WriteWholeFile(path, program + "\r\n(STACK=) print count = flush\r\n");
  const CommandResult result =
      RunCommand("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=nullpage " + path + " 2>&1");
  return {result.status, result.output};
}

GhostscriptResult RenderGhostscript(const std::string& program, const std::string& pngPath,
                                    int dpi) {
  const TemporaryFolder folder;
  const std::string path = folder / "page.ps";
  WriteWholeFile(path, program + "\r\nshowpage\r\n");
  const CommandResult result =
      RunCommand("gs -q -dNOPAUSE -dBATCH -sPAPERSIZE=letter -sDEVICE=pnggray -r" +
                 std::to_string(dpi) + " -sOutputFile=" + pngPath + " " + path + " 2>&1");
  return {result.status, result.output};
}

}  // namespace crv
