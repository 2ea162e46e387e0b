/*
 * Turns the line and fill fields of a legacy record into a pen and a fill on a path shape. Both
 * entry points take the record and the reader as const and write to the shape alone, so neither
 * depends on the other having run. Each decodes a packed code from the record, builds a style
 * object from it and hands that over through GiveLineStyle or GiveFill. The reader supplies the
 * scale for pen widths and the tables that gradient and table pattern fills look up by index.
 */
#include <algorithm>
#include <memory>

#include "import/convert/convert_record.h"
#include "import/kqv/legacy_reader.h"
#include "model/attribute_block.h"
#include "model/objects/path_shape.h"
#include "paint/default_attributes.h"
#include "render/attributes/bitmap_fill.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/gradient/fill.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/image_fill_image.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"

namespace crv {
namespace {

// Fill byte ranges: bits 6-7 the kind, bits 0-5 the index.
constexpr uint8_t kFillSolid = 0x40;
// The 0x80 kind is split by bit 5: bytes 0x80 to 0x9F carry indices 0 to 31 and name a built-in
// pattern, while 0xA0 to 0xBF carry 32 to 63 and name one of the reader's patterns.
constexpr uint8_t kFillPatternFirst = 0x80;
constexpr uint8_t kFillTableFirst = 0xA0;
constexpr uint8_t kFillHatchFirst = 0xC0;
constexpr uint8_t kFillIndexMask = 0x3F;
constexpr uint8_t kMaxPercent = 100;
constexpr uint8_t kLastHatchStyle = 5;
constexpr uint8_t kDashedStyleLimit = 4;
constexpr uint8_t kCapMask = 0x07;
constexpr uint8_t kJoinShift = 3;
constexpr uint16_t kPatternScale = 100;
constexpr int32_t kPatternSide = 8;

// Bit 3 is the winding rule only on fillable types; elsewhere it means something else.
uint16_t FillRule(const LegacyRecord& record) {
  return IsFillable(record.type()) && (record.flags() & LF_WINDING) ? kFillRuleWinding
                                                                    : kFillRuleAlternate;
}

// When no attribute record comes back for the fill, the shape is given a null one.
void GiveFill(CPathShape& shape, const CFill* fill) {
  const auto record = AttributeRecordOf(fill, kAttributeCodeFill);
  shape.SetFill(record ? &*record : nullptr, 0);
}

void GiveLineStyle(CPathShape& shape, const CLineStyle* style) {
  const auto record = AttributeRecordOf(style, kAttributeCodeLineStyle);
  shape.SetLineStyle(record ? &*record : nullptr, 0);
}

std::unique_ptr<CFill> MakeGradient(const LegacyRecord& record, const CLegacyReader& reader,
                                    uint8_t index, const ColorRecord& first,
                                    const ColorRecord& second) {
  // Byte 0 picks the gradient kind, with values above 1 sharing GRAD_TYPE2; bytes 1 and 2 are
  // percentages, so a stored 120 is cut to 100.
  const auto& definition = reader.fillDefinitions[index];
  auto fill = std::make_unique<CGradientFill>(FillRule(record));
  const uint16_t kind = definition[0] == 0   ? GRAD_LINEAR
                        : definition[0] == 1 ? GRAD_RADIAL
                                             : GRAD_TYPE2;
  // Bytes 3 and 4 form a signed 16-bit number, low byte first: 0x2C, 0x01 gives 300 and 0xFF, 0xFF
  // gives -1.
  const auto value = static_cast<int16_t>(definition[3] | definition[4] << 8);
  (void)InitGradientSpec(first, second, kind, 0, std::min(definition[1], kMaxPercent),
                         std::min(definition[2], kMaxPercent), value, 0, fill->spec);
  return fill;
}

// A tile at its own size: an 8 x 8 one-bit pattern (rows top first, a 0 bit in `first`), or a
// played metafile's pattern brush. Devices may paint only a tile of the first kind as a pattern
// of their own.
std::unique_ptr<CFill> MakePatternFill(const LegacyRecord& record, CDibImage& image) {
  const bool native = image.header().bitsPerPixel == 1 && image.width() == kPatternSide &&
                      image.height() == kPatternSide;
  const CImageFillImage held(CImageRef(image, true));
  // A scale of 0 would give tiles of no size, and the pattern would paint nothing: the tile is
  // the pattern's own size.
  auto fill = std::make_unique<CBitmapFill>(held, native, kPatternScale, true);
  fill->fillRule = FillRule(record);
  return fill;
}

std::unique_ptr<CFill> MakeBuiltInPattern(const LegacyRecord& record, uint8_t index,
                                          const ColorRecord& first, const ColorRecord& second) {
  CDibImage image;
  if (!image.MakePattern(index, first, second)) return nullptr;
  return MakePatternFill(record, image);
}

std::unique_ptr<CFill> MakeTablePattern(const LegacyRecord& record, const CLegacyReader& reader,
                                        uint8_t index, const ColorRecord& first,
                                        const ColorRecord& second) {
  // Table indices do not start at 0, so a smaller one would reach before the table in the
  // subtraction below; null leaves the shape's fill as it was.
  if (index < kFirstPatternIndex) return nullptr;
  // One-bit rows of a DIB run bottom up, each four bytes.
  std::vector<uint8_t> bits(8 * 4, 0);
  // Pattern row 0 is the top one and lands at byte 28, row 7 at byte 0. The other three bytes of
  // each row are padding and stay 0.
  for (size_t row = 0; row < 8; ++row)
    bits[(7 - row) * 4] = reader.patterns[index - kFirstPatternIndex][row];
  const ColorRecord palette[2] = {first, second};
  CDibImage image(DibHeader{.width = 8, .height = 8, .bitsPerPixel = 1}, palette, bits);
  return MakePatternFill(record, image);
}

std::unique_ptr<CFill> MakeHatch(const LegacyRecord& record, uint8_t index,
                                 const ColorRecord& first, const ColorRecord& second) {
  // Indices run up to 63 here, and those past the last style take that style: byte 0xC9 has index
  // 9 and becomes style 5.
  auto fill = std::make_unique<CHatchFill>(std::min<uint8_t>(index, kLastHatchStyle));
  (void)fill->SetColor(first);
  (void)fill->SetBackColor(second);
  fill->fillRule = FillRule(record);
  return fill;
}

}  // namespace

ColorRecord ColorFromColorRef(uint32_t colorRef) {
  ColorRecord color{};
  SetColorFromColorRef(colorRef, color);
  return color;
}

void ApplyLegacyLineStyle(const LegacyRecord& record, CPathShape& shape,
                          const CLegacyReader& reader) {
  uint8_t code = record.flags() & LF_LINE_STYLE;
  // Codes above the limit fold to it, except the one that means no outline, which must survive for
  // the test below.
  if (code > kDashedStyleLimit && code != kNoOutlineStyle) code = kDashedStyleLimit;
  if (code == kNoOutlineStyle) {
    const CNullLineStyle none(1);
    GiveLineStyle(shape, Defaults().noLine ? Defaults().noLine : &none);
    return;
  }
  const ColorRecord color = ColorFromColorRef(record.UInt32(LO_OUTLINE_COLOR));
  const int16_t width = record.Int16(LO_PEN_WIDTH);
  // A width below 1 selects a pen made of colour and dash code alone; the height, cap, join and
  // angle fields are then not read.
  if (width < 1) {
    const CDashedLineStyle pen(color, code);
    GiveLineStyle(shape, &pen);
    return;
  }
  // A missing height makes the pen square: width 3 with height 0 gives 3 by 3.
  const int16_t height = record.Int16(LO_PEN_HEIGHT) < 1 ? width : record.Int16(LO_PEN_HEIGHT);
  CGeometricLineStyle pen;
  pen.fill = std::make_unique<CSolidFill>(color, FillRule(record));
  pen.dashStyle = code;
  const uint8_t capJoin = record.Byte(LO_CAP_JOIN);
  // The cap sits in bits 0-2 and the join in bits 4-6; the join moves down to bits 3-5. A byte of
  // 0x21, cap 1 and join 2, becomes 0x11.
  pen.flags =
      static_cast<uint8_t>((capJoin & kCapMask) | ((capJoin >> 4) & kCapMask) << kJoinShift);
  pen.penAngle = record.Int16(LO_LINE_PARAMETER);
  pen.widths[0] = ToWorld(width, reader);
  pen.widths[1] = ToWorld(height, reader);
  GiveLineStyle(shape, &pen);
}

void ApplyLegacyFill(const LegacyRecord& record, CPathShape& shape, const CLegacyReader& reader) {
  const uint8_t fillByte = record.Byte(LO_FILL);
  const uint8_t index = fillByte & kFillIndexMask;
  const ColorRecord first = ColorFromColorRef(record.UInt32(LO_FILL_COLOR) & 0x00FFFFFF);
  const ColorRecord second = ColorFromColorRef(record.UInt32(LO_BACK_COLOR));
  std::unique_ptr<CFill> fill;
  // This test comes before the record's own pattern is looked at, so a byte below 0x40 means no
  // fill even when a pattern is present.
  if (fillByte < kFillSolid) {
    const CNoFill none;
    GiveFill(shape, Defaults().noFill ? Defaults().noFill : &none);
    return;
  }
  // The record's own pattern wins over whatever kind and index the byte names.
  if (record.fillPattern) {
    CDibImage tile(*record.fillPattern);
    fill = MakePatternFill(record, tile);
  } else if (fillByte == kFillSolid) {
    fill = std::make_unique<CSolidFill>(first, FillRule(record));
  } else if (fillByte < kFillPatternFirst) {
    fill = MakeGradient(record, reader, index, first, second);
  } else if (fillByte < kFillTableFirst) {
    fill = MakeBuiltInPattern(record, index, first, second);
  } else if (fillByte < kFillHatchFirst) {
    fill = MakeTablePattern(record, reader, index, first, second);
  } else {
    fill = MakeHatch(record, index, first, second);
  }
  // A pattern whose image cannot be made leaves the shape without a fill.
  if (fill) GiveFill(shape, fill.get());
}

}  // namespace crv
