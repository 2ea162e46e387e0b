// The attributes that drawing objects, layers and sheets carry (line style, line ends, fill,
// effect, font record) in their stored form: one attribute block in the drawing stream. Each
// record is kept as the bytes its attribute class reads and writes itself, so that a block reads
// and writes back whole whatever the rendering side makes of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/byte_stream.h"
#include "base/heap_optional.h"
#include "device/font_record.h"
#include "model/riff/item_tags.h"
#include "model/service_registry.h"

namespace crv {

class CFill;
class CLineEnd;
class CRiffStream;

constexpr ItemTag kTagAttributeBlock = 0x800000C0;
constexpr ItemTag kTagAttributeBlockEnd = 0x800000C1;
constexpr ItemTag kTagInnerFill = 0x800000CA;
constexpr ItemTag kTagInnerFillEnd = 0x800000CB;

// The engine's font record, stored as 49 bytes: its fields without the extra byte.
constexpr size_t kFontRecordSize = 49;

// One stored attribute: the item code it came under (192/199 line style, 193 line ends, 194/200
// fill, 196/201 effect) and its record; or, for a registered class, its service id and the bytes
// its factory read.
struct AttributeRecord {
  uint32_t code = 0;
  ServiceId service = 0;
  std::vector<uint8_t> data;
  // A geometric line style's inner fill: the items of its group, as stored. Seldom present.
  SparseBytes innerFill;
  friend bool operator==(const AttributeRecord&, const AttributeRecord&) = default;
};

// The item codes of attribute records in their plain form.
constexpr uint32_t kAttributeCodeLineStyle = 192;
constexpr uint32_t kAttributeCodeLineEnds = 193;
constexpr uint32_t kAttributeCodeFill = 194;
constexpr uint32_t kAttributeCodeEffect = 196;

// The record of an attribute object that writes itself, or none when it cannot.
template <class T>
std::optional<AttributeRecord> AttributeRecordOf(const T* attribute, uint32_t code) {
  if (!attribute) return std::nullopt;
  ByteWriter writer;
  if (!attribute->Write(writer)) return std::nullopt;
  return AttributeRecord{.code = code, .data = writer.bytes()};
}

// An attribute slot: a record, or none. Its record lives out of line, as most objects set two
// of the five slots at most.
using AttributeRecordSlot = HeapOptional<AttributeRecord>;
using FontRecordSlot = HeapOptional<FontRecord>;

// The five attribute slots; an empty one is unset (and so inherited when drawn).
struct AttributeSet {
  AttributeRecordSlot lineStyle;
  AttributeRecordSlot lineEnds;
  AttributeRecordSlot fill;
  AttributeRecordSlot effect;
  FontRecordSlot font;
  bool any() const { return lineStyle || lineEnds || fill || effect || font; }
  friend bool operator==(const AttributeSet&, const AttributeSet&) = default;
};

// Which records a reader takes.
enum AttributeMask : uint16_t {
  kAcceptLineStyle = 0x01,
  kAcceptLineEnds = 0x02,
  kAcceptFill = 0x04,
  kAcceptEffect = 0x08,
  kAcceptFont = 0x10,
  kAcceptAllAttributes = 0x1F,
};

// A registered attribute class: the low word of its id names the slot (7 line ends, 8 fill), and
// its factory reads an object from the class's data that follows the id, up to the closing tag.
// A record keeps that data as stored, closing tag included; the object is made when it is drawn.
using RegisteredLineEndFactory = std::unique_ptr<CLineEnd>(CRiffStream& stream);
using RegisteredFillFactory = std::unique_ptr<CFill>(CRiffStream& stream);
constexpr uint16_t kRegisteredLineEndsSlot = 7;
constexpr uint16_t kRegisteredFillSlot = 8;
constexpr ItemTag kTagRegisteredAttributeEnd = 0x800000C3;

// The objects of registered records, made by their registered factories from the kept data;
// null when the class is not registered or its data does not read.
std::unique_ptr<CLineEnd> MakeRegisteredLineEnd(const AttributeRecord& record);
std::unique_ptr<CFill> MakeRegisteredFill(const AttributeRecord& record);
// The registered fill that a geometric line style's inner fill group holds, or null.
std::unique_ptr<CFill> MakeInnerFill(const AttributeRecord& lineStyle);

// Called after kTagAttributeBlock was read; fills the accepted slots of `attributes`.
[[nodiscard]] bool ReadAttributeBlock(CRiffStream& stream, uint16_t accept,
                                      AttributeSet& attributes);
// Writes the set records, from kTagAttributeBlock to its end.
[[nodiscard]] bool WriteAttributeBlock(CRiffStream& stream, const AttributeSet& attributes);

}  // namespace crv
