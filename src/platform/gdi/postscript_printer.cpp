#include "platform/gdi/postscript_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "crvrendr/fonts.h"
#include "platform/system/plain_files.h"

namespace crv::platform {
namespace {

// It draws no pixels: the page is what the PostScript says.
class PostScriptPrinter final : public PrinterDriver {
 public:
  // The number of printer fonts a PostScript printer reports: the classic 35.
  static constexpr int kPrinterFonts = 35;

  explicit PostScriptPrinter(std::string port) : port_(std::move(port)) {}
  ~PostScriptPrinter() override { Close(); }

  DeviceCaps Caps() const override {
    DeviceCaps caps = LetterPrinterCaps();
    caps.numFonts = kPrinterFonts;
    return caps;
  }
  bool DrawsPixels() const override { return false; }
  bool SupportsEscape(int escape) const override {
    return escape == QUERYESCSUPPORT || escape == GETTECHNOLOGY || escape == POSTSCRIPT_DATA ||
           escape == POSTSCRIPT_IGNORE || escape == GETFACENAME || escape == GETPHYSPAGESIZE ||
           escape == GETPRINTINGOFFSET;
  }
  int Escape(DeviceContext&, int escape, std::span<const uint8_t> input, void* output) override {
    switch (escape) {
      case GETTECHNOLOGY:
        if (!output) return -1;
        std::strcpy(static_cast<char*>(output), "PostScript");
        return 1;
      case POSTSCRIPT_IGNORE: return 1;
      case POSTSCRIPT_DATA: return Data(input);
      case GETFACENAME: return FaceName(input, output);
      case GETPHYSPAGESIZE: return Answer(POINT{kLetterPageWidth, kLetterPageHeight}, output);
      case GETPRINTINGOFFSET: return Answer(POINT{kLetterMargin, kLetterMargin}, output);
      default: return 0;
    }
  }
  int StartDoc(DeviceContext&, const DOCINFO& info) override {
    Close();
    const std::string path = info.lpszOutput && *info.lpszOutput ? info.lpszOutput : port_;
    // A port that is a pipe nobody reads fails here at once instead of waiting for a reader.
    const int port = OpenCheckedFile(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (port < 0) return -1;
    file_ = fdopen(port, "wb");
    if (!file_) {
      close(port);
      return -1;
    }
    // Points to device pixels of the printable area, y down from its top left.
    std::fprintf(file_, "%%!PS\r\n%d %d translate 72 %d div dup neg scale\r\n",
                 kLetterMargin * 72 / kLetterDpi,
                 (kLetterPageHeight - kLetterMargin) * 72 / kLetterDpi, kLetterDpi);
    failed_ = std::ferror(file_) != 0;
    return failed_ ? -1 : 1;
  }
  int StartPage(DeviceContext&) override { return file_ ? 1 : -1; }
  int EndPage(DeviceContext&, const Bitmap*) override { return file_ && !failed_ ? 1 : -1; }
  int EndDoc(DeviceContext&) override {
    if (!file_) return -1;
    std::fputs("showpage\r\n", file_);
    const bool written = !failed_ && std::ferror(file_) == 0;
    return Close() && written ? 1 : -1;
  }
  int AbortDoc(DeviceContext&) override {
    Close();
    return 1;
  }

 private:
  // A 16-bit count, then that many bytes.
  int Data(std::span<const uint8_t> input) {
    if (!file_ || input.size() < 2) return -1;
    uint16_t count = 0;
    std::memcpy(&count, input.data(), 2);
    if (count > input.size() - 2) return -1;
    if (std::fwrite(input.data() + 2, 1, count, file_) != count) failed_ = true;
    return failed_ ? -1 : 1;
  }
  // The PostScript name of a logical font's face: its name without blanks.
  static int FaceName(std::span<const uint8_t> input, void* output) {
    if (!output || input.size() < sizeof(LOGFONT)) return -1;
    LOGFONT font;
    std::memcpy(&font, input.data(), sizeof font);
    const std::string_view face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    char* out = static_cast<char*>(output);
    for (const char c : face)
      if (c != ' ') *out++ = c;
    *out = '\0';
    return 1;
  }
  static int Answer(const POINT& point, void* output) {
    if (!output) return -1;
    std::memcpy(output, &point, sizeof point);
    return 1;
  }
  bool Close() {
    if (!file_) return true;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
  }

  std::string port_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<PrinterDriver> MakePostScriptPrinter(const std::string&, const std::string& port) {
  return std::make_unique<PostScriptPrinter>(port);
}

}  // namespace crv::platform
