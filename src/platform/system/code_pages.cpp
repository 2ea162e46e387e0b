/*
 * Interprets text bytes by the current code page, which SetACP chooses and the lead-byte, letter,
 * case and comparison calls consult. CharToUnicode converts through iconv for whichever page it is
 * given. The Ansi and Oem conversions build on it: a high byte goes to Unicode and is then
 * searched for in the other page.
 */
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "crvrendr/system.h"

namespace crv::platform {
namespace {

constexpr uint8_t kFirstHighByte = 0x80;
constexpr char kUnmappable = '_';

int textCodePage = CP_WESTERN;

// Gives 0 when the converter could not be opened or the character is not fully consumed. A value
// above 0xFF goes in as two bytes, high one first (0x82A0 as 82 A0), a smaller one as its low byte
// alone.
uint32_t Convert(iconv_t converter, uint16_t character) {
  if (reinterpret_cast<intptr_t>(converter) == -1) return 0;
  char bytes[] = {static_cast<char>(character >> 8), static_cast<char>(character)};
  size_t inLeft = character > 0xFF ? 2 : 1;
  char* in = std::end(bytes) - inLeft;
  wchar_t codePoint = 0;
  char* out = reinterpret_cast<char*>(&codePoint);
  size_t outLeft = sizeof codePoint;
  iconv(converter, &in, &inLeft, &out, &outLeft);
  return inLeft == 0 ? static_cast<uint32_t>(codePoint) : 0;
}

// Western byte 0xE9 is U+00E9, which the OEM page holds at 0x82; a character the other page lacks
// becomes the underscore. The 16-bit candidate lets the loop end after 0xFF, where a byte would
// wrap.
char Recode(uint8_t byte, int from, int to) {
  if (byte < kFirstHighByte) return static_cast<char>(byte);
  if (const uint32_t codePoint = CharToUnicode(from, byte))
    for (uint16_t candidate = kFirstHighByte; candidate <= 0xFF; ++candidate)
      if (CharToUnicode(to, candidate) == codePoint) return static_cast<char>(candidate);
  return kUnmappable;
}

// Japanese systems use one code page for both purposes.
void RecodeText(const char* from, char* to, int fromPage, int toPage) {
  if (!from || !to) return;
  // The terminator is copied too, and each byte yields exactly one, so `to` needs as much room as
  // `from` takes.
  do {
    const char byte = *from++;
    *to = textCodePage == CP_JAPANESE ? byte : Recode(static_cast<uint8_t>(byte), fromPage, toPage);
  } while (*to++ != '\0');
}

// The western letters outside Latin-1's regular ranges, as {small, capital}.
constexpr std::array<std::array<uint8_t, 2>, 4> kIrregularLetters = {
    {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}}};
constexpr uint8_t kTimesSign = 0xD7;
constexpr uint8_t kDivisionSign = 0xF7;

}  // namespace
}  // namespace crv::platform

using namespace crv::platform;

int GetACP() { return textCodePage; }

bool SetACP(int codePage) {
  if (codePage != CP_WESTERN && codePage != CP_JAPANESE) return false;
  textCodePage = codePage;
  return true;
}

bool IsDBCSLeadByte(uint8_t byte) {
  return textCodePage == CP_JAPANESE &&
         ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

const char* AnsiNext(const char* text) {
  if (!text || text[0] == '\0') return text;
  // A lead byte just before the terminator counts as one byte, so the step never passes the end.
  return text + (IsDBCSLeadByte(static_cast<uint8_t>(text[0])) && text[1] != '\0' ? 2 : 1);
}

bool IsCharAlphaNumeric(uint8_t c) {
  if (c < kFirstHighByte)
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (textCodePage == CP_JAPANESE) return c >= 0xA6 && c <= 0xDF;  // Half-width katakana.
  if (c >= 0xC0) return c != kTimesSign && c != kDivisionSign;
  return std::any_of(kIrregularLetters.begin(), kIrregularLetters.end(),
                     [c](const auto& letter) { return c == letter[0] || c == letter[1]; });
}

uint8_t AnsiUpperChar(uint8_t c) {
  constexpr uint8_t kCaseOffset = 'a' - 'A';
  if (c >= 'a' && c <= 'z') return c - kCaseOffset;
  if (textCodePage == CP_JAPANESE) return c;
  // These go before the offset rule: by it 0xFF would become 0xDF instead of 0x9F, while 0xE9
  // rightly gives 0xC9.
  for (const auto& [small, capital] : kIrregularLetters)
    if (c == small) return capital;
  return c >= 0xE0 && c != kDivisionSign ? c - kCaseOffset : c;
}

int lstrcmpi(const char* a, const char* b) {
  // Null sorts before any text and equals another null.
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  for (;; ++a, ++b) {
    const int order =
        AnsiUpperChar(static_cast<uint8_t>(*a)) - AnsiUpperChar(static_cast<uint8_t>(*b));
    if (order != 0 || *a == '\0') return order;
  }
}

int lstrcmp(const char* a, const char* b) {
  const int order = lstrcmpi(a, b);
  // Case decides only between texts otherwise equal: "a" precedes "B" but follows "A".
  return order != 0 || !a || !b ? order : std::strcmp(a, b);
}

void AnsiToOem(const char* from, char* to) { RecodeText(from, to, CP_WESTERN, CP_OEM); }

void OemToAnsi(const char* from, char* to) { RecodeText(from, to, CP_OEM, CP_WESTERN); }

uint32_t CharToUnicode(int codePage, uint16_t character) {
  if (character < kFirstHighByte) return character;
  switch (codePage) {
    case CP_WESTERN: {
      // Opened on first use and kept for later calls.
      static const iconv_t western = iconv_open("WCHAR_T", "CP1252");
      return Convert(western, character);
    }
    case CP_JAPANESE: {
      static const iconv_t japanese = iconv_open("WCHAR_T", "CP932");
      return Convert(japanese, character);
    }
    case CP_OEM: {
      static const iconv_t oem = iconv_open("WCHAR_T", "CP437");
      return Convert(oem, character);
    }
    default: return 0;
  }
}
