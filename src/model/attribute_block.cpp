/*
 * Reads and writes attribute blocks, keeping each attribute as stored bytes instead of a live
 * object. ReadAttributeBlock takes one tag at a time and ReadItem sends it to the font, registered
 * or plain path, or skips it. Plain items state their length; registered ones do not, so their
 * class reads them once while the stream records the bytes. The Make functions later replay those
 * bytes through the same factory to get an object, and WriteAttributeBlock puts the records back
 * between the block's tags.
 */
#include "model/attribute_block.h"

#include "base/byte_order.h"
#include "base/scope_guard.h"
#include "model/riff/item_capture.h"
#include "model/riff/riff_stream.h"
#include "paint/fill.h"
#include "paint/line_end.h"

namespace crv {
namespace {

// A wide code fills the same slot as its plain form. The record keeps the code it came under, so
// an item read as 199 is written as 199, not 192.
enum : uint32_t {
  kItemLineStyle = 192,
  kItemLineEnds = 193,
  kItemFill = 194,
  kItemFont = 195,
  kItemEffect = 196,
  kItemLineStyleWide = 199,
  kItemFillWide = 200,
  kItemEffectWide = 201,
};

// Pairs a mask bit with the member it guards, so ReadItem can test and fill a slot without a
// second switch.
struct Slot {
  uint16_t accept;
  AttributeRecordSlot AttributeSet::*member;
};

// The font code is left out on purpose: ReadItem handles an accepted font earlier, and one that is
// not accepted gets no slot here and is skipped.
std::optional<Slot> SlotOfItem(uint32_t code) {
  switch (code) {
    case kItemLineStyle:
    case kItemLineStyleWide: return Slot{kAcceptLineStyle, &AttributeSet::lineStyle};
    case kItemLineEnds: return Slot{kAcceptLineEnds, &AttributeSet::lineEnds};
    case kItemFill:
    case kItemFillWide: return Slot{kAcceptFill, &AttributeSet::fill};
    case kItemEffect:
    case kItemEffectWide: return Slot{kAcceptEffect, &AttributeSet::effect};
    default: return std::nullopt;
  }
}

bool ReadRecord(CRiffStream& stream, uint32_t code, AttributeRecord& record) {
  // The length and the data at once, where the block buffer holds both.
  if (const uint8_t* ahead = stream.Buffered(4)) {
    const uint32_t stored = LoadLittle<uint32_t>(ahead);
    // Nothing is consumed before TakeBuffered, so when the data is not wholly buffered the slow
    // path below reads the length afresh. With a stored length of 10, 14 bytes must be buffered;
    // the data is bytes 4 to 13.
    if (const uint8_t* data = stream.Buffered(size_t{4} + stored)) {
      record = {.code = code, .data = std::vector<uint8_t>(data + 4, data + 4 + stored)};
      stream.TakeBuffered(size_t{4} + stored);
      return true;
    }
  }
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  auto data = stream.ReadBytes(*length);
  if (!data) return false;
  record = {.code = code, .data = std::move(*data)};
  return true;
}

// A record under 49 bytes is skipped and counts as read, with `font` left as the caller passed it.
// From a 60-byte record 49 are read and 11 skipped. Reading into a local keeps a broken record
// from half filling `font`.
bool ReadFontRecord(CRiffStream& stream, FontRecord& font) {
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  if (*length < kFontRecordSize) return stream.SkipBytes(*length);
  FontRecord read;
  if (!stream.ReadFields(read.width, read.height, read.weight, read.escapement, read.charSet,
                         read.style, read.spare) ||
      !stream.Read(read.face.data(), read.face.size()) || !stream.ReadFields(read.kind))
    return false;
  // A face name that fills its field is cut to keep its terminator.
  read.face.back() = 0;
  font = read;
  return *length == kFontRecordSize || stream.SkipBytes(*length - kFontRecordSize);
}

// The field order must stay that of ReadFontRecord. The length is a fixed 49, as the extra bytes
// of a longer record were not kept.
bool WriteFontRecord(CRiffStream& stream, const FontRecord& font) {
  return stream.WriteFields(uint32_t{kItemFont}, static_cast<uint32_t>(kFontRecordSize), font.width,
                            font.height, font.weight, font.escapement, font.charSet, font.style,
                            font.spare) &&
         stream.Write(font.face.data(), font.face.size()) && stream.WriteFields(font.kind);
}

// The class data of a registered attribute, read by its class and kept as stored. Only the
// class knows where its data ends: the drawing objects of an object pattern's tile may hold text
// bodies and 3D records, whose items give no lengths to pass over them by.
template <class Object>
bool ReadThroughClass(CRiffStream& stream, ServiceId service, std::vector<uint8_t>& data) {
  using Factory = std::unique_ptr<Object>(CRiffStream&);
  auto* factory = LookupService<Factory>(service);
  if (!factory) return false;
  // The object the factory makes is thrown away; what counts is that it read and which bytes it
  // took. The guard ends recording on every way out, or the stream would go on writing into a
  // vector that its owner may have moved.
  stream.RecordReads(&data);
  const ScopeExit stopRecording([&] { stream.RecordReads(nullptr); });
  return factory(stream) != nullptr;
}

// A line style may be followed by the group of its inner fill, kept as stored. A registered
// fill there is read by its class.
bool ReadInnerFill(CRiffStream& stream, AttributeRecord& lineStyle) {
  // Peeking leaves a tag that opens no inner fill in place for ReadAttributeBlock, so a line style
  // without the group is a normal success.
  const auto ahead = stream.Peek(4);
  if (!ahead || LoadLittle<uint32_t>(ahead->data()) != kTagInnerFill) return true;
  if (!stream.Take(4)) return false;
  const auto inner = stream.Peek(8);
  const ServiceId service = inner ? LoadLittle<uint32_t>(inner->data() + 4) : 0;
  // Anything but a registered fill with a known class is captured item by item up to the end tag.
  // That tag is not kept on either path, since WriteRecord writes it again.
  if (!inner || LoadLittle<uint32_t>(inner->data()) != kTagRegisteredAttribute ||
      (service & 0xFFFF) != kRegisteredFillSlot || !LookupService(service))
    return CaptureItemsUntil(stream, kTagInnerFillEnd, lineStyle.innerFill.edit());
  std::vector<uint8_t>& kept = lineStyle.innerFill.edit();
  // These eight bytes were peeked before recording began, so they are copied by hand.
  // MakeInnerFill relies on them: the tag at offset 0, the service id at offset 4.
  kept.insert(kept.end(), inner->begin(), inner->end());
  if (!stream.Take(8) || !ReadThroughClass<CFill>(stream, service, kept)) return false;
  return stream.ReadTag() == kTagInnerFillEnd;
}

// The low word of the id picks the slot: 0x00020008 gives 8, a fill, whatever the high word holds.
bool ReadRegistered(CRiffStream& stream, uint16_t accept, AttributeSet& attributes) {
  const auto service = stream.ReadUInt32();
  if (!service) return false;
  AttributeRecordSlot* slot = nullptr;
  if ((*service & 0xFFFF) == kRegisteredLineEndsSlot && (accept & kAcceptLineEnds))
    slot = &attributes.lineEnds;
  if ((*service & 0xFFFF) == kRegisteredFillSlot && (accept & kAcceptFill)) slot = &attributes.fill;
  // Without a class to read it, the class data is met as unknown items and skipped.
  if (!slot || !LookupService(*service)) return true;
  // The code stays 0; the non-zero service is what tells WriteRecord that this is a registered
  // record. Filling a local first leaves the slot alone when the class fails to read.
  AttributeRecord record{.service = *service};
  const bool read = slot == &attributes.fill
                        ? ReadThroughClass<CFill>(stream, *service, record.data)
                        : ReadThroughClass<CLineEnd>(stream, *service, record.data);
  if (!read) return false;
  *slot = std::move(record);
  return true;
}

template <class Object>
std::unique_ptr<Object> MakeRegistered(const AttributeRecord& record, uint16_t slot) {
  using Factory = std::unique_ptr<Object>(CRiffStream&);
  // The slot check keeps a line end's id from being called as a fill factory. A plain record has
  // service 0, matches neither slot and gives null.
  auto* factory =
      (record.service & 0xFFFF) == slot ? LookupService<Factory>(record.service) : nullptr;
  if (!factory) return nullptr;
  std::unique_ptr<Object> object;
  const bool read = ReadCapturedItems(record.data, [&](CRiffStream& stream) {
    object = factory(stream);
    return object != nullptr;
  });
  // An object already made is still dropped when the replay as a whole reports failure.
  return read ? std::move(object) : nullptr;
}

bool ReadItem(CRiffStream& stream, ItemTag tag, uint16_t accept, AttributeSet& attributes) {
  if (tag == kTagRegisteredAttribute) return ReadRegistered(stream, accept, attributes);
  if (tag == kItemFont && (accept & kAcceptFont)) {
    FontRecord font{};
    if (!ReadFontRecord(stream, font)) return false;
    attributes.font = font;
    return true;
  }
  const auto slot = SlotOfItem(tag);
  // What is not accepted is passed over; a read that fails there ends the loop at the next tag.
  if (!slot || !(accept & slot->accept)) return stream.SkipItem(tag), true;
  AttributeRecord record;
  if (!ReadRecord(stream, tag, record)) return false;
  if (slot->accept == kAcceptLineStyle && !ReadInnerFill(stream, record)) return false;
  // The slot is set once the record and its inner fill are complete. A second item for the same
  // slot replaces the first.
  attributes.*(slot->member) = std::move(record);
  return true;
}

bool WriteRecord(CRiffStream& stream, const AttributeRecord& record) {
  if (record.service) {
    // A registered class writes its id and its own data.
    return stream.WriteFields(kTagRegisteredAttribute, record.service) &&
           stream.WriteBytes(record.data);
  }
  if (!stream.WriteFields(record.code, static_cast<uint32_t>(record.data.size())) ||
      !stream.WriteBytes(record.data))
    return false;
  if (record.innerFill.empty()) return true;
  return stream.WriteFields(kTagInnerFill) && stream.WriteBytes(record.innerFill) &&
         stream.WriteFields(kTagInnerFillEnd);
}

}  // namespace

// Success needs the end tag; a stream that stops earlier fails. Slots filled before a failure stay
// filled, and slots the block does not mention keep what they held.
bool ReadAttributeBlock(CRiffStream& stream, uint16_t accept, AttributeSet& attributes) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == kTagAttributeBlockEnd) return true;
    if (!ReadItem(stream, *tag, accept, attributes)) return false;
  }
}

// The order is fixed whatever order the items were read in. Empty slots write nothing, so an empty
// set gives just the two tags.
bool WriteAttributeBlock(CRiffStream& stream, const AttributeSet& attributes) {
  if (!stream.WriteFields(kTagAttributeBlock)) return false;
  for (const auto* record :
       {&attributes.lineStyle, &attributes.lineEnds, &attributes.fill, &attributes.effect}) {
    if (*record && !WriteRecord(stream, **record)) return false;
  }
  if (attributes.font && !WriteFontRecord(stream, *attributes.font)) return false;
  return stream.WriteFields(kTagAttributeBlockEnd);
}

std::unique_ptr<CLineEnd> MakeRegisteredLineEnd(const AttributeRecord& record) {
  return MakeRegistered<CLineEnd>(record, kRegisteredLineEndsSlot);
}

std::unique_ptr<CFill> MakeRegisteredFill(const AttributeRecord& record) {
  return MakeRegistered<CFill>(record, kRegisteredFillSlot);
}

std::unique_ptr<CFill> MakeInnerFill(const AttributeRecord& lineStyle) {
  const std::span<const uint8_t> kept = lineStyle.innerFill;
  // A group that is empty or starts with a plain item is no registered fill and gives null.
  // Otherwise the first eight bytes are the head and the rest is the class's data.
  if (kept.size() < 8 || LoadLittle<uint32_t>(kept.data()) != kTagRegisteredAttribute)
    return nullptr;
  const AttributeRecord fill{.service = LoadLittle<uint32_t>(kept.data() + 4),
                             .data = std::vector<uint8_t>(kept.begin() + 8, kept.end())};
  return MakeRegisteredFill(fill);
}

}  // namespace crv
