/*
 * Turns calls on a metafile context into one growing buffer of records. A call that uses objects
 * first gets a slot for each, which appends a creation record where one is needed, and then a
 * record that holds slot numbers in place of the objects. The slot table kept here has to match
 * the one a player builds from the records, so slots are taken and freed in the order of the
 * creation and deletion records. Finish comes last and once: it fills in the header, writes the
 * file if there is one and gives the buffer away.
 */
#include "platform/metafile/metafile_recorder.h"

#include <algorithm>
#include <array>
#include <utility>

namespace crv::platform {
namespace {

constexpr size_t kDibHeaderBytes = 40;
constexpr int kTileSide = 8;

// Writes the fields of a BITMAPINFOHEADER in order. The height is positive, which means bottom-up
// rows, so callers put the last row of the tile first.
void PutDibHeader(std::vector<uint8_t>& out, uint16_t bitsPixel, uint32_t imageBytes,
                  uint32_t colors) {
  PutLong(out, kDibHeaderBytes);
  PutLong(out, kTileSide);
  PutLong(out, kTileSide);
  PutWord(out, 1);
  PutWord(out, bitsPixel);
  PutLong(out, BI_RGB);
  PutLong(out, imageBytes);
  PutLong(out, 0);
  PutLong(out, 0);
  PutLong(out, colors);
  PutLong(out, 0);
}

// A pattern brush as META_DIBCREATEPATTERNBRUSH holds it: the style, DIB_RGB_COLORS and an 8 by 8
// DIB of its tile. A monochrome pattern keeps its bits, so that it takes the text and background
// colours where it is played, as it does here.
std::vector<uint8_t> PatternBrushParameters(const Brush& brush) {
  std::vector<uint8_t> out;
  const BrushTile& tile = brush.tile;
  if (tile.kind == BrushTile::Kind::Mono) {
    // The player makes a monochrome device bitmap only for BS_PATTERN, so the brush's own style is
    // not used here.
    PutWord(out, BS_PATTERN);
    PutWord(out, DIB_RGB_COLORS);
    // Eight 1-bit pixels fill one byte and a DIB row is padded to four, so the image takes 4 * 8 =
    // 32 bytes.
    PutDibHeader(out, 1, 4 * kTileSide, 2);
    // Index 0 is black and index 1 white: MonochromeBitmapOf turns black into 0 and other colours
    // into 1, which gives the same bits back.
    PutLong(out, 0x00000000);
    PutLong(out, 0x00FFFFFF);
    for (int row = kTileSide - 1; row >= 0; --row) PutLong(out, tile.mask[row]);
    return out;
  }
  PutWord(out, brush.logical.lbStyle == BS_DIBPATTERN ? BS_DIBPATTERN : BS_PATTERN);
  PutWord(out, DIB_RGB_COLORS);
  // A row of 8 * 3 = 24 bytes is already a multiple of four, so it needs no padding; the image
  // takes 192 bytes.
  PutDibHeader(out, 24, 3 * kTileSide * kTileSide, 0);
  for (int row = kTileSide - 1; row >= 0; --row)
    for (int column = 0; column < kTileSide; ++column) {
      const uint32_t pixel =
          tile.colors[static_cast<size_t>(row) * kTileSide + static_cast<size_t>(column)];
      out.push_back(static_cast<uint8_t>(pixel));
      out.push_back(static_cast<uint8_t>(pixel >> 8));
      out.push_back(static_cast<uint8_t>(pixel >> 16));
    }
  return out;
}

}  // namespace

// The buffer starts with zeroed room for the header, whose totals are known only in Finish.
MetafileRecorder::MetafileRecorder(MetafileType type, HFILE file)
    : type_(type), file_(file), bytes_(kHeaderBytes) {}

// Closes the file of a recording that never reached Finish, with nothing written to it.
MetafileRecorder::~MetafileRecorder() {
  if (file_ != HFILE_ERROR) _lclose(file_);
}

bool MetafileRecorder::RecordBytes(uint16_t function, std::span<const uint8_t> parameters) {
  return Record(function, {}, parameters);
}

// Appends the size, the function, the words, then the bytes. Sizes count 16-bit words, so an odd
// byte count gets a zero byte: 5 parameter bytes make 6 + 5 + 1 = 12 bytes, a size of 6. A record
// that would pass kMaxMetafileBytes is refused and leaves the buffer as it was.
bool MetafileRecorder::Record(uint16_t function, std::span<const uint16_t> words,
                              std::span<const uint8_t> bytes) {
  const size_t parameterBytes = 2 * words.size() + bytes.size();
  const size_t size = kRecordHeadWords * 2 + parameterBytes + parameterBytes % 2;
  if (size > kMaxMetafileBytes - bytes_.size()) return false;
  const auto recordWords = static_cast<uint32_t>(size / 2);
  // Room for the whole record first, so that a record is either all there or not at all; the
  // room doubles, so that recording stays linear in the records.
  if (bytes_.capacity() - bytes_.size() < size)
    bytes_.reserve(std::max(bytes_.size() + size, 2 * bytes_.capacity()));
  PutLong(bytes_, recordWords);
  PutWord(bytes_, function);
  for (const uint16_t word : words) PutWord(bytes_, word);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  if (parameterBytes % 2) bytes_.push_back(0);
  maxRecordWords_ = std::max(maxRecordWords_, recordWords);
  return true;
}

// Each layout is the one that PlayObjectRecord reads back for the same function. On false nothing
// has been appended, so the caller must not take a slot.
bool MetafileRecorder::RecordCreation(const GdiObject& object) {
  std::vector<uint8_t> out;
  switch (object.Kind()) {
    case HandleKind::Pen: {
      const LOGPEN& pen = static_cast<const Pen&>(object).logical;
      PutWord(out, pen.lopnStyle);
      PutWord(out, static_cast<uint16_t>(pen.lopnWidth.x));
      PutWord(out, static_cast<uint16_t>(pen.lopnWidth.y));
      PutLong(out, pen.lopnColor);
      return RecordBytes(META_CREATEPENINDIRECT, out);
    }
    case HandleKind::Brush: {
      const auto& brush = static_cast<const Brush&>(object);
      const LOGBRUSH& logical = brush.logical;
      if (logical.lbStyle == BS_PATTERN || logical.lbStyle == BS_DIBPATTERN)
        return RecordBytes(META_DIBCREATEPATTERNBRUSH, PatternBrushParameters(brush));
      PutWord(out, logical.lbStyle);
      PutLong(out, logical.lbColor);
      PutWord(out, logical.lbStyle == BS_HATCHED ? static_cast<uint16_t>(logical.lbHatch) : 0);
      return RecordBytes(META_CREATEBRUSHINDIRECT, out);
    }
    case HandleKind::Font: {
      LOGFONT font{};
      object.Describe({reinterpret_cast<uint8_t*>(&font), sizeof font});
      PutStoredFont(out, font);
      return RecordBytes(META_CREATEFONTINDIRECT, out);
    }
    case HandleKind::Palette: {
      const auto& entries = static_cast<const Palette&>(object).entries;
      // The record holds the count in one word.
      if (entries.size() > 0xFFFF) return false;
      PutWord(out, kMetafileVersion);
      PutWord(out, static_cast<uint16_t>(entries.size()));
      for (const PALETTEENTRY& entry : entries)
        out.insert(out.end(), {entry.peRed, entry.peGreen, entry.peBlue, entry.peFlags});
      return RecordBytes(META_CREATEPALETTE, out);
    }
    case HandleKind::Region: {
      const auto stored = StoredRegion(static_cast<const Region&>(object).pixels);
      return stored && RecordBytes(META_CREATEREGION, *stored);
    }
    default: return false;
  }
}

// The creation record goes first, so that a failure leaves the table unchanged. The slot must then
// be the lowest empty one, because the player puts a new object in its first empty slot: with 0
// and 2 in use, both sides choose 1. The set is sorted, so its first element is that slot.
std::optional<uint16_t> MetafileRecorder::TakeSlot(std::shared_ptr<GdiObject> object) {
  if (emptySlots_.empty() && slots_.size() >= 0xFFFF) return std::nullopt;
  if (!RecordCreation(*object)) return std::nullopt;
  uint16_t slot = 0;
  if (emptySlots_.empty()) {
    slot = static_cast<uint16_t>(slots_.size());
    slots_.push_back(nullptr);
  } else {
    slot = *emptySlots_.begin();
    emptySlots_.erase(emptySlots_.begin());
  }
  // The key is a bare address. It stays valid because slots_ shares ownership of the object until
  // FreeSlot removes both entries.
  slotOf_[object.get()] = slot;
  slots_[slot] = std::move(object);
  return slot;
}

void MetafileRecorder::FreeSlot(uint16_t slot) {
  // The map entry goes first: its key is read from the slot, and clearing the slot may destroy the
  // object.
  slotOf_.erase(slots_[slot].get());
  slots_[slot] = nullptr;
  emptySlots_.insert(slot);
}

std::optional<uint16_t> MetafileRecorder::SlotFor(const std::shared_ptr<GdiObject>& object) {
  const auto found = slotOf_.find(object.get());
  if (found != slotOf_.end()) return found->second;
  return TakeSlot(object);
}

bool MetafileRecorder::RecordSelect(const std::shared_ptr<GdiObject>& object) {
  if (!object) return false;
  const auto slot = SlotFor(object);
  if (!slot) return false;
  const uint16_t words[] = {*slot};
  return Record(object->Kind() == HandleKind::Palette ? META_SELECTPALETTE : META_SELECTOBJECT,
                words);
}

bool MetafileRecorder::RecordSelectClip(const PixelRegion* region) {
  // A region is recorded as it is now, for this one use: a program may change it afterwards.
  // No region at all is recorded as one wider than any device, which clips nothing.
  constexpr PixelRect kEverything{-32768, -32768, 32767, 32767};
  auto clip = std::make_shared<Region>(region ? *region : PixelRegion(kEverything));
  const auto slot = TakeSlot(clip);
  if (!slot) return false;
  const uint16_t words[] = {*slot};
  const bool recorded = Record(META_SELECTCLIPREGION, words) && Record(META_DELETEOBJECT, words);
  FreeSlot(*slot);
  return recorded;
}

// The slots come first in the parameters, in the order of the objects, then the words: objects in
// slots 4 and 1 with one word 7 give 4, 1, 7. A region is recorded as a fresh copy and deleted
// after the call, while other objects keep their slots for later calls.
bool MetafileRecorder::RecordWithObjects(uint16_t function,
                                         std::span<const std::shared_ptr<GdiObject>> objects,
                                         std::span<const uint16_t> words) {
  std::vector<uint16_t> parameters;
  std::vector<uint16_t> passing;  // regions, recorded for this record alone
  bool recorded = true;
  for (const auto& object : objects) {
    if (!object) return false;
    const bool region = object->Kind() == HandleKind::Region;
    const auto slot =
        region ? TakeSlot(std::make_shared<Region>(static_cast<const Region&>(*object).pixels))
               : SlotFor(object);
    if (!slot) {
      recorded = false;
      break;
    }
    parameters.push_back(*slot);
    if (region) passing.push_back(*slot);
  }
  if (recorded) {
    parameters.insert(parameters.end(), words.begin(), words.end());
    recorded = Record(function, parameters);
  }
  for (const uint16_t slot : passing) {
    const uint16_t word[] = {slot};
    // Record stands on the left of the && so that the deletion is recorded even when the call
    // itself failed.
    recorded = Record(META_DELETEOBJECT, word) && recorded;
    FreeSlot(slot);
  }
  return recorded;
}

// Does nothing for an object that no call has used, nor after Finish, which empties the map.
void MetafileRecorder::ObjectDeleted(const GdiObject& object) {
  const auto found = slotOf_.find(&object);
  if (found == slotOf_.end()) return;
  const uint16_t words[] = {found->second};
  // A metafile that cannot take the record still lets the program delete its object.
  (void)Record(META_DELETEOBJECT, words);
  FreeSlot(found->second);
}

std::optional<std::vector<uint8_t>> MetafileRecorder::Finish() {
  PutLong(bytes_, kRecordHeadWords);
  PutWord(bytes_, kEndFunction);
  MetafileHeader header;
  header.type = type_;
  header.sizeWords = static_cast<uint32_t>(bytes_.size() / 2);
  // Freed slots are reused before the table grows, so its length is the largest number of slots in
  // use at one time.
  header.objectCount = static_cast<uint16_t>(slots_.size());
  // The end record did not pass through Record, so it is counted here; it is the longest one in an
  // otherwise empty metafile.
  header.maxRecordWords = std::max<uint32_t>(maxRecordWords_, kRecordHeadWords);
  WriteHeader(header, std::span<uint8_t, kHeaderBytes>(bytes_.data(), kHeaderBytes));
  slots_.clear();
  slotOf_.clear();
  emptySlots_.clear();
  if (file_ != HFILE_ERROR) {
    const bool written = _lwrite(file_, bytes_.data(), static_cast<uint32_t>(bytes_.size())) ==
                         static_cast<int32_t>(bytes_.size());
    // The exchange keeps the destructor from closing the file a second time.
    _lclose(std::exchange(file_, HFILE_ERROR));
    if (!written) return std::nullopt;
  }
  return std::move(bytes_);
}

}  // namespace crv::platform
