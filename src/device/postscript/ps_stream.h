// The one channel through which all PostScript passes, for a PostScript printer or an EPS file.
// It buffers the text, breaks lines at 80 columns without splitting a string literal, keeps
// document structuring comments on lines of their own, and hands full buffers to the printer
// (escape POSTSCRIPT_DATA) or to the open file. Lines end with CR LF; the stream never seeks.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crvrendr/system.h"
#include "device/postscript/ps_format.h"

namespace crv {

class CGdiDevice;

// "%%BoundingBox:" in points, in the order the comment writes.
struct PsBoundingBox {
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  int32_t top = 0;
};

// A custom colour as "%%CMYKCustomColor:" lists it: percentages 0 to 100 and the colour's name.
struct PsCustomColor {
  uint8_t cyan = 0;
  uint8_t magenta = 0;
  uint8_t yellow = 0;
  uint8_t black = 0;
  std::string_view name;
};

class CPostScriptStream {
 public:
  static constexpr int16_t kLineWidth = 80;
  static constexpr size_t kBufferSize = 2048;
  // Image and font bytes per hexadecimal line: 80 digits.
  static constexpr size_t kHexBytesPerLine = 40;
  static constexpr size_t kBinaryPiece = 1024;

  // On the printer context of `printer`, which must outlive the stream.
  explicit CPostScriptStream(const CGdiDevice& printer);
  // On an open file, which stays the caller's.
  explicit CPostScriptStream(HFILE file);
  CPostScriptStream(const CPostScriptStream&) = delete;
  CPostScriptStream& operator=(const CPostScriptStream&) = delete;

  // The line-breaking writer. Raw data goes out as it is, on a fresh line; a text that begins
  // with '%' is a comment on a line of its own; other text wraps at blanks outside strings.
  void WriteText(std::string_view text, bool endLine, bool raw);
  void WriteString(std::string_view text, bool endLine = true, bool raw = false) {
    WriteText(text, endLine, raw);
  }
  void WriteLine(std::string_view text) { WriteText(text, true, false); }

  // Formats into the stream's scratch text and writes it with a line end requested.
  template <class... Args>
  void Emit(std::string_view format, const Args&... args) {
    scratch_.clear();
    AppendPsFormat(scratch_, format, args...);
    WriteString(scratch_, true, false);
  }
  // The same without a line end.
  template <class... Args>
  void EmitOnLine(std::string_view format, const Args&... args) {
    scratch_.clear();
    AppendPsFormat(scratch_, format, args...);
    WriteString(scratch_, false, false);
  }

  void PutBytes(std::span<const uint8_t> bytes);
  void PutBytes(std::string_view text);
  // Sends what is buffered and empties the buffer. 0 when it was empty; otherwise the escape's
  // or the write's result. A failed send is latched in `failed()`.
  int32_t Flush();
  // Forgets what is buffered, for a document that is abandoned.
  void Discard() { count_ = 0; }
  // Whether any send failed: the document is then incomplete.
  bool failed() const { return failed_; }

  // Image and font data: 40 bytes to a line in upper-case hexadecimal; in binary, with the
  // bytes that a serial channel would take for control characters moved by one; as it is.
  void WriteHex(std::span<const uint8_t> bytes);
  void WriteBinary(std::span<const uint8_t> bytes);
  void WriteRaw(std::span<const uint8_t> bytes);
  // Each value and a blank, without a line end.
  void WriteLongs(std::span<const int32_t> values);
  void WriteReals(std::span<const double> values);

  // Document structuring comments, each on a line of its own.
  void WriteHeader(bool eps);
  void WriteTitle(std::string_view documentName);
  void WriteCreator();
  void WriteCreationDate(std::time_t now);
  void WriteBoundingBox(const std::optional<PsBoundingBox>& box);
  void WritePages(int32_t count);
  void WriteLanguageLevel();
  void WriteEndComments();
  void WriteBeginProlog();
  void WriteEndProlog();
  void WriteBeginResource(std::string_view type, std::string_view name);
  void WriteEndResource();
  void WriteBeginSetup();
  void WriteEndSetup();
  void WritePage(int32_t number);
  void WriteBeginPageSetup();
  void WriteEndPageSetup();
  void WritePageTrailer();
  void WriteTrailer();
  void WriteEndOfFile();
  void WriteBeginData(int32_t byteCount);
  void WriteEndData();
  // Entry `index` of "%%DocumentCustomColors:"; no name gives "(atend)".
  void WriteCustomColorName(size_t index, const std::optional<std::string_view>& name);
  // Entry `index` of "%%CMYKCustomColor:".
  void WriteCustomColorValue(size_t index, const PsCustomColor& color);
  void WritePageSize(int32_t width, int32_t height);

  bool unpacked() const { return unpacked_; }
  int16_t column() const { return column_; }

 private:
  void PutLineEnd();
  void WriteComment(std::string_view text);
  void WriteWrapped(std::string_view text);
  template <class... Args>
  void Comment(std::string_view format, const Args&... args) {
    scratch_.clear();
    AppendPsFormat(scratch_, format, args...);
    WriteComment(scratch_);
  }

  const CGdiDevice* printer_ = nullptr;
  HFILE file_ = HFILE_ERROR;
  bool unpacked_ = false;
  bool failed_ = false;
  int16_t column_ = 0;
  // The emitters' formatting space; it grows with the longest text.
  std::string scratch_;
  // A byte count word and the bytes, the block that escape POSTSCRIPT_DATA takes.
  std::array<uint8_t, 2 + kBufferSize> block_{};
  size_t count_ = 0;
};

// `text` as a PostScript string literal followed by a blank: bytes outside `low`..`high` become
// `substitute`, '\', '(' and ')' are escaped, other bytes outside 0x20..0x7E are written in octal.
std::string MakeStringLiteral(std::string_view text, uint8_t low, uint8_t high, uint8_t substitute);
// What lies between the parentheses of such a literal, for the whole byte range.
std::string EscapeStringBody(std::string_view text);
// A text that may stand in a comment line: line ends become blanks.
std::string CommentText(std::string_view text);
// A text that may follow '/' as one name: blanks, control characters and PostScript delimiters
// are dropped.
std::string PsName(std::string_view text);

}  // namespace crv
