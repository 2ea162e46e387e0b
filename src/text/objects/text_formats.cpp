/*
 * Makes, copies, compares and streams paragraph and character formats. Copying goes through the
 * free copy functions, which clone the graphic or the font, so that two formats do not come to
 * share one. The readers start after the opening tag and loop over tags until the closing one,
 * skipping those they do not know. Order matters for tab stops: the fields item has to precede the
 * stop groups, because it announces how many of them the reader may keep.
 */
#include "text/objects/text_formats.h"

#include <algorithm>

#include "model/attribute_block.h"
#include "model/drawing_object.h"
#include "model/object_factory.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"

namespace crv {
namespace {

RefPtr<CDrawingObject> CloneGraphic(const CDrawingObject* graphic) {
  return graphic ? graphic->CloneObject() : nullptr;
}

std::unique_ptr<FontRecord> CopyFont(const FontRecord* font) {
  return font ? std::make_unique<FontRecord>(*font) : nullptr;
}

// Covers the plain values but neither the graphic nor the tab stops, which the callers copy by
// their own rules. A new scalar field has to be added here, or both copy functions would silently
// leave it out.
void CopyScalarFields(const ParagraphFormat& source, ParagraphFormat& destination) {
  destination.graphicPlacement = source.graphicPlacement;
  destination.graphicOffset = source.graphicOffset;
  destination.graphicKind = source.graphicKind;
  destination.leftIndent = source.leftIndent;
  destination.lineHeight = source.lineHeight;
  destination.rightIndent = source.rightIndent;
  destination.spaceBefore = source.spaceBefore;
  destination.spaceAfter = source.spaceAfter;
  destination.firstLinesIndent = source.firstLinesIndent;
  destination.alignment = source.alignment;
  destination.firstLinesCount = source.firstLinesCount;
  destination.auxValue = source.auxValue;
}

void CopyCharFields(const CharFormat& source, CharFormat& destination) {
  destination.effects = source.effects;
  destination.charValue1 = source.charValue1;
  destination.charValue2 = source.charValue2;
  destination.spaceWidth = source.spaceWidth;
  destination.letterSpacing = source.letterSpacing;
  destination.shiftKind = source.shiftKind;
}

// A graphic with kind 0 stands before its paragraph.
int32_t EffectiveGraphicKind(const ParagraphFormat& format) {
  // `&&` binds tighter than `?:`, so 0 becomes 15 only when there is a graphic; without one the 0
  // is returned as it stands.
  return format.graphic && format.graphicKind == 0 ? kGraphicBeforeParagraph : format.graphicKind;
}

// The group of one stop, after its opening tag; fills `stop` from item 131.
bool ReadTabStopGroup(CRiffStream& stream, TabStop* stop) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagTabStopEnd) return true;
    // With a null `stop`, item 131 is skipped too, so that a surplus group is still consumed up to
    // its end tag and the caller resumes at the next item.
    if (*tag == kItemTabStopFields && stop) {
      if (!ReadItemFields(stream, stop->position, stop->tabKind, stop->tabByte, stop->leader))
        return false;
    } else {
      stream.SkipItem(*tag);
    }
  }
}

// Item 130; `tabCount` receives the number of stops it announces.
bool ReadParagraphFields(CRiffStream& stream, ParagraphFormat& format, bool& filled,
                         uint16_t& tabCount) {
  ParagraphFormat& f = format;
  return ReadItemFieldsReporting(stream, filled, f.graphicPlacement, f.graphicOffset, f.graphicKind,
                                 f.leftIndent, f.lineHeight, f.rightIndent, f.spaceBefore,
                                 f.spaceAfter, f.firstLinesIndent, f.alignment, f.firstLinesCount,
                                 tabCount);
}

}  // namespace

ParagraphFormat::ParagraphFormat(const ParagraphFormat& other) {
  CopyParagraphFormat(other, *this);
}

ParagraphFormat& ParagraphFormat::operator=(const ParagraphFormat& other) {
  // Freeing comes before copying, so a self-assignment that got past this test would lose its
  // stops and graphic and then copy an empty format.
  if (this != &other) {
    FreeParagraphFormat(*this);
    CopyParagraphFormat(other, *this);
  }
  return *this;
}

ParagraphFormat::~ParagraphFormat() = default;

CharFormat::CharFormat(const CharFormat& other) { CopyCharFormatInto(other, *this); }

CharFormat& CharFormat::operator=(const CharFormat& other) {
  if (this != &other) CopyCharFormatInto(other, *this);
  return *this;
}

CharFormat::~CharFormat() = default;

void InitParagraphFormat(ParagraphFormat& format) { format = ParagraphFormat(); }

void InitParagraphFormatWith(ParagraphFormat& format, uint16_t graphicPlacement,
                             int32_t graphicOffset, int32_t graphicKind, int32_t leftIndent,
                             int32_t lineHeight, int32_t rightIndent, int32_t spaceBefore,
                             int32_t spaceAfter, int32_t firstLinesIndent, int16_t alignment,
                             int16_t firstLinesCount, const CDrawingObject* graphic,
                             int32_t auxValue, std::span<const TabStop> tabStops) {
  format.graphicPlacement = graphicPlacement;
  format.graphicOffset = graphicOffset;
  format.graphicKind = graphicKind;
  format.leftIndent = leftIndent;
  format.lineHeight = lineHeight;
  format.rightIndent = rightIndent;
  format.spaceBefore = spaceBefore;
  format.spaceAfter = spaceAfter;
  format.firstLinesIndent = firstLinesIndent;
  format.alignment = alignment;
  format.firstLinesCount = firstLinesCount;
  format.graphic = CloneGraphic(graphic);
  format.auxValue = auxValue;
  // The old stops go first, so an empty span leaves none. For the same reason `tabStops` must not
  // be a view of `format.tabStops`: its elements would be gone before the copy.
  format.tabStops.clear();
  if (!tabStops.empty()) SetParagraphTabStops(format, tabStops);
}

// Needs two distinct objects, as the destination's stops are cleared before the source's are read.
void CopyParagraphFormat(const ParagraphFormat& source, ParagraphFormat& destination) {
  destination.tabStops.clear();
  CopyScalarFields(source, destination);
  destination.graphic = CloneGraphic(source.graphic.get());
  SetParagraphTabStops(destination, source.tabStops);
}

void CopyParagraphFormatInto(const ParagraphFormat& source, ParagraphFormat& destination) {
  destination.graphic = nullptr;
  CopyScalarFields(source, destination);
  destination.graphic = CloneGraphic(source.graphic.get());
  // With no stops in the source the destination keeps its own: a format with 0 stops copied over
  // one with 3 leaves 3 here, where CopyParagraphFormat would leave 0.
  if (!source.tabStops.empty()) SetParagraphTabStops(destination, source.tabStops);
}

void FreeParagraphFormat(ParagraphFormat& format) {
  format.tabStops.clear();
  format.tabStops.shrink_to_fit();
  format.graphic = nullptr;
}

void SetParagraphTabStops(ParagraphFormat& format, std::span<const TabStop> stops) {
  if (stops.empty()) {
    format.tabStops.clear();
    return;
  }
  // The copy below needs a destination as long as `stops`. 3 stops over 3 are overwritten in
  // place, while 3 over 5 first turn the vector into 3 defaults.
  if (stops.size() != format.tabStops.size()) format.tabStops.assign(stops.size(), TabStop{});
  std::copy(stops.begin(), stops.end(), format.tabStops.begin());
}

// A true result does not make the formats interchangeable: two that differ only in
// `firstLinesCount`, the graphic or the tab stops still match.
bool ParagraphFormatMatches(const ParagraphFormat& a, const ParagraphFormat& b) {
  return a.rightIndent == b.rightIndent && a.leftIndent == b.leftIndent &&
         a.alignment == b.alignment && a.spaceAfter == b.spaceAfter &&
         a.spaceBefore == b.spaceBefore && a.lineHeight == b.lineHeight &&
         a.firstLinesIndent == b.firstLinesIndent;
}

bool TabStopsEqual(std::span<const TabStop> a, std::span<const TabStop> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool TabEntriesEqual(std::span<const TabStopEntry> a, std::span<const TabStopEntry> b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(), [](const TabStopEntry& x, const TabStopEntry& y) {
        return x.position == y.position && x.alignment == y.alignment && x.leader == y.leader;
      });
}

void InitCharFormat(CharFormat& format, uint8_t effects, int32_t charValue1, int32_t charValue2,
                    int32_t spaceWidth, int32_t letterSpacing, int16_t shiftKind,
                    const FontRecord* font) {
  format.effects = effects;
  format.charValue1 = charValue1;
  format.charValue2 = charValue2;
  format.spaceWidth = spaceWidth;
  format.letterSpacing = letterSpacing;
  format.shiftKind = shiftKind;
  format.charFont = CopyFont(font);
}

void ClearCharFormat(CharFormat& format) { InitCharFormat(format, 0, 0, 0, 0, 0, 0, nullptr); }

CharFormat CopyCharFormat(const CharFormat& source) { return source; }

void CopyCharFormatInto(const CharFormat& source, CharFormat& destination) {
  CopyCharFields(source, destination);
  destination.charFont = CopyFont(source.charFont.get());
}

void SetCharFormatFont(CharFormat& format, const FontRecord* font) {
  // The copy is made before the old font is released, so `font` may even be the one this format
  // holds.
  format.charFont = CopyFont(font);
}

void FreeCharFormat(CharFormat& format) { format.charFont.reset(); }

// `charFont` compares pointers, not records, so a format with a font differs even from a fresh
// copy of itself.
bool CharFormatsEqual(const CharFormat& a, const CharFormat& b) {
  return a.effects == b.effects && a.charValue1 == b.charValue1 && a.charValue2 == b.charValue2 &&
         a.spaceWidth == b.spaceWidth && a.letterSpacing == b.letterSpacing &&
         a.shiftKind == b.shiftKind && a.charFont == b.charFont;
}

// The fields item goes out ahead of the stop groups, since ReadParagraphFormat passes over stops
// that arrive before their count. The first failed write ends the work and leaves the group
// unclosed.
bool WriteParagraphFormat(CRiffStream& stream, const ParagraphFormat& format) {
  const ParagraphFormat& f = format;
  if (!stream.WriteFields(kTagParagraphFormat) ||
      !WriteItemFields(stream, kItemParagraphFields, f.graphicPlacement, f.graphicOffset,
                       EffectiveGraphicKind(f), f.leftIndent, f.lineHeight, f.rightIndent,
                       f.spaceBefore, f.spaceAfter, f.firstLinesIndent, f.alignment,
                       f.firstLinesCount, static_cast<uint16_t>(f.tabStops.size())))
    return false;
  if (f.graphic && !f.graphic->Write(stream)) return false;
  for (const TabStop& stop : f.tabStops) {
    if (!stream.WriteFields(kTagTabStop) ||
        !WriteItemFields(stream, kItemTabStopFields, stop.position, stop.tabKind, stop.tabByte,
                         stop.leader) ||
        !stream.WriteFields(kTagTabStopEnd))
      return false;
  }
  // Zero is the field's default, so a reader that starts from an initialised format gets it back
  // without the item.
  if (f.auxValue != 0 && !WriteItemFields(stream, kItemParagraphAuxValue, f.auxValue)) return false;
  return stream.WriteFields(kTagParagraphFormatEnd);
}

// Success means that the closing tag was reached. A later graphic or a later filled fields item
// replaces the earlier one.
bool ReadParagraphFormat(CRiffStream& stream, ParagraphFormat& format) {
  bool fieldsRead = false;
  // The stops come one to a group, up to the number item 130 announces; the format holds those
  // really read, so that a damaged count sizes nothing.
  size_t announced = 0;
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) break;
    bool read = true;
    if (*tag == kTagParagraphFormatEnd) {
      // The kind may arrive before or after the graphic, so the 0 is settled only once the whole
      // group is known.
      if (format.graphic && format.graphicKind == 0) format.graphicKind = kGraphicBeforeParagraph;
      return true;
    } else if (*tag == kItemParagraphFields) {
      bool filled = false;
      uint16_t tabCount = 0;
      read = ReadParagraphFields(stream, format, filled, tabCount);
      // A filled item starts the list afresh. If it announces 2 and three stop groups follow, the
      // first two are stored and the third is consumed without being kept.
      if (filled) {
        fieldsRead = true;
        announced = tabCount;
        format.tabStops.clear();
      }
    } else if (*tag == kTagTabStop) {
      // A stop beyond those announced, or before them, is passed over.
      TabStop* stop = nullptr;
      // The pointer into the vector stays good, as nothing else is added until this group has been
      // read. A group without item 131 leaves the stop at its defaults, position 0 and leader 32.
      if (fieldsRead && format.tabStops.size() < announced) stop = &format.tabStops.emplace_back();
      read = ReadTabStopGroup(stream, stop);
    } else if (*tag == kItemParagraphAuxValue) {
      read = ReadItemFields(stream, format.auxValue);
    } else if (*tag == kTagObjectFrame) {
      // Only a group stands as a paragraph graphic; the factory bounds the nesting and drops a
      // reference to an object not yet read whole.
      RefPtr<CDrawingObject> object;
      read = ReadDrawingObject(stream, object);
      if (read && object && object->kind() == ObjectKind::Group) format.graphic = object;
    } else {
      stream.SkipItem(*tag);
    }
    if (!read) break;
  }
  if (format.graphic && format.graphicKind == 0) format.graphicKind = kGraphicBeforeParagraph;
  return false;
}

bool WriteCharFormat(CRiffStream& stream, const CharFormat& format) {
  const CharFormat& f = format;
  if (!stream.WriteFields(kTagCharFormat) ||
      !WriteItemFields(stream, kItemCharFields, f.effects, f.charValue1, f.charValue2, f.spaceWidth,
                       f.letterSpacing, f.shiftKind))
    return false;
  if (f.charFont) {
    // The font is stored as an attribute block in which only the font is set; ReadCharFormat takes
    // it back through `kAcceptFont`.
    AttributeSet font;
    font.font = *f.charFont;
    if (!WriteAttributeBlock(stream, font)) return false;
  }
  return stream.WriteFields(kTagCharFormatEnd);
}

// Items overwrite the format one by one, so a group without an attribute block leaves the font
// that `format` already had; start from a cleared one to get just what the stream holds.
bool ReadCharFormat(CRiffStream& stream, CharFormat& format) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    bool read = true;
    CharFormat& f = format;
    if (*tag == kTagCharFormatEnd) {
      return true;
    } else if (*tag == kItemCharFields) {
      read = ReadItemFields(stream, f.effects, f.charValue1, f.charValue2, f.spaceWidth,
                            f.letterSpacing, f.shiftKind);
    } else if (*tag == kTagAttributeBlock) {
      AttributeSet attributes;
      read = ReadAttributeBlock(stream, kAcceptFont, attributes);
      if (read && attributes.font) f.charFont = std::make_unique<FontRecord>(*attributes.font);
    } else {
      stream.SkipItem(*tag);
    }
    if (!read) return false;
  }
}

}  // namespace crv
