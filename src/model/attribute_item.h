// Attribute items: geometry and other values of fixed or self-describing form, stored as plain
// items of codes 208 to 229 (a code, a 32-bit length, the data). The readers are called after the
// code was read, take what the item's type reads and pass over what a newer writer added.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "color/color_record.h"
#include "geometry/elements/element.h"
#include "geometry/matrix.h"
#include "geometry/point_array.h"
#include "geometry/point_rect.h"
#include "geometry/poly_polygon.h"
#include "geometry/transforms/envelope.h"
#include "geometry/transforms/object_transform.h"
#include "image/cached_image.h"
#include "image/dib_image.h"
#include "image/image_ref.h"
#include "render/attributes/gradient/description.h"

namespace crv {

class CRiffStream;

enum AttributeItem : uint16_t {
  kItemPoint = 208,  // 8 bytes
  kItemRect = 209,   // 16 bytes
  kItemSixteen = 210,
  kItemThirtyTwo = 211,
  kItemPointArray = 212,
  kItemPolyPolygon = 213,
  kItemWord = 214,  // 2 bytes
  kItemLinearMatrix = 215,
  kItemMatrix = 216,
  kItemEnvelope = 217,
  kItemEnvelopeList = 218,
  kItemObjectTransform = 219,
  kItemTwenty = 220,
  kItemElement = 221,
  kItemColor = 222,
  kItemInvalid = 223,
  kItemDib = 224,
  kItemRasterImage = 225,
  kItemImageRef = 226,
  kItemFontRecord = 227,  // 49 bytes
  kItemColorWord = 228,
  kItemGradient = 229,
};

// The data of an item of code 228: a colour and a 16-bit value after it.
struct ColorWord {
  ColorRecord color;
  uint16_t value = 0;
};

// The fixed size of an item of `code`, or 0 for one of a type's own stream form.
uint32_t FixedAttributeItemSize(uint16_t code);

// An item of fixed size into `bytes`, which must be that size. False for another code.
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, std::span<uint8_t> bytes);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, LongPoint& point);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, LongRect& rect);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, PointArray& points);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CPolyPolygon& polygons);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CLinearMatrix& matrix);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CMatrix& matrix);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CEnvelope& envelope);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, EnvelopeList& envelopes);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code,
                                     CObjectTransform& transform);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CGraphicElement& element);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, ColorRecord& color);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, ColorWord& colorWord);
// Images read themselves from the item's data and are left empty when it is damaged.
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CDibImage& image);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CCachedImage& image);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, CImageRef& image);
[[nodiscard]] bool ReadAttributeItem(CRiffStream& stream, uint16_t code, GradientSpec& gradient);

// Writes the code, the length and the data.
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      std::span<const uint8_t> bytes);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const LongPoint& point);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const LongRect& rect);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      std::span<const LongPoint> points);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const CPolyPolygon& polygons);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const CLinearMatrix& matrix);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CMatrix& matrix);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const CEnvelope& envelope);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const EnvelopeList& envelopes);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const CObjectTransform& transform);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const CGraphicElement& element);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const ColorRecord& color);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const ColorWord& colorWord);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CDibImage& image);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const CCachedImage& image);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code, const CImageRef& image);
[[nodiscard]] bool WriteAttributeItem(CRiffStream& stream, uint16_t code,
                                      const GradientSpec& gradient);

}  // namespace crv
