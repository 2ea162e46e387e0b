/*
 * Turns the records of an opened KQV input into sheets, document properties and reader state.
 * RunRecordLoop takes one header at a time and DispatchRecord routes it: object records go to the
 * object reader and the converter, extension opcodes to the host's hook, the rest to handlers that
 * get the body already read. Layer, font, pattern and mode records change state that stays in the
 * CLegacyReader for later records, so file order matters. A handler reports damage through
 * reader.result and uses its return value only to say whether it dealt with the record; once the
 * flag is false, the remaining records are skipped.
 */
#include "import/kqv/kqv_import.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "import/convert/convert_record.h"
#include "import/kqv/kqv_object_reader.h"
#include "import/kqv/legacy_reader.h"
#include "import/kqv/record_bytes.h"
#include "model/document.h"
#include "model/sheets.h"

namespace crv {
namespace {

enum Opcode : uint8_t {
  OP_PAGE_COLOR = 1,
  OP_FONT_NAME = 2,
  OP_LAYER = 5,
  OP_OBJECT = kOpcodeObject,
  OP_LAYER_COLOR = 9,
  OP_LAYER_ATTRIBUTE = 10,
  OP_SECTION_VALUES4 = 14,
  OP_LAYER_INDEX = 16,
  OP_LAYER_VISIBLE = 17,
  OP_DOCUMENT_STRING = 18,
  OP_DOCUMENT_TITLE = 19,
  OP_LOGICAL_FONT = 21,
  OP_SECTION_VALUES2 = 22,
  OP_LAYER_NAME = 23,
  OP_SECTION_BYTE = 24,
  OP_UNITS = 25,
  OP_METRIC = 26,
  OP_PAGE_GEOMETRY = 27,
  OP_PATTERN = 28,
  OP_LAYER_FLAGS = 29,
  OP_FILL_DEFINITION = 30,
  OP_RECORD_MODE = 33,
  OP_SKIP_OBJECTS = 44,
  OP_HOST_EXTENSION = 96,
};

constexpr uint16_t kLastDocumentString = 1000;
constexpr PropertyKey kPropertyDocumentTitle = 112;
constexpr uint32_t kLayerAttributeOn = 0x33330000;

// 44 lies outside the ranges because OP_SKIP_OBJECTS has its own handler, which asks the same hook
// but passes the announced count instead of 1.
bool IsExtensionOpcode(uint8_t opcode) {
  return (opcode >= 40 && opcode <= 43) || (opcode >= 45 && opcode <= 47) ||
         opcode == OP_HOST_EXTENSION;
}

// The length each fixed-size record must have; 0 for any.
size_t ExpectedLength(uint8_t opcode) {
  // DispatchRecord skips a record whose length differs from this table, so HandleRecord can index
  // the body without checks of its own. A new fixed-size opcode needs an entry here as well as a
  // case there: with 0 it never reaches the handler.
  switch (opcode) {
    case OP_PAGE_COLOR:
    case OP_LAYER:
    case OP_LAYER_COLOR:
    case OP_SECTION_VALUES2: return 4;
    case OP_FONT_NAME:
    case OP_LAYER_ATTRIBUTE:
    case OP_LAYER_INDEX:
    case OP_LAYER_VISIBLE:
    case OP_UNITS:
    case OP_LAYER_FLAGS:
    case OP_RECORD_MODE:
    case OP_SKIP_OBJECTS: return 2;
    case OP_SECTION_VALUES4:
    case OP_METRIC: return 8;
    case OP_LOGICAL_FONT: return 1 + kLogFontSize;
    case OP_SECTION_BYTE: return 1;
    case OP_PAGE_GEOMETRY: return 12;
    case OP_PATTERN: return 17;
    case OP_FILL_DEFINITION: return 6;
    default: return 0;
  }
}

// Stores signed words under consecutive keys, so 0xFFFF becomes -1. The section records share out
// keys 201 to 210 without overlap: the single byte has 201, the pair 202 and 203, the metric
// record 204 to 206 and the four values 207 to 210.
void SetSectionValues(CSheetSet& sheets, PropertyKey first, std::span<const uint8_t> body,
                      size_t count) {
  for (size_t i = 0; i < count; ++i)
    (void)sheets.properties().SetValue(first + PropertyKey(i),
                                       static_cast<int16_t>(WordAt(body, 2 * i)));
}

bool IsTextBlock(uint8_t type) { return type == LR_TEXT_BLOCK || type == LR_PATH_TEXT; }

// The object records that follow this one as parts of its tree: children, and a pattern's tile.
uint32_t ObjectsInTree(const LegacyRecord& record) {
  if (!HasChildren(record.type())) return 0;
  const int16_t children = record.Int16(ChildCountOffset(record.type()));
  const bool tiled =
      record.type() == LR_PATTERN_COMPOUND || record.type() == LR_PATTERN_COMPOUND_ALIGNED;
  // A negative count adds nothing. A pattern compound with 3 children answers 4, as its tile
  // follows them as one more object record.
  return static_cast<uint32_t>(std::max<int16_t>(children, 0)) + (tiled ? 1 : 0);
}

// Skips the next `count` objects with all their children; false when the data ends first.
bool SkipObjects(CLegacyReader& reader, uint32_t count) {
  KqvInput& input = *reader.input();
  // `count` holds the objects still owed, and an object adds its own tree before it is ticked off:
  // one object with 2 children goes from 1 to 3 to 2, and the children bring it to 0. Nested trees
  // are thus passed without recursion.
  while (count) {
    const uint8_t opcode = input.NextOpcode();
    if (opcode == kOpcodeEnd || opcode == kOpcodeError) return false;
    if (opcode == OP_SKIP_OBJECTS && input.pendingLength() == 2) {
      uint8_t body[2] = {};
      if (!input.ReadRecordBody(body)) return false;
      // A skip record met on the way lengthens the run by the objects it announces.
      count += WordAt(body, 0);
      continue;
    }
    // Records between the objects do not count towards the total. Palette records, which the inner
    // loop does not list, are passed over here too.
    if (opcode != OP_OBJECT || input.pendingLength() > kLegacyRecordSize) {
      if (!input.SkipRecord()) return false;
      continue;
    }
    LegacyRecord record;
    if (!input.ReadRecordBody(record.bytes)) return false;
    count += ObjectsInTree(record);
    bool firstData = true;
    // NextOpcode leaves the record that ends this loop pending, so the outer loop, or the caller
    // once `count` is 0, meets it again.
    for (uint8_t next = input.NextOpcode(); next == 4 || next == 6 || next == 8 || next == 20 ||
                                            next == 31 || next == 32 || next == 34;
         next = input.NextOpcode()) {
      // ReadTextBlock also takes the embedded count from the first entry's data alone. Without
      // this addition the embedded objects would be counted as the ones to skip, and the run would
      // stop too early.
      if (next == 34 && firstData && IsTextBlock(record.type())) {
        // The objects that the block embeds follow it as object records.
        firstData = false;
        bool ok = false;
        const auto data = input.ReadRecordBody(ok);
        if (!ok) return false;
        count += static_cast<uint32_t>(EmbeddedObjectCount(data));
      } else if (!input.SkipRecord()) {
        return false;
      }
    }
    --count;
  }
  return true;
}

bool HandleSkipObjects(CLegacyReader& reader, std::span<const uint8_t> body) {
  const uint16_t announced = WordAt(body, 0);
  uint16_t consumed = 0;
  // The hook answers how many of the objects it took: with 10 announced and 4 consumed, 6 are left
  // to skip.
  if (auto* hook = reader.extensionHook()) consumed = hook(&reader, OP_SKIP_OBJECTS, announced);
  if (consumed >= announced) return true;
  if (!SkipObjects(reader, announced - consumed)) reader.result = false;
  return true;
}

// Answers true on failure as well, since the flag carries the error. If the object reader gave up
// before reading the body, as at its object limit, the record is still pending and the serial
// check in RunRecordLoop passes over it.
bool HandleObject(CLegacyReader& reader) {
  auto record = ReadObjectRecord(reader);
  if (!record) {
    reader.result = false;
    return true;
  }
  (void)ConvertLegacyRecord(nullptr, *record, true, reader);
  return true;
}

// Applies a fixed-size record; false when it is not handled and is to be skipped.
bool HandleRecord(CLegacyReader& reader, uint8_t opcode, std::span<const uint8_t> body) {
  CSheetSet& sheets = *reader.sheets();
  switch (opcode) {
    case OP_PAGE_COLOR: reader.page.color = LongAt(body, 0); return true;
    case OP_FONT_NAME: reader.AddShortFontName(TextOf(body)); return true;
    case OP_LAYER:
      // The clamp works on the signed value, so 0xFFFF is -1 and selects layer 0; clamped as
      // unsigned it would select the last layer.
      reader.currentLayerNumber = static_cast<uint16_t>(
          std::clamp<int16_t>(static_cast<int16_t>(WordAt(body, 0)), 0, kLegacyLayerCount - 1));
      return true;
    case OP_LAYER_COLOR: reader.CurrentLayerInfo().color = LongAt(body, 0); return true;
    case OP_LAYER_ATTRIBUTE:
      reader.CurrentLayerInfo().attributeWord = WordAt(body, 0) ? kLayerAttributeOn : 0;
      return true;
    case OP_SECTION_VALUES4: SetSectionValues(sheets, 207, body, 4); return true;
    case OP_LAYER_INDEX:
      reader.sheetLayerIndex = static_cast<int16_t>(WordAt(body, 0));
      return true;
    case OP_LAYER_VISIBLE: reader.CurrentLayerInfo().visible = WordAt(body, 0); return true;
    case OP_LOGICAL_FONT: reader.SetFont(body[0], body.subspan<1, kLogFontSize>()); return true;
    case OP_SECTION_VALUES2: SetSectionValues(sheets, 202, body, 2); return true;
    case OP_SECTION_BYTE: (void)sheets.properties().SetValue(201, body[0]); return true;
    // This record carries the unit word alone, so the current metric flag is passed along with it.
    case OP_UNITS: reader.SetUnits(WordAt(body, 0), reader.metric()); return true;
    case OP_METRIC:
      reader.SetMetric(body[0] != 0);
      // Byte 1 is not used; the three words fill bytes 2 to 7.
      SetSectionValues(sheets, 204, body.subspan(2), 3);
      return true;
    case OP_PAGE_GEOMETRY: {
      LegacyPageGeometry& page = reader.page;
      int16_t* fields[] = {&page.tileWidth, &page.tileHeight, &page.left,
                           &page.top,       &page.right,      &page.bottom};
      for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = static_cast<int16_t>(WordAt(body, 2 * i));
      return true;
    }
    case OP_PATTERN: {
      const uint8_t index = body[0];
      // An index outside the table changes nothing but still counts as handled.
      if (index < kFirstPatternIndex || index >= kFirstPatternIndex + kPatternCount) return true;
      // A row takes two bytes in the body, of which the first is used: row 0 is at 1 and row 7 at
      // 15.
      for (size_t row = 0; row < 8; ++row)
        reader.patterns[index - kFirstPatternIndex][row] = body[1 + 2 * row];
      return true;
    }
    case OP_LAYER_FLAGS: reader.CurrentLayerInfo().flags = WordAt(body, 0); return true;
    case OP_FILL_DEFINITION:
      if (body[0] < kFillDefinitionCount)
        std::copy_n(body.begin() + 1, 5, reader.fillDefinitions[body[0]].begin());
      return true;
    case OP_RECORD_MODE:
      // Modes 0 to 4 are accepted, and 0 brings back the version's default. The mode applies to
      // the object records after this one.
      if (WordAt(body, 0) < ORM_AS_READ_V2) (void)reader.input()->SetRecordMode(WordAt(body, 0));
      return true;
    case OP_SKIP_OBJECTS: return HandleSkipObjects(reader, body);
    default: return false;
  }
}

bool HandleTextRecord(CLegacyReader& reader, uint8_t opcode, std::span<const uint8_t> body) {
  switch (opcode) {
    case OP_DOCUMENT_STRING:
      // Ids are handed out in file order, so a string's place among the string records decides its
      // id.
      if (reader.nextStringId >= kLastDocumentString) return false;
      (void)reader.document()->properties().SetString(reader.nextStringId++, TextOf(body));
      return true;
    case OP_DOCUMENT_TITLE:
      (void)reader.document()->properties().SetString(kPropertyDocumentTitle, TextOf(body));
      return true;
    case OP_LAYER_NAME: reader.CurrentLayerInfo().name = TextOf(body); return true;
    default: return false;
  }
}

// Whether the record was handled; an unhandled one is skipped by the loop.
bool DispatchRecord(CLegacyReader& reader, uint8_t opcode) {
  KqvInput& input = *reader.input();
  if (opcode == OP_OBJECT) return HandleObject(reader);
  if (IsExtensionOpcode(opcode)) {
    auto* hook = reader.extensionHook();
    return hook && hook(&reader, opcode, 1) == 1;
  }
  const bool text =
      opcode == OP_DOCUMENT_STRING || opcode == OP_DOCUMENT_TITLE || opcode == OP_LAYER_NAME;
  const size_t expected = ExpectedLength(opcode);
  if (!text && (!expected || input.pendingLength() != expected)) return false;
  // Tested before the body is read, so that a string without a free id is skipped like an unknown
  // record.
  if (text && opcode == OP_DOCUMENT_STRING && reader.nextStringId >= kLastDocumentString)
    return false;
  bool ok = false;
  const auto body = input.ReadRecordBody(ok);
  if (!ok) {
    reader.result = false;
    return true;
  }
  return text ? HandleTextRecord(reader, opcode, body) : HandleRecord(reader, opcode, body);
}

}  // namespace

int RunRecordLoop(CLegacyReader& reader) {
  KqvInput& input = *reader.input();
  for (;;) {
    const uint8_t opcode = input.NextOpcode();
    if (opcode == kOpcodeEnd) return 1;
    if (opcode == kOpcodeError || opcode == kOpcodeVersion) return 0;
    // A handler may read on past its own record, as the object reader does, and leave a later one
    // pending with a higher serial. That record has to be dispatched next and not skipped, which
    // the comparison below ensures.
    const uint32_t serial = input.recordSerial();
    const bool handled = reader.result && DispatchRecord(reader, opcode);
    // A host's handler may take a record without reading it: it is passed over all the same.
    const bool untouched = input.pending() && input.recordSerial() == serial;
    if ((!handled || untouched) && !reader.SkipRecord()) return 0;
  }
}

}  // namespace crv
