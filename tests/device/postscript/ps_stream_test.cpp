/*
 * Checks the exact bytes a PostScript output stream produces. Most tests write into a PsCapture
 * and compare its Text(), either whole or split at CR LF by Lines(). They cover line breaking
 * around 80 columns, hex and binary data, string literals, document comments and number
 * formatting. The last two follow the buffer out to a file and to a printer, where a failed write
 * has to stay visible in failed().
 */
#include "device/postscript/ps_stream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "device/gdi_device.h"
#include "support/device/ps_capture.h"
#include "support/device/ps_printer.h"

namespace crv {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each CR LF ends a line, and empty lines between two breaks are kept. A tail without a break
  // counts as a line too, but a break at the very end adds no empty one.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

TEST(PsStream, PackedOperatorsRunOnAndBreakOnlyBetweenThem) {
  PsCapture capture;
  for (int i = 0; i < 30; ++i) capture.stream().Emit("%ld %ld r ", 1, 0);
  const std::string text = capture.Text();
  std::string joined;
  for (const std::string& line : Lines(text)) {
    EXPECT_LE(line.size(), 80u);
    EXPECT_TRUE(line.ends_with(' ')) << line;
    joined += line;
  }
  std::string expected;
  for (int i = 0; i < 30; ++i) expected += "1 0 r ";
  // Joining the lines gives back the operators unchanged, so a break adds CR LF and swallows no
  // blank.
  EXPECT_EQ(joined, expected);
  // "1 0 r " is 6 characters, so 13 of them (78) fit in 80 columns; 30 operators make lines of 13,
  // 13 and 4.
  EXPECT_EQ(Lines(text).size(), 3u);
}

TEST(PsStream, UnpackedEndsEveryRequestedLine) {
  const ScopedSettings settings({{"crv.ini", "[Crvgre]\nPSUnpacked=1\n"}});
  PsCapture capture;
  capture.stream().Emit("%ld %ld m ", 3, 4);
  capture.stream().EmitOnLine("[ ");
  capture.stream().Emit("] %ld sd ", 0);
  // Emit ends its line in this mode and EmitOnLine does not, which is why "[ " and "] 0 sd " share
  // one.
  EXPECT_EQ(capture.Text(), "3 4 m \r\n[ ] 0 sd \r\n");
}

TEST(PsStream, CommentsStandAloneOnTheirLines) {
  PsCapture capture;
  auto& s = capture.stream();
  s.WriteString(std::string(37, 'x'));
  ASSERT_EQ(s.column(), 37);
  // The column is 37, not 0, so the comment has to break the line first; it also ends its own
  // line, leaving "n " at the start of the next.
  s.WritePage(2);
  s.WriteString("n ");
  EXPECT_EQ(capture.Text(), std::string(37, 'x') + "\r\n%%Page: 2 2 \r\nn ");
}

TEST(PsStream, HexDataTakesFortyBytesALineOnAFreshLine) {
  PsCapture capture;
  capture.stream().WriteString("i");
  std::vector<uint8_t> bytes(100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 0xA0);
  capture.stream().WriteHex(bytes);
  const auto lines = Lines(capture.Text());
  // 100 bytes are 200 hex digits: two lines of 80 and one of 40, after the "i" that was already on
  // a line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "i");
  EXPECT_EQ(lines[1].size(), 80u);
  EXPECT_EQ(lines[2].size(), 80u);
  EXPECT_EQ(lines[3].size(), 40u);
  EXPECT_EQ(lines[1].substr(0, 6), "A0A7AE");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 2), "55");  // 99 * 7 + 0xA0 = 0x355
}

TEST(PsStream, EndDataFollowsBinaryDataOnANewLine) {
  PsCapture capture;
  auto& s = capture.stream();
  s.WriteBeginData(3);
  s.WriteString("i");
  const uint8_t data[] = {'a', 'b', 'c'};
  s.WriteBinary(data);
  s.WriteEndData();
  // The announced 3 counts the data bytes alone, not the "i" line before them or the break after
  // them.
  EXPECT_EQ(capture.Text(), "%%BeginData: 3 Binary Bytes\r\ni\r\nabc\r\n%%EndData\r\n");
}

TEST(PsStream, BinaryDataMovesChannelBytesByOne) {
  PsCapture capture;
  // Each altered byte moves to a neighbouring value, so the length stays as announced. The high
  // bit makes no difference: 0x83 becomes 0x82 as 3 becomes 2, while 5 and 0xFF pass unchanged.
  const uint8_t data[] = {3, 4, 9, 10, 13, 20, 26, 27, 0x83, 0x8D, 5, 0xFF};
  capture.stream().WriteBinary(data);
  const uint8_t expected[] = {2, 5, 8, 11, 14, 21, 25, 28, 0x82, 0x8E, 5, 0xFF};
  EXPECT_EQ(capture.Text(), std::string(std::begin(expected), std::end(expected)));
}

TEST(PsStream, LiteralsBreakOnlyAtBlanksOutsideThem) {
  PsCapture capture;
  std::string words;
  while (words.size() < 200) words += "word ) \\( ";
  // The literal is far longer than 80 characters and full of blanks and escaped parentheses, yet
  // no break may fall inside it.
  const std::string literal = MakeStringLiteral(words, 32, 255, 32);
  capture.stream().Emit("%ld %ld m ", 10, 20);
  capture.stream().WriteString(literal + "5 6 to ");
  const auto lines = Lines(capture.Text());
  EXPECT_EQ(lines, (std::vector<std::string>{"10 20 m ", literal, "5 6 to "}));
}

TEST(PsStream, LongTokensGoOutWhole) {
  // 90 characters exceed the line limit, and the blank after the token still stays on its line,
  // making 91.
  const std::string token(90, 'a');
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {token + " b c ", {token + " ", "b c "}},
      {token, {token}},
  };
  for (const auto& [text, lines] : cases) {
    PsCapture capture;
    capture.stream().WriteString(text);
    EXPECT_EQ(Lines(capture.Text()), lines);
  }
}

TEST(PsStream, StringLiteralsEscapeAndSubstitute) {
  // The newline lies below the first code, 32, and becomes the substitute blank; 0xE9 is in range
  // and comes out as octal 351. With a range from 0, as in the next check, a zero byte is kept as
  // \000.
  EXPECT_EQ(MakeStringLiteral("A(\\\n\xE9", 32, 255, 32), "(A\\(\\\\ \\351) ");
  EXPECT_EQ(MakeStringLiteral(std::string_view("a\0b", 3), 0, 255, 32), "(a\\000b) ");
  EXPECT_EQ(PsName("Times New (Roman)/x"), "TimesNewRomanx");
  EXPECT_EQ(CommentText("a\r\nb"), "a  b");
}

TEST(PsStream, CommentWritersFollowTheConventions) {
  PsCapture capture;
  auto& s = capture.stream();
  s.WriteHeader(true);
  // CR and LF each become a blank, so the title cannot start a comment line of its own.
  s.WriteTitle("plan\r\n%%EOF");
  s.WriteBoundingBox(PsBoundingBox{0, 0, 288, 288});
  s.WriteBoundingBox(std::nullopt);
  s.WritePages(0);
  s.WritePages(3);
  s.WriteBeginResource("procset", "TolvanDict 1 1");
  s.WriteRaw(std::span(reinterpret_cast<const uint8_t*>("x"), 1));
  s.WriteEndResource();
  s.WriteCustomColorName(0, "Gold (1)");
  s.WriteCustomColorName(1, "Blue");
  // Index 0 opens the comment with its keyword and later indexes continue it with "%%+"; a missing
  // name defers the list to the end of the document.
  s.WriteCustomColorName(0, std::nullopt);
  s.WriteCustomColorValue(0, {10, 20, 30, 40, "Gold"});
  s.WriteCustomColorValue(1, {100, 0, 5, 0, "Blue"});
  EXPECT_EQ(
      Lines(capture.Text()),
      (std::vector<std::string>{
          "%!PS-Adobe-3.0 EPSF-3.0", "%%Title: plan  %%EOF", "%%BoundingBox: 0 0 288 288 ",
          "%%BoundingBox: (atend)", "%%Pages: (atend)", "%%Pages: 3 ",
          "%%BeginResource: procset TolvanDict 1 1", "x", "%%EndResource",
          "%%DocumentCustomColors: (Gold \\(1\\))", "%%+ (Blue)", "%%DocumentCustomColors: (atend)",
          "%%CMYKCustomColor: 0.100 0.200 0.300 0.400 (Gold)",
          "%%+ 1.000 0.000 0.050 0.000 (Blue)"}));
}

TEST(PsStream, CreationDateHasTheTwentyFourCharacterForm) {
  const ScopedEnvironment zone("TZ", "UTC");
  // The C library takes up the changed TZ only when told to.
  tzset();
  PsCapture capture;
  capture.stream().WriteCreationDate(0);
  EXPECT_EQ(capture.Text(), "%%CreationDate: Thu Jan  1 00:00:00 1970\r\n");
}

TEST(PsStream, NumbersIgnoreTheLocale) {
  std::string text;
  // Unlike printf, a doubled percent sign comes out doubled, so "%s%%" with "x" gives "x%%".
  AppendPsFormat(text, "%ld %d %.3f %.6f <%02X%02X> %s%%", int32_t{-70000}, int16_t{-5},
                 128.0 / 255, 0.5, uint8_t{0x0A}, uint8_t{0xFF}, "x");
  EXPECT_EQ(text, "-70000 -5 0.502 0.500000 <0AFF> x%%");
}

TEST(PsStream, BufferFullsGoOutAndFailedWritesAreLatched) {
  PsCapture capture;
  const std::string big(5000, 'z');
  capture.stream().WriteRaw(std::span(reinterpret_cast<const uint8_t*>(big.data()), big.size()));
  // The file is read before Text() is called: 4096 of the 5000 bytes have gone out on their own
  // and 904 still wait in the buffer.
  EXPECT_EQ(ReadWholeFile(capture.path()).size(), 4096u);
  EXPECT_EQ(capture.Text(), big);
  EXPECT_FALSE(capture.stream().failed());

  CPostScriptStream broken(HFILE_ERROR);
  broken.WriteString("gs ");
  EXPECT_LE(broken.Flush(), 0);
  EXPECT_TRUE(broken.failed());
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(PsStream, PrinterReceivesCountedBlocksAndRefusalsAreLatched) {
  const HDC dc = CreatePsPrinterDC();
  ASSERT_NE(dc, nullptr);
  CGdiDevice printer;
  ASSERT_TRUE(printer.AttachDC(dc));
  for (const bool refuse : {false, true}) {
    // Assigning a fresh record also clears the escape count and the data of the round before.
    PsPrinter() = {.refuseData = refuse};
    CPostScriptStream stream(printer);
    const std::string text(3000, 'q');
    stream.WriteRaw(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // 3000 bytes overfill one block, so the first escape happens during the write and the second
    // on Flush. A refusal of the first does not stop the second from being tried.
    EXPECT_EQ(PsPrinter().escapes, 1);
    EXPECT_EQ(stream.Flush() > 0, !refuse);
    EXPECT_EQ(PsPrinter().escapes, 2);
    EXPECT_EQ(stream.failed(), refuse);
    EXPECT_EQ(PsPrinter().data, refuse ? "" : text);
    // Nothing is left to send, even after a refusal: refused bytes are not kept for another try.
    EXPECT_EQ(stream.Flush(), 0);
  }
  (void)printer.DetachDC();
  DeleteDC(dc);
}

}  // namespace
}  // namespace crv
