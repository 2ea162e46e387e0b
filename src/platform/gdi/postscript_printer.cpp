#include "platform/gdi/postscript_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crvrendr/fonts.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/system/plain_files.h"

namespace crv::platform {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// The codes of the LZWDecode filter, with its default early change: the code width grows when
// the code to be given next outgrows it, and the table starts again before 4095 codes.
constexpr uint32_t kLzwClear = 256;
constexpr uint32_t kLzwEnd = 257;
constexpr uint32_t kLzwFirst = 258;
constexpr uint32_t kLzwFull = 4094;
constexpr int kLzwNarrowest = 9;

class LzwWriter {
 public:
  explicit LzwWriter(std::vector<uint8_t>& out) : out_(out) { Put(kLzwClear); }

  void Append(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
      if (!prefix_) {
        prefix_ = byte;
        continue;
      }
      const uint32_t key = *prefix_ << 8 | byte;
      if (const auto found = table_.find(key); found != table_.end()) {
        prefix_ = found->second;
        continue;
      }
      Put(*prefix_);
      table_.emplace(key, next_);
      prefix_ = byte;
      Grow();
    }
  }
  void Finish() {
    if (prefix_) {
      Put(*prefix_);
      Grow();
    }
    Put(kLzwEnd);
    if (bitCount_ > 0) out_.push_back(static_cast<uint8_t>(bits_ << (8 - bitCount_)));
  }

 private:
  void Grow() {
    if (++next_ == kLzwFull) {
      Put(kLzwClear);
      table_.clear();
      next_ = kLzwFirst;
      width_ = kLzwNarrowest;
    } else if (next_ > (1u << width_) - 1) {
      ++width_;
    }
  }
  // Most significant bit first.
  void Put(uint32_t code) {
    bits_ = bits_ << width_ | code;
    bitCount_ += width_;
    while (bitCount_ >= 8) {
      bitCount_ -= 8;
      out_.push_back(static_cast<uint8_t>(bits_ >> bitCount_));
    }
    bits_ &= (1u << bitCount_) - 1;
  }

  std::vector<uint8_t>& out_;
  std::unordered_map<uint32_t, uint32_t> table_;
  std::optional<uint32_t> prefix_;
  uint32_t next_ = kLzwFirst;
  int width_ = kLzwNarrowest;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
};

// The smallest rectangle holding every pixel of the page that is not white; empty for a blank
// page.
PixelRect DrawnArea(const Bitmap& page) {
  PixelRect area{page.width, page.height, 0, 0};
  for (int32_t y = 0; y < page.height; ++y) {
    const uint32_t* row = page.Row(y);
    for (int32_t x = 0; x < page.width; ++x) {
      if ((row[x] & kWhite) == kWhite) continue;
      area.left = std::min(area.left, x);
      area.right = std::max(area.right, x + 1);
      area.top = std::min(area.top, y);
      area.bottom = std::max(area.bottom, y + 1);
    }
  }
  return area;
}

// It prints the PostScript that it is sent, and what is drawn on its page through the context as
// an image over it, as a driver turns drawing calls into PostScript of its own; white is left
// unprinted, so that the image hides nothing sent. POSTSCRIPT_IGNORE with a nonzero word stops
// the drawing being printed, for a program that writes all its page in PostScript.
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
  bool DrawsPixels() const override { return true; }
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
      case POSTSCRIPT_IGNORE: {
        uint16_t word = 0;
        if (input.size() < 2) return -1;
        std::memcpy(&word, input.data(), 2);
        ignoreDrawing_ = word != 0;
        return 1;
      }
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
  int EndPage(DeviceContext&, const Bitmap* page) override {
    if (file_ && !failed_ && page && !ignoreDrawing_) PrintDrawing(*page);
    return file_ && !failed_ ? 1 : -1;
  }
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
  // An image in the y-down pixel space that StartDoc set up, its rows in RGB, LZW coded.
  void PrintDrawing(const Bitmap& page) {
    const PixelRect area = DrawnArea(page);
    if (area.IsEmpty()) return;
    const int32_t width = area.right - area.left;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    std::vector<uint8_t> coded;
    LzwWriter writer(coded);
    for (int32_t y = area.top; y < area.bottom; ++y) {
      const uint32_t* pixels = page.Row(y) + area.left;
      for (int32_t x = 0; x < width; ++x) {
        row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(pixels[x] >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(pixels[x] >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(pixels[x]);
      }
      writer.Append(row);
    }
    writer.Finish();
    std::fprintf(file_,
                 "gsave /DeviceRGB setcolorspace\r\n"
                 "<< /ImageType 4 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]"
                 " /MaskColor [255 255 255] /ImageMatrix [1 0 0 1 %d %d]"
                 " /DataSource currentfile /LZWDecode filter >> image\r\n",
                 width, area.bottom - area.top, -area.left, -area.top);
    if (std::fwrite(coded.data(), 1, coded.size(), file_) != coded.size()) failed_ = true;
    std::fputs("\r\ngrestore\r\n", file_);
    if (std::ferror(file_)) failed_ = true;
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
  bool ignoreDrawing_ = false;
};

}  // namespace

std::unique_ptr<PrinterDriver> MakePostScriptPrinter(const std::string&, const std::string& port) {
  return std::make_unique<PostScriptPrinter>(port);
}

}  // namespace crv::platform
