// The engine's logical font, in world units and tenths of a degree, and the records that
// describe realised and listed fonts. Text output keeps three of them in every rendering context.
#pragma once

#include <array>
#include <cstdint>

#include "crvrendr/fonts.h"

namespace crv {

inline constexpr size_t kFaceNameSize = 32;

// Bits of `FontRecord::style`.
inline constexpr uint8_t kFontItalic = 0x01;
inline constexpr uint8_t kFontUnderline = 0x02;
inline constexpr uint8_t kFontStrikeOut = 0x04;

struct FontRecord {
  // World units in requests, device pixels once realised; width 0 follows the height.
  int32_t width = 0;
  int32_t height = 0;
  uint16_t weight = 0;
  int16_t escapement = 0;
  uint8_t charSet = 0;
  uint8_t style = 0;
  uint8_t spare = 0;
  // NUL-terminated within its 32 bytes; the rest zero.
  std::array<char, kFaceNameSize> face{};
  // `FontFaceKind` of a listed face, 0 when not from the list.
  uint16_t kind = 0;
  uint8_t extra = 0;

  friend bool operator==(const FontRecord&, const FontRecord&) = default;
};

struct FontFaceRecord {
  FontRecord font;
  std::array<char, 64> fullName{};
  std::array<char, 32> styleName{};
};

struct FontMetrics {
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internalLeading = 0;
  int32_t externalLeading = 0;
  int32_t averageWidth = 0;
  int32_t maximumWidth = 0;
  uint16_t weight = 0;
  uint16_t flags = 0;
  uint8_t family = 0;
  uint8_t firstChar = 0;
  uint8_t lastChar = 0;
  uint8_t defaultChar = 0;
  uint8_t breakChar = 0;
  uint8_t charSet = 0;
  int32_t overhang = 0;
  int32_t digitizedAspectX = 0;
  int32_t digitizedAspectY = 0;
  uint32_t trueTypeFlags = 0;
  uint32_t emSize = 0;
  uint32_t cellHeight = 0;
  uint32_t averageCharWidth = 0;
};

// `FontMetrics::flags`: the three style bits, bits 0 to 3 of GDI's pitch and family in bits 3 to
// 6, and a Type 1 face of the type manager in bit 7.
inline constexpr uint16_t kMetricsItalic = 0x0001;
inline constexpr uint16_t kMetricsUnderlined = 0x0002;
inline constexpr uint16_t kMetricsStruckOut = 0x0004;
inline constexpr uint16_t kMetricsVariablePitch = 0x0008;
inline constexpr uint16_t kMetricsVector = 0x0010;
inline constexpr uint16_t kMetricsTrueType = 0x0020;
inline constexpr uint16_t kMetricsDevice = 0x0040;
inline constexpr uint16_t kMetricsAtm = 0x0080;

// The kinds of a listed face, in the order of the list's groups.
enum class FontFaceKind : uint16_t {
  None = 0,
  TrueType = 1,
  Type1 = 2,
  Other = 3,
  RasterOrDevice = 4
};

struct FontSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Fills every field but the spare byte; the face is cut to 31 characters so that it stays
// terminated, and a null face leaves it empty.
FontRecord& InitFontRecord(const FontSize& size, uint16_t weight, int16_t escapement, bool italic,
                           bool underline, bool strikeOut, const char* face, uint8_t charSet,
                           uint16_t kind, FontRecord& record);
uint16_t* StoreWord(uint16_t value, uint16_t* where);
void SetFontRecordEscapement(int16_t value, FontRecord& record);
// Copies at most 31 characters of a face into a zero-filled 32-byte field.
void CopyFaceName(const char* face, size_t limit, std::array<char, kFaceNameSize>& out);

LOGFONT& FontRecordToLogFont(const FontRecord& record, LOGFONT& font);
// Kind and extra byte 0.
void FontRecordFromLogFont(const LOGFONT& font, FontRecord& record);
// The full and style names only for TrueType faces.
void EnumLogFontToFaceRecord(const ENUMLOGFONT& font, uint16_t fontType, FontFaceRecord& record);
// The last four values are zero.
void TextMetricToFontMetrics(const TEXTMETRIC& metric, const LOGFONT& font, FontMetrics& metrics);
// As `TextMetricToFontMetrics`, with the TrueType values of an enumeration.
void FontMetricsFromTextMetric(const NEWTEXTMETRIC& metric, const LOGFONT& font,
                               FontMetrics& metrics);
// A face record from a LOGFONT: size, weight, escapement, style, face and character set; kind 0
// and empty names.
void InitFontFaceRecord(const LOGFONT& font, FontFaceRecord& record);

}  // namespace crv
