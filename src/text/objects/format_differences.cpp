#include "text/objects/format_differences.h"

#include <algorithm>
#include <cstring>

#include "text/objects/run_format.h"
#include "text/objects/text_block.h"

namespace crv {

namespace {

void SetIf(uint16_t& mask, bool differs, uint16_t bit) {
  if (differs) mask |= bit;
}

bool FaceNamesDiffer(const FontRecord& a, const FontRecord& b) {
  return std::strncmp(a.face.data(), b.face.data(), kFaceNameSize) != 0;
}

bool TabEntriesDiffer(std::span<const TabStopEntry> a, std::span<const TabStopEntry> b) {
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].position != b[i].position || a[i].alignment != b[i].alignment ||
        a[i].leader != b[i].leader)
      return true;
  }
  return false;
}

// Kind 1 across a selection compares what the run formats carry of their paragraphs.
void RunParagraphDifferences(uint16_t& mask, const CTextFormat& first, const CTextFormat& run) {
  const ParagraphFormat* a = first.paragraphFormat.get();
  const ParagraphFormat* b = run.paragraphFormat.get();
  if (!a || !b) {
    mask |= kParagraphAllDiffer;
    return;
  }
  SetIf(mask, a->leftIndent != b->leftIndent, kParagraphLeftIndent);
  SetIf(mask, a->rightIndent != b->rightIndent, kParagraphRightIndent);
  SetIf(mask, a->firstLinesCount != b->firstLinesCount, kParagraphFirstLinesCount);
  SetIf(mask, a->firstLinesIndent != b->firstLinesIndent, kParagraphFirstLinesIndent);
  SetIf(mask, a->alignment != b->alignment, kParagraphAlignment);
  SetIf(mask, a->auxValue != b->auxValue, kParagraphAuxValue);
  SetIf(mask, first.lineHeight != run.lineHeight, kParagraphLineHeight);
  SetIf(mask, a->spaceAfter != b->spaceAfter, kParagraphSpaceAfter);
  SetIf(mask, a->spaceBefore != b->spaceBefore, kParagraphSpaceBefore);
  SetIf(mask, TabEntriesDiffer(first.tabEntries, run.tabEntries), kParagraphTabStops);
}

bool IsSpacingItem(uint16_t code) { return code == CODE_FIXED_SPACE || code == CODE_OFFSET; }

// The anchor comes first by paragraph, then item, then when its last word is not smaller.
template <typename End>
bool AnchorFirst(const End& anchor, const End& active) {
  if (anchor.paragraphNumber != active.paragraphNumber)
    return anchor.paragraphNumber < active.paragraphNumber;
  if (anchor.itemIndex != active.itemIndex) return anchor.itemIndex < active.itemIndex;
  return anchor.afterBreak >= active.afterBreak;
}

template <typename End>
void ClampEnd(End& end) {
  end.paragraphNumber = std::max(end.paragraphNumber, 0);
  end.itemIndex = std::max(end.itemIndex, 0);
}

}  // namespace

bool FontDifferences(uint16_t& mask, const FontRecord* a, const FontRecord* b) {
  if (!a || !b) {
    mask |= kFontAllDiffer;
    return true;
  }
  const uint16_t before = mask;
  SetIf(mask, a->height != b->height, kFontHeight);
  SetIf(mask, a->width != b->width, kFontWidth);
  SetIf(mask, a->weight != b->weight, kFontWeight);
  SetIf(mask, a->escapement != b->escapement, kFontEscapement);
  SetIf(mask, (a->style ^ b->style) & kFontItalic, kFontItalicBit);
  SetIf(mask, (a->style ^ b->style) & kFontUnderline, kFontUnderlineBit);
  SetIf(mask, (a->style ^ b->style) & kFontStrikeOut, kFontStrikeOutBit);
  SetIf(mask, FaceNamesDiffer(*a, *b), kFontFaceName);
  SetIf(mask, a->charSet != b->charSet, kFontCharSet);
  return mask != before;
}

bool ParagraphDifferences(uint16_t& mask, const ParagraphFormat* a, const ParagraphFormat* b) {
  if (!a || !b) {
    mask |= kParagraphAllDiffer;
    return true;
  }
  const uint16_t before = mask;
  SetIf(mask, a->rightIndent != b->rightIndent, kParagraphRightIndent);
  SetIf(mask, a->leftIndent != b->leftIndent, kParagraphLeftIndent);
  SetIf(mask, a->alignment != b->alignment, kParagraphAlignment);
  SetIf(mask, a->auxValue != b->auxValue, kParagraphAuxValue);
  SetIf(mask, a->spaceAfter != b->spaceAfter, kParagraphSpaceAfter);
  SetIf(mask, a->spaceBefore != b->spaceBefore, kParagraphSpaceBefore);
  SetIf(mask, a->lineHeight != b->lineHeight, kParagraphLineHeight);
  const bool placement = a->graphicPlacement != b->graphicPlacement;
  const bool offset = a->graphicOffset != b->graphicOffset;
  const bool graphic = a->graphicKind != b->graphicKind || a->graphic != b->graphic;
  SetIf(mask, placement, kParagraphGraphicPlacement);
  SetIf(mask, offset, kParagraphGraphicOffset);
  SetIf(mask, graphic, kParagraphGraphic);
  SetIf(mask, placement && offset && a->graphicKind != b->graphicKind && a->graphic != b->graphic,
        kParagraphGraphicWhole);
  SetIf(mask, !TabStopsEqual(a->tabStops, b->tabStops), kParagraphTabStops);
  SetIf(mask, a->firstLinesCount != b->firstLinesCount, kParagraphFirstLinesCount);
  SetIf(mask, a->firstLinesIndent != b->firstLinesIndent, kParagraphFirstLinesIndent);
  return mask != before;
}

bool FormatDifferences(CTextBlock& holder, FormatKind kind, const void* a, const void* b,
                       uint16_t& mask, const TextPosition* position) {
  bool equal = true;
  if (kind == FormatKind::Font) {
    equal = !FontDifferences(mask, static_cast<const FontRecord*>(a),
                             static_cast<const FontRecord*>(b));
  } else {
    equal = !ParagraphDifferences(mask, static_cast<const ParagraphFormat*>(a),
                                  static_cast<const ParagraphFormat*>(b));
  }
  if (position && !IsCaret(position)) {
    SelectionDifferences(holder, kind, mask, position);
    if (mask != 0) equal = false;
  }
  return equal;
}

void SelectionDifferences(CTextBlock& holder, FormatKind kind, uint16_t& mask,
                          const TextPosition* position) {
  if (!holder.hasEngine() || !position) return;
  const FormatRunList* runs = nullptr;
  if (TEGetSelectionFormats(holder.engine(), position, &runs) != TE_OK || !runs) return;
  const CTextFormat* first = nullptr;
  for (const FormatRunEntry& entry : *runs) {
    if (entry.format == 0) continue;
    const CTextFormat* format = CTextFormat::FromHandle(entry.format);
    if (!first) {
      first = format;
      continue;
    }
    if (kind == FormatKind::Font) {
      FontDifferences(mask, &first->RunFont(), &format->RunFont());
    } else {
      RunParagraphDifferences(mask, *first, *format);
    }
  }
}

bool IsCaret(const TextPosition* position) {
  if (!position) return false;
  const TextCaret& a = position->anchor;
  const TextCaret& b = position->active;
  return a.frame == b.frame && a.paragraph == b.paragraph && a.itemIndex == b.itemIndex;
}

namespace {

template <typename End>
void OrderEnds(End& anchor, End& active) {
  if (!AnchorFirst(anchor, active)) std::swap(anchor, active);
  ClampEnd(anchor);
  ClampEnd(active);
}

}  // namespace

void OrderSelectionEnds(CaretInfo& anchor, CaretInfo& active) { OrderEnds(anchor, active); }

void OrderSelectionEnds(TextPosition& position) { OrderEnds(position.anchor, position.active); }

bool TabEntriesMatchStops(std::span<const TabStopEntry> entries, std::span<const TabStop> stops) {
  if (entries.size() != stops.size()) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].position == stops[i].position && entries[i].alignment == stops[i].tabKind &&
        entries[i].leader == stops[i].leader)
      return true;
  }
  return false;
}

int32_t CharNumbersToItemIndices(const TextParagraph& paragraph, int32_t& first, int32_t& second) {
  const int32_t wantFirst = first;
  const int32_t wantSecond = second;
  int32_t characters = 0;
  const int32_t count = paragraph.ItemCount();
  for (int32_t i = 0; i < count; ++i) {
    if (IsSpacingItem(paragraph.items[static_cast<size_t>(i)].code)) continue;
    ++characters;
    if (characters == wantFirst) first = i + 1;
    if (characters == wantSecond) second = i + 1;
  }
  return second;
}

void CopyFontRecordFields(FontRecord& destination, const FontRecord& source) {
  constexpr uint8_t kStyleBits = kFontItalic | kFontUnderline | kFontStrikeOut;
  destination.face = source.face;
  destination.height = source.height;
  destination.width = source.width;
  destination.escapement = source.escapement;
  destination.weight = source.weight;
  destination.style =
      static_cast<uint8_t>((destination.style & ~kStyleBits) | (source.style & kStyleBits));
  destination.charSet = source.charSet;
  destination.kind = source.kind;
}

int16_t NextAlignmentCode(int16_t code) {
  return code >= 1 && code <= 5 ? static_cast<int16_t>(code + 1) : int16_t{1};
}

}  // namespace crv
