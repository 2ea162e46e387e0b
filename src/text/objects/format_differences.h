// How the editor reports and changes formats: three two-byte change masks, one for paragraph
// formats, one for character formats and one for fonts, each held as a 16-bit value whose low
// byte is the mask's first byte. A set bit names a field that differs (when the formats of a
// selection are reported) or a field to change (when a format is applied). Also the small
// operations on selections the editor uses.
#pragma once

#include <cstdint>
#include <span>

#include "device/font_record.h"
#include "text/engine/text_engine.h"
#include "text/objects/text_formats.h"

namespace crv {

class CTextBlock;

enum ParagraphChange : uint16_t {
  kParagraphRightIndent = 0x0001,
  kParagraphLeftIndent = 0x0002,
  kParagraphAlignment = 0x0004,
  kParagraphAuxValue = 0x0008,
  kParagraphSpaceAfter = 0x0010,
  kParagraphSpaceBefore = 0x0020,
  kParagraphLineHeight = 0x0040,
  kParagraphGraphicPlacement = 0x0080,
  kParagraphGraphicOffset = 0x0100,
  kParagraphGraphic = 0x0400,
  // Set by the comparison only when placement, offset, kind and graphic all differ.
  kParagraphGraphicWhole = 0x0800,
  kParagraphTabStops = 0x1000,
  kParagraphFirstLinesCount = 0x2000,
  kParagraphFirstLinesIndent = 0x4000,
};
// What a missing paragraph format reports.
inline constexpr uint16_t kParagraphAllDiffer = 0x787F;

enum FontChange : uint16_t {
  kFontHeight = 0x01,
  kFontWidth = 0x02,
  kFontWeight = 0x04,
  kFontEscapement = 0x08,
  kFontItalicBit = 0x10,
  kFontUnderlineBit = 0x20,
  kFontStrikeOutBit = 0x40,
  kFontFaceName = 0x80,
  kFontCharSet = 0x100,
};
inline constexpr uint16_t kFontAllDiffer = 0x1FF;

enum CharChange : uint16_t {
  kCharSpaceWidth = 0x01,
  kCharLetterSpacing = 0x02,
  kCharShiftKind = 0x04,
  kCharFont = 0x08,
  kCharEffects = 0x10,
};

// What `FormatDifferences` compares.
enum class FormatKind : uint16_t { Font = 0, Paragraph = 1 };

// Each ORs into `mask` the bits of the fields in which `a` and `b` differ, and answers whether
// it set any; a missing record differs in everything.
bool FontDifferences(uint16_t& mask, const FontRecord* a, const FontRecord* b);
bool ParagraphDifferences(uint16_t& mask, const ParagraphFormat* a, const ParagraphFormat* b);
// True when `a` and `b` are equal and, for a selection that is no caret, so are the formats of
// all the selection's runs. `a` and `b` are fonts or paragraph formats, by `kind`.
bool FormatDifferences(CTextBlock& holder, FormatKind kind, const void* a, const void* b,
                       uint16_t& mask, const TextPosition* position);
// The differences of every run of the selection against its first run.
void SelectionDifferences(CTextBlock& holder, FormatKind kind, uint16_t& mask,
                          const TextPosition* position);

// Both ends in the same frame, paragraph and item; false for no position.
bool IsCaret(const TextPosition* position);
// Puts the anchor first, then clamps negative paragraph numbers and item indices to 0.
void OrderSelectionEnds(CaretInfo& anchor, CaretInfo& active);
void OrderSelectionEnds(TextPosition& position);
// Equal counts, and at least one entry with its stop's position, kind and leader.
bool TabEntriesMatchStops(std::span<const TabStopEntry> entries, std::span<const TabStop> stops);
// Replaces the 1-based character numbers by the 1-based indices of the items they name, counting
// no spacing items (codes 23 and 24); answers the second.
int32_t CharNumbersToItemIndices(const TextParagraph& paragraph, int32_t& first, int32_t& second);
// Face, sizes, escapement, weight, the three style bits (the destination's other bits kept),
// character set and the trailing word.
void CopyFontRecordFields(FontRecord& destination, const FontRecord& source);
// An old numbering of alignment codes, kept for its callers outside the library.
int16_t NextAlignmentCode(int16_t code);

}  // namespace crv
