/*
 * Turns a text record into a text body, and shifts a matrix so the drawn text sits at the record's
 * anchor. ConvertTextLine makes the font first, because its character set decides how the text
 * bytes are scanned and its adjustment feeds the line height. Text with neither line breaks nor
 * spacing goes to the body as it stands; other text is recoded and appended under a paragraph
 * format. PlaceTextLine reads the same alignment byte and measures the object's drawn bounds when
 * that byte is not zero.
 */
#include <string>

#include "base/arithmetic.h"
#include "crvrendr/system.h"
#include "import/convert/convert_record.h"
#include "import/convert/convert_text.h"
#include "import/convert/legacy_font.h"
#include "import/kqv/legacy_reader.h"
#include "model/attribute_block.h"
#include "paint/default_attributes.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {
namespace {

constexpr size_t kFontNumber = 36;
constexpr size_t kTextHeight = 39;
constexpr size_t kTextWidth = 41;
constexpr size_t kEscapement = 43;
constexpr size_t kAnchorX = 45;
constexpr size_t kAnchorY = 47;
constexpr size_t kLineSpacing = 49;
constexpr size_t kAlignment = 51;
constexpr uint8_t kShiftJisCharSet = 128;
constexpr char kParagraphBreak = 18;
constexpr int16_t kAlignLeft = 5;
constexpr int16_t kAlignRight = 4;
constexpr int16_t kAlignCentre = 0;
constexpr int16_t kPlaceAtTop = 2;

// Both alignments share one byte: bits 0-1 hold the horizontal value and bits 2-3 the vertical
// one, so 9 means centred and bottom.
enum HorizontalAlignment : uint8_t { HA_LEFT = 0, HA_CENTRE = 1, HA_RIGHT = 2 };
enum VerticalAlignment : uint8_t { VA_TOP = 0, VA_MIDDLE = 4, VA_BOTTOM = 8 };

int16_t HorizontalCode(uint8_t alignment) {
  switch (alignment & 3) {
    case HA_LEFT: return kAlignLeft;
    case HA_RIGHT: return kAlignRight;
    default: return kAlignCentre;
  }
}

bool IsMultiLine(const std::string& text, bool doubleByte) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    // The trail byte is skipped with its lead, so it is never tested on its own; a lead byte at
    // the very end just ends the loop.
    if (doubleByte && IsDBCSLeadByte(byte)) {
      ++i;
    } else if (byte == '\n' || byte == '\r') {
      return true;
    }
  }
  return false;
}

// Line feeds break paragraphs, carriage returns go, other control codes show as '.'.
std::string EngineText(const std::string& text, bool doubleByte) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    // A lead byte with no partner falls to the last branch and is copied alone. "A\r\nB\tC"
    // becomes A, byte 18, B, '.', C. A stand-alone byte 18 in the input turns into '.', so it
    // cannot pass for a paragraph break.
    if (doubleByte && IsDBCSLeadByte(byte) && i + 1 < text.size()) {
      out.push_back(text[i]);
      out.push_back(text[++i]);
    } else if (byte == '\n') {
      out.push_back(kParagraphBreak);
    } else if (byte != '\r') {
      out.push_back(byte < 32 ? '.' : text[i]);
    }
  }
  return out;
}

}  // namespace

RefPtr<CTextBody> ConvertTextLine(const LegacyRecord& record, CLegacyReader& reader) {
  if (!record.text || record.text->empty()) return nullptr;
  const int32_t height = ToWorld(record.Int16(kTextHeight), reader);
  const int32_t width = ToWorld(record.Int16(kTextWidth), reader);
  // The signed cast turns 0xFF into -1, which MakeLegacyFontRecord treats as outside the font
  // table and answers with a nameless font.
  const auto number = static_cast<int8_t>(record.Byte(kFontNumber));
  const std::optional<FontRecord> font = MakeLegacyFontRecord(
      number, height, width, record.flags() & 0x0F, record.Int16(kEscapement), reader);
  if (!font) return nullptr;
  const bool doubleByte = font->charSet == kShiftJisCharSet;
  const CSolidFill colour(ColorFromColorRef(record.UInt32(LO_OUTLINE_COLOR) & 0x00FFFFFF));
  const auto fill = AttributeRecordOf<CFill>(&colour, kAttributeCodeFill);
  const CNullLineStyle none(1);
  const auto noLine =
      AttributeRecordOf(Defaults().noLine ? Defaults().noLine : &none, kAttributeCodeLineStyle);
  const auto* fillRecord = fill ? &*fill : nullptr;
  const auto* lineRecord = noLine ? &*noLine : nullptr;
  const bool multiLine = IsMultiLine(*record.text, doubleByte);
  const int16_t spacing = record.Int16(kLineSpacing);
  if (!multiLine && !spacing) {
    return MakeRef<CTextBody>(record.text->c_str(), &*font, fillRecord, lineRecord, nullptr,
                              nullptr, nullptr, nullptr);
  }
  ParagraphFormat paragraph;
  InitParagraphFormat(paragraph);
  paragraph.alignment = HorizontalCode(record.Byte(kAlignment));
  // MakeLegacyFontRecord has just left this adjustment in the reader and resets it on each call,
  // so read it before making another font.
  paragraph.lineHeight = ToWorld(spacing, reader) + Saturate<int32_t>(reader.fontAdjustment);
  CharFormat characters;
  ClearCharFormat(characters);
  auto body = MakeRef<CTextBody>(nullptr, &*font, fillRecord, lineRecord, nullptr, &paragraph,
                                 &characters, nullptr);
  body->AppendText(EngineText(*record.text, doubleByte), fillRecord, nullptr);
  body->FlushAppendedText();
  if (multiLine) body->PlaceFrame({0, 0}, paragraph.alignment, kPlaceAtTop);
  return body;
}

void PlaceTextLine(CMatrix& matrix, const LegacyRecord& record, CDrawingObject& object,
                   const CLegacyReader& reader) {
  const uint8_t alignment = record.Byte(kAlignment);
  double width = 0;
  double height = 0;
  if (alignment) {
    const LongRect drawn = object.GetDrawnBounds();
    // Inverted bounds leave the size at zero, so only the anchor moves the matrix. For centred
    // text drawn from 20 to 120, tx drops by 20 here and by 50 below, which puts the middle, 70,
    // on the anchor if tx began at zero.
    if (drawn.left <= drawn.right && drawn.top <= drawn.bottom) {
      width = double(drawn.right) - drawn.left;
      height = double(drawn.bottom) - drawn.top;
      matrix.tx -= drawn.left;
      matrix.ty -= drawn.top;
    }
  } else {
    const Rect16 bounds = record.bounds();
    width = ToWorld(int32_t{bounds.right} - bounds.left, reader);
    height = ToWorld(int32_t{bounds.bottom} - bounds.top, reader);
  }
  if ((alignment & 3) == HA_CENTRE) matrix.tx -= width / 2;
  if ((alignment & 3) == HA_RIGHT) matrix.tx -= width;
  if ((alignment & 12) == VA_MIDDLE) matrix.ty -= height / 2;
  if ((alignment & 12) == VA_BOTTOM) matrix.ty -= height;
  matrix.tx += ToWorld(record.Int16(kAnchorX), reader);
  matrix.ty += ToWorld(record.Int16(kAnchorY), reader);
}

}  // namespace crv
