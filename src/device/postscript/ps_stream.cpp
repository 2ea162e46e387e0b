/*
 * Gathers PostScript text and data in one fixed block and sends it on whenever 2048 bytes are
 * there, to a printer through an escape or to a file through a write. Wrapped text, structuring
 * comments and raw data all lead into that block. They share column_, the count of characters on
 * the current text line; raw data does not advance it, so the methods that close a data section
 * set it by hand. The last partial block leaves only when the caller calls Flush, and a failed
 * send is remembered while writing goes on.
 */
#include "device/postscript/ps_stream.h"

#include <algorithm>
#include <cstring>

#include "base/engine_settings.h"
#include "base/profile.h"
#include "device/gdi_device.h"

namespace crv {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool ReadUnpacked() { return ProfileInt(kEngineProfile, kEngineSection, "PSUnpacked", 0) != 0; }

// Where a line may break: the end of a blank outside parentheses. A character after a
// backslash inside a literal is escaped and counts for nothing. `first` asks for the first such
// end in the whole text (the whole text when there is none); otherwise the last among the first
// `limit` characters is wanted, 0 when there is none.
size_t FindBreak(std::string_view text, size_t limit, bool first) {
  // The scan starts outside any literal, so a literal must lie whole within one text; WriteWrapped
  // keeps to this by cutting only at depth 0. For "12 (a b) show" and a limit of 8, the blank at
  // index 2 sets last to 3 and the one at index 5 is passed over at depth 1, so the result is 3.
  int depth = 0;
  size_t last = 0;
  for (size_t i = 0; i < std::min(limit, text.size()); ++i) {
    const char c = text[i];
    if (c == '\\' && depth > 0) {
      ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ' ' && depth == 0) {
      if (first) return i + 1;
      last = i + 1;
    }
  }
  return first ? text.size() : last;
}

// strchr also finds the terminating NUL of its list, so a zero byte has to be ruled out by itself.
bool IsPsDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0'; }

}  // namespace

// A set printer_ is what makes Flush use the escape; the file constructor leaves it null. The
// profile is read once here, so a later change does not reach an open stream.
CPostScriptStream::CPostScriptStream(const CGdiDevice& printer)
    : printer_(&printer), unpacked_(ReadUnpacked()) {}

CPostScriptStream::CPostScriptStream(HFILE file) : file_(file), unpacked_(ReadUnpacked()) {}

void CPostScriptStream::PutBytes(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    // At least one byte always fits, because a block that fills up is flushed at once. 3000 bytes
    // put into an empty buffer send 2048 and leave 952 waiting.
    const size_t taken = std::min(bytes.size(), kBufferSize - count_);
    std::memcpy(block_.data() + 2 + count_, bytes.data(), taken);
    count_ += taken;
    bytes = bytes.subspan(taken);
    if (count_ == kBufferSize) (void)Flush();
  }
}

void CPostScriptStream::PutBytes(std::string_view text) {
  PutBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int32_t CPostScriptStream::Flush() {
  if (count_ == 0) return 0;
  const auto count = static_cast<uint16_t>(count_);
  // The escape wants the count in front of the data, so two bytes are kept free for it. The file
  // branch starts behind them and never writes the count.
  std::memcpy(block_.data(), &count, sizeof count);
  int32_t result = 0;
  if (printer_) {
    result = Escape(printer_->dc(), POSTSCRIPT_DATA, static_cast<int>(2 + count_), block_.data(),
                    nullptr);
    if (result <= 0) failed_ = true;
  } else {
    result = _lwrite(file_, block_.data() + 2, count);
    if (result != count) failed_ = true;
  }
  // The buffer is emptied after a failure too: PutBytes relies on finding room again, and failed_
  // keeps the news.
  count_ = 0;
  return result;
}

void CPostScriptStream::PutLineEnd() {
  PutBytes(kLineEnd);
  column_ = 0;
}

void CPostScriptStream::WriteText(std::string_view text, bool endLine, bool raw) {
  if (raw) {
    if (column_ != 0) PutLineEnd();
    PutBytes(text);
    return;
  }
  if (text.starts_with('%')) {
    WriteComment(text);
    return;
  }
  WriteWrapped(text);
  // When output is packed, endLine has no effect and texts follow each other on a line until it is
  // full. Nothing is put between them, so each text has to bring its own trailing blank.
  if (unpacked_ && endLine && column_ != 0) PutLineEnd();
}

void CPostScriptStream::WriteComment(std::string_view text) {
  // Column 0 is not restored here because the PutLineEnd below does it. Comments are never
  // wrapped, whatever their length.
  if (column_ != 0) PutBytes(kLineEnd);
  PutBytes(text);
  PutLineEnd();
}

void CPostScriptStream::WriteWrapped(std::string_view text) {
  while (!text.empty()) {
    // Keeps room above zero, and column_ within 0 to 80 for text that wraps.
    if (column_ >= kLineWidth) PutLineEnd();
    const auto room = static_cast<size_t>(kLineWidth - column_);
    if (text.size() <= room) {
      PutBytes(text);
      column_ = static_cast<int16_t>(column_ + text.size());
      return;
    }
    // With column_ at 70 and 30 characters to write, room is 10. If the last usable blank is at
    // index 6, 7 characters go out and column_ becomes 77; the other 23 are tried again with a
    // room of 3.
    if (const size_t end = FindBreak(text, room, false); end > 0) {
      PutBytes(text.substr(0, end));
      column_ = static_cast<int16_t>(column_ + end);
      text.remove_prefix(end);
    } else if (column_ != 0) {
      // Nothing is consumed here, but the next pass has a full line of room, so the loop still
      // ends.
      PutLineEnd();
    } else {
      // A token longer than a line goes out whole, through its blank.
      const size_t end = FindBreak(text, text.size(), true);
      PutBytes(text.substr(0, end));
      PutLineEnd();
      text.remove_prefix(end);
    }
  }
}

void CPostScriptStream::WriteHex(std::span<const uint8_t> bytes) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::array<char, 2 * kHexBytesPerLine + 2> line{};
  while (!bytes.empty()) {
    const size_t taken = std::min(bytes.size(), kHexBytesPerLine);
    char* out = line.data();
    for (const uint8_t byte : bytes.first(taken)) {
      *out++ = kHexDigits[byte >> 4];
      *out++ = kHexDigits[byte & 15];
    }
    *out++ = '\r';
    *out++ = '\n';
    // Each line carries its own CR LF, so column_ may stay 0 between the raw writes. 100 bytes
    // give lines of 40, 40 and 20 bytes.
    WriteText(std::string_view(line.data(), static_cast<size_t>(out - line.data())), false, true);
    bytes = bytes.subspan(taken);
  }
}

void CPostScriptStream::WriteBinary(std::span<const uint8_t> bytes) {
  // The bytes a communication channel takes for its own are moved off by one; images sent so
  // accept the change.
  std::array<uint8_t, kBinaryPiece> piece{};
  while (!bytes.empty()) {
    const size_t taken = std::min(bytes.size(), kBinaryPiece);
    for (size_t i = 0; i < taken; ++i) {
      uint8_t byte = bytes[i];
      // Masking the high bit treats 0x83 like 3. Each direction leads away from a neighbour that
      // is also in the list: 3 becomes 2 because 4 is taken, and 4 becomes 5. The number of bytes
      // does not change, so a count announced beforehand still holds.
      switch (byte & 0x7F) {
        case 3:
        case 9:
        case 26: --byte; break;
        case 4:
        case 10:
        case 13:
        case 20:
        case 27: ++byte; break;
        default: break;
      }
      piece[i] = byte;
    }
    // No line end slips in between pieces, since WriteRaw leaves column_ at 0.
    WriteRaw(std::span(piece).first(taken));
    bytes = bytes.subspan(taken);
  }
}

void CPostScriptStream::WriteRaw(std::span<const uint8_t> bytes) {
  if (column_ != 0) PutLineEnd();
  PutBytes(bytes);
}

void CPostScriptStream::WriteLongs(std::span<const int32_t> values) {
  // The blank both separates the numbers and gives WriteWrapped a place to break.
  for (const int32_t value : values) EmitOnLine("%ld ", value);
}

void CPostScriptStream::WriteReals(std::span<const double> values) {
  for (const double value : values) EmitOnLine("%.3f ", value);
}

void CPostScriptStream::WriteHeader(bool eps) {
  WriteComment(eps ? "%!PS-Adobe-3.0 EPSF-3.0" : "%!PS-Adobe-3.0");
}

void CPostScriptStream::WriteTitle(std::string_view documentName) {
  Comment("%%Title: %s", CommentText(documentName));
}

void CPostScriptStream::WriteCreator() { WriteComment("%%Creator: Corvane Graphics Engine"); }

void CPostScriptStream::WriteCreationDate(std::time_t now) {
  std::tm local{};
  std::array<char, 32> text{};
  // asctime_r writes the C locale's names whatever the host's locale is.
  if (!localtime_r(&now, &local) || !asctime_r(&local, text.data())) return;
  // asctime_r ends its 24 characters with a newline, which would break the comment, so it is cut
  // off.
  Comment("%%CreationDate: %s", std::string_view(text.data(), 24));
}

void CPostScriptStream::WriteBoundingBox(const std::optional<PsBoundingBox>& box) {
  if (!box) return WriteComment("%%BoundingBox: (atend)");
  Comment("%%BoundingBox: %ld %ld %ld %ld ", box->left, box->bottom, box->right, box->top);
}

void CPostScriptStream::WritePages(int32_t count) {
  // A count of 0 stands for a number not yet known, to be given in the trailer.
  if (count == 0) return WriteComment("%%Pages: (atend)");
  Comment("%%Pages: %ld ", count);
}

void CPostScriptStream::WriteLanguageLevel() { WriteComment("%%LanguageLevel: 1"); }
void CPostScriptStream::WriteEndComments() { WriteComment("%%EndComments"); }
void CPostScriptStream::WriteBeginProlog() { WriteComment("%%BeginProlog"); }
void CPostScriptStream::WriteEndProlog() { WriteComment("%%EndProlog"); }

void CPostScriptStream::WriteBeginResource(std::string_view type, std::string_view name) {
  Comment("%%BeginResource: %s %s", CommentText(type), CommentText(name));
}

void CPostScriptStream::WriteEndResource() {
  // Raw data before it leaves the column at 0 wherever the data ended.
  column_ = kLineWidth;
  WriteComment("%%EndResource");
}

void CPostScriptStream::WriteBeginSetup() { WriteComment("%%BeginSetup"); }
void CPostScriptStream::WriteEndSetup() { WriteComment("%%EndSetup"); }
void CPostScriptStream::WritePage(int32_t number) { Comment("%%Page: %ld %ld ", number, number); }
void CPostScriptStream::WriteBeginPageSetup() { WriteComment("%%BeginPageSetup"); }
void CPostScriptStream::WriteEndPageSetup() { WriteComment("%%EndPageSetup"); }
void CPostScriptStream::WritePageTrailer() { WriteComment("%%PageTrailer"); }
void CPostScriptStream::WriteTrailer() { WriteComment("%%Trailer"); }
void CPostScriptStream::WriteEndOfFile() { WriteComment("%%EOF"); }

void CPostScriptStream::WriteBeginData(int32_t byteCount) {
  Comment("%%BeginData: %ld Binary Bytes", byteCount);
}

void CPostScriptStream::WriteEndData() {
  // Binary data may end anywhere while column_ is still 0; a nonzero column makes WriteComment
  // start a fresh line.
  column_ = kLineWidth;
  WriteComment("%%EndData");
}

void CPostScriptStream::WriteCustomColorName(size_t index,
                                             const std::optional<std::string_view>& name) {
  if (!name) return WriteComment("%%DocumentCustomColors: (atend)");
  if (name->empty()) return WriteComment("%%DocumentCustomColors: ");
  // Entry 0 opens the comment and later ones continue it with "%%+", so entries must be written in
  // order from 0.
  Comment(index == 0 ? "%%DocumentCustomColors: (%s)" : "%%+ (%s)", EscapeStringBody(*name));
}

void CPostScriptStream::WriteCustomColorValue(size_t index, const PsCustomColor& color) {
  // Percentages become fractions: 75 is written as 0.750.
  Comment(
      index == 0 ? "%%CMYKCustomColor: %.3f %.3f %.3f %.3f (%s)" : "%%+ %.3f %.3f %.3f %.3f (%s)",
      color.cyan * 0.01, color.magenta * 0.01, color.yellow * 0.01, color.black * 0.01,
      EscapeStringBody(CommentText(color.name)));
}

void CPostScriptStream::WritePageSize(int32_t width, int32_t height) {
  Comment("%%CRV_PageSize: %ld %ld ", width, height);
}

std::string EscapeStringBody(std::string_view text) {
  std::string body;
  body.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\\' || c == '(' || c == ')') {
      body += '\\';
      body += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      body += c;
    } else {
      body += '\\';
      // Three octal digits are always written, so a digit that follows in the text cannot be read
      // as part of the escape. Byte 0xE9 gives 3, 5 and 1, that is \351.
      body += static_cast<char>('0' + (byte >> 6));
      body += static_cast<char>('0' + ((byte >> 3) & 7));
      body += static_cast<char>('0' + (byte & 7));
    }
  }
  return body;
}

std::string MakeStringLiteral(std::string_view text, uint8_t low, uint8_t high,
                              uint8_t substitute) {
  // Substitution comes before escaping, so a substitute that is itself a parenthesis or a
  // backslash is escaped as well.
  std::string kept(text);
  for (char& c : kept) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < low || byte > high) c = static_cast<char>(substitute);
  }
  return "(" + EscapeStringBody(kept) + ") ";
}

std::string CommentText(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

std::string PsName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    // "Times New Roman" becomes "TimesNewRoman". Bytes from 0x80 up are kept, and the result is
    // empty when nothing remains.
    if (byte <= 0x20 || byte == 0x7F || IsPsDelimiter(c)) continue;
    name += c;
  }
  return name;
}

}  // namespace crv
