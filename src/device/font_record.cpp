/*
 * Converts between GDI's font structures and the engine's own records, field by field and without
 * shared state. The LOGFONT conversions pack the three style flags through StyleBits and bound the
 * face name through CopyFaceName, while both metric conversions run through one template. Results
 * go into records the caller owns, and some functions reset the whole record first while others
 * leave a few fields as they were.
 */
#include "device/font_record.h"

#include <algorithm>
#include <cstring>

#include "device/type_manager.h"

namespace crv {

namespace {

// Italic with strike-out, for example, gives 0x01 | 0x04 = 0x05.
uint8_t StyleBits(bool italic, bool underline, bool strikeOut) {
  return uint8_t((italic ? kFontItalic : 0) | (underline ? kFontUnderline : 0) |
                 (strikeOut ? kFontStrikeOut : 0));
}

// One body serves TEXTMETRIC and NEWTEXTMETRIC because their tm fields share names. The reset
// leaves the four TrueType values at zero unless the caller fills them afterwards.
template <class Metric>
void CopyTextMetric(const Metric& metric, const LOGFONT& font, FontMetrics& metrics) {
  metrics = {};
  metrics.height = metric.tmHeight;
  metrics.ascent = metric.tmAscent;
  metrics.descent = metric.tmDescent;
  metrics.internalLeading = metric.tmInternalLeading;
  metrics.externalLeading = metric.tmExternalLeading;
  metrics.averageWidth = metric.tmAveCharWidth;
  metrics.maximumWidth = metric.tmMaxCharWidth;
  metrics.weight = uint16_t(metric.tmWeight);
  // The low four bits of tmPitchAndFamily move up by three, past the style bits. For 0x26, the low
  // 6 becomes 0x30, which is kMetricsVector | kMetricsTrueType, and the family below becomes 2.
  uint16_t flags = uint16_t(((metric.tmItalic & 1) ? kMetricsItalic : 0) |
                            ((metric.tmUnderlined & 1) ? kMetricsUnderlined : 0) |
                            ((metric.tmStruckOut & 1) ? kMetricsStruckOut : 0) |
                            ((metric.tmPitchAndFamily & 0x0f) << 3));
  // The type manager is asked only about faces without the TrueType bit, so the two flags never
  // appear together.
  if (!(flags & kMetricsTrueType) && IsAtmFace(font)) flags |= kMetricsAtm;
  metrics.flags = flags;
  metrics.family = uint8_t(metric.tmPitchAndFamily >> 4);
  metrics.firstChar = metric.tmFirstChar;
  metrics.lastChar = metric.tmLastChar;
  metrics.defaultChar = metric.tmDefaultChar;
  metrics.breakChar = metric.tmBreakChar;
  metrics.charSet = metric.tmCharSet;
  metrics.overhang = metric.tmOverhang;
  metrics.digitizedAspectX = metric.tmDigitizedAspectX;
  metrics.digitizedAspectY = metric.tmDigitizedAspectY;
}

}  // namespace

// The zero fill matters beyond termination: FontRecord's equality compares all 32 bytes, so
// leftovers of a longer name would make equal faces differ. The limit stops the read at the end of
// a source field that has no terminator.
void CopyFaceName(const char* face, size_t limit, std::array<char, kFaceNameSize>& out) {
  out.fill(0);
  if (!face) return;
  const size_t length = strnlen(face, std::min(limit, out.size() - 1));
  std::memcpy(out.data(), face, length);
}

// The spare and extra bytes keep what the record held; a caller that needs them zero resets the
// record first, as InitFontFaceRecord does.
FontRecord& InitFontRecord(const FontSize& size, uint16_t weight, int16_t escapement, bool italic,
                           bool underline, bool strikeOut, const char* face, uint8_t charSet,
                           uint16_t kind, FontRecord& record) {
  record.width = size.width;
  record.height = size.height;
  record.weight = weight;
  record.escapement = escapement;
  record.charSet = charSet;
  record.style = StyleBits(italic, underline, strikeOut);
  CopyFaceName(face, kFaceNameSize, record.face);
  record.kind = kind;
  return record;
}

uint16_t* StoreWord(uint16_t value, uint16_t* where) {
  *where = value;
  // The same address, not the next word: a caller storing several words advances the pointer
  // itself.
  return where;
}

void SetFontRecordEscapement(int16_t value, FontRecord& record) { record.escapement = value; }

// Fields with no counterpart in the record, such as precision, quality and pitch, stay zero, which
// leaves the choice to GDI. The record's kind and extra byte are lost on the way.
LOGFONT& FontRecordToLogFont(const FontRecord& record, LOGFONT& font) {
  font = {};
  font.lfHeight = record.height;
  font.lfWidth = record.width;
  font.lfEscapement = record.escapement;
  // GDI's compatible graphics mode expects both angles to be equal.
  font.lfOrientation = record.escapement;
  font.lfWeight = int16_t(record.weight);
  font.lfItalic = (record.style & kFontItalic) ? 1 : 0;
  font.lfUnderline = (record.style & kFontUnderline) ? 1 : 0;
  font.lfStrikeOut = (record.style & kFontStrikeOut) ? 1 : 0;
  font.lfCharSet = record.charSet;
  // Copied whole, terminator included, so the record's name must already be terminated, as
  // CopyFaceName leaves it.
  std::memcpy(font.lfFaceName, record.face.data(), LF_FACESIZE);
  return font;
}

void FontRecordFromLogFont(const LOGFONT& font, FontRecord& record) {
  record.width = font.lfWidth;
  record.height = font.lfHeight;
  record.weight = uint16_t(font.lfWeight);
  record.escapement = font.lfEscapement;
  record.charSet = font.lfCharSet;
  // Bit 0 alone decides, so a flag byte of 1 or 255 counts as set.
  record.style = StyleBits(font.lfItalic & 1, font.lfUnderline & 1, font.lfStrikeOut & 1);
  // A LOGFONT's name may fill its field; the record keeps its terminator.
  CopyFaceName(font.lfFaceName, LF_FACESIZE, record.face);
  record.kind = 0;
  record.extra = 0;
}

void EnumLogFontToFaceRecord(const ENUMLOGFONT& font, uint16_t fontType, FontFaceRecord& record) {
  record = {};
  FontRecordFromLogFont(font.elfLogFont, record.font);
  // Other faces keep the empty names from the reset above.
  if (!(fontType & TRUETYPE_FONTTYPE)) return;
  std::memcpy(record.fullName.data(), font.elfFullName, record.fullName.size());
  std::memcpy(record.styleName.data(), font.elfStyle, record.styleName.size());
  // The copies fill both fields completely, so the last byte is given up for a terminator: at most
  // 63 characters of the full name and 31 of the style remain.
  record.fullName.back() = 0;
  record.styleName.back() = 0;
}

void TextMetricToFontMetrics(const TEXTMETRIC& metric, const LOGFONT& font, FontMetrics& metrics) {
  CopyTextMetric(metric, font, metrics);
}

void FontMetricsFromTextMetric(const NEWTEXTMETRIC& metric, const LOGFONT& font,
                               FontMetrics& metrics) {
  CopyTextMetric(metric, font, metrics);
  // These must follow CopyTextMetric, whose reset would clear them.
  metrics.trueTypeFlags = metric.ntmFlags;
  metrics.emSize = metric.ntmSizeEM;
  metrics.cellHeight = metric.ntmCellHeight;
  metrics.averageCharWidth = metric.ntmAvgWidth;
}

// The kind stays 0 because this record does not come from the screen list; INIT_ENUM_FONT_CALLBACK
// sets the kind itself for listed faces.
void InitFontFaceRecord(const LOGFONT& font, FontFaceRecord& record) {
  record = {};
  InitFontRecord({font.lfWidth, font.lfHeight}, uint16_t(font.lfWeight), font.lfEscapement,
                 font.lfItalic & 1, font.lfUnderline & 1, font.lfStrikeOut & 1, font.lfFaceName,
                 font.lfCharSet, 0, record.font);
}

}  // namespace crv
