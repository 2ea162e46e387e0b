// The engine's own big-endian stream: a frame record, its region, the paragraphs of its text
// with their items and runs, and an end record. Links are object numbers, formats the host's
// keys. A stored file is a stranger: every count is checked and storage grows only with the
// bytes really read.
#include <algorithm>
#include <array>

#include "base/byte_order.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

inline constexpr uint32_t kRecordMagic = 0xEEDADAEE;
// Four bytes of magic, five 16-bit and four 32-bit fields, as WriteHeader lays them out. Sizes of
// frames and paragraphs include it, so the body sizes below subtract it.
inline constexpr size_t kHeaderSize = 30;
inline constexpr size_t kFrameBodySize = kFrameSize - kHeaderSize;
inline constexpr size_t kParagraphBodySize = kParagraphSize - kHeaderSize;
// The sum of the fields WriteRegion puts before the spans; a field added there must be added here
// and in ReadRegion too.
inline constexpr size_t kRegionHeaderSize = 56;
inline constexpr size_t kSpanRecordSize = 12;
inline constexpr size_t kRunRecordSize = 8;
// Just a starting size; EnterInIndex enlarges the table when a higher number turns up.
inline constexpr size_t kInitialIndexTable = 100;
// Object numbers are stored in 16 bits, and 0 is reserved for "no object".
inline constexpr uint32_t kMaxObjectNumber = 65535;
inline constexpr int32_t kMaxStoredRuns = 65535;
// Flags that only live during one call are not stored.
inline constexpr uint16_t kTransientState = STATE_REPORT | STATE_FILLING | STATE_RECOMPOSE_WHOLE;
// Passed to the host for writing and for reading a format; the two calls must agree on it.
inline constexpr uint8_t kFormatKind = 5;

// Writes a record field by field.
class RecordWriter {
 public:
  // The buffer starts zeroed and has a fixed size. Fields left out at the end are therefore stored
  // as zeros, and the fields written must not add up to more than `size`.
  explicit RecordWriter(size_t size) : bytes_(size, 0) {}
  void U16(uint16_t value) {
    StoreBig(&bytes_[at_], value);
    at_ += 2;
  }
  void U32(uint32_t value) {
    StoreBig(&bytes_[at_], value);
    at_ += 4;
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void Box4(const Box& box) {
    I32(box.x);
    I32(box.y);
    I32(box.width);
    I32(box.height);
  }
  uint8_t* data() { return bytes_.data(); }
  // Stream calls count in 16 bits, so a single record has to stay below 65536 bytes.
  uint16_t size() const { return static_cast<uint16_t>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

class RecordReader {
 public:
  // Borrows the bytes: the buffer must outlive the reader and hold every field that is taken from
  // it.
  explicit RecordReader(const uint8_t* bytes) : bytes_(bytes) {}
  uint16_t U16() {
    const auto value = LoadBig<uint16_t>(bytes_ + at_);
    at_ += 2;
    return value;
  }
  uint32_t U32() {
    const auto value = LoadBig<uint32_t>(bytes_ + at_);
    at_ += 4;
    return value;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  Box Box4() {
    // Filled by separate statements so that the four reads happen in stored order.
    Box box;
    box.x = I32();
    box.y = I32();
    box.width = I32();
    box.height = I32();
    return box;
  }

 private:
  const uint8_t* bytes_;
  size_t at_ = 0;
};

// A short write counts as a failure, as a short read does in ReadBytes.
bool Write(TextEngine& engine, RecordWriter& record) {
  return StreamWrite(engine, record.data(), record.size()) == record.size();
}

// Returns the number given by registration, so objects must be registered before anything that
// links to them is saved. Null becomes 0.
uint32_t NumberOf(const EngineObjectHeader* object) { return object ? object->index : 0; }

void WriteHeader(RecordWriter& record, const EngineObjectHeader& object, uint16_t size,
                 uint32_t reserved) {
  record.U32(kRecordMagic);
  record.U16(object.kind);
  record.U16(1);
  record.U16(size);
  record.U16(object.index);
  record.U16(0);
  // The resolved flag describes the object in memory and says nothing about a stored copy, so it
  // is left out.
  const uint16_t load = object.loadFlags & static_cast<uint16_t>(~LOAD_RESOLVED);
  const uint16_t state = object.stateFlags & static_cast<uint16_t>(~kTransientState);
  // Load flags take the upper half and state flags the lower: load 2 and state 16 give 0x00020010.
  // ApplyStoredFlags splits them the same way.
  record.U32(static_cast<uint32_t>(load) << 16 | state);
  record.U32(NumberOf(object.next));
  record.U32(NumberOf(object.previous));
  record.U32(reserved);
}

uint32_t FormatKey(TextEngine& engine, FormatHandle format) {
  // Without a host there is no key to ask for, and 0 is stored.
  return engine.host ? engine.host->WriteFormat(kFormatKind, format) : 0;
}

int16_t WriteRegion(TextEngine& engine, const SpanRegion& region) {
  RecordWriter header(kRegionHeaderSize);
  header.I32(region.mark);
  header.Box4(region.box);
  header.Box4(region.spanBox);
  header.I32(region.offsetX);
  header.I32(region.offsetY);
  header.I32(region.step);
  header.U16(static_cast<uint16_t>(region.Count()));
  // The reader expects exactly this many span records after the header, so the number must match
  // the loop below.
  header.U16(static_cast<uint16_t>(StoredSpanCount(region)));
  header.U32(0);
  if (!Write(engine, header)) return TE_ERR_STREAM;
  // A region stores its capacity's spans; the spare ones are zero.
  const int32_t capacity = StoredSpanCount(region);
  for (int32_t i = 0; i < capacity; ++i) {
    const Span span = i < region.Count() ? region.spans[static_cast<size_t>(i)] : Span{};
    RecordWriter record(kSpanRecordSize);
    record.I32(span.x0);
    record.I32(span.x1);
    record.I32(span.y);
    if (!Write(engine, record)) return TE_ERR_STREAM;
  }
  return TE_OK;
}

int16_t WriteItems(TextEngine& engine, const TextParagraph& paragraph) {
  for (int32_t i = 0; i < paragraph.ItemCount(); ++i) {
    const TextItem& item = paragraph.items[static_cast<size_t>(i)];
    // These two codes carry a value and take 8 bytes instead of 4. ReadItems makes the same test
    // on the code; if the two differed, everything after the item would be read from the wrong
    // position.
    const bool valued = item.code == CODE_FIXED_SPACE || item.code == CODE_OFFSET;
    RecordWriter itemRecord(valued ? 8 : 4);
    itemRecord.U16(item.code);
    // The reserved byte goes first and the flags second, which is where ReadItems picks them up as
    // single bytes.
    itemRecord.U16(static_cast<uint16_t>(item.reserved << 8 | item.flags));
    if (valued) itemRecord.I32(item.value);
    if (!Write(engine, itemRecord)) return TE_ERR_STREAM;
  }
  return TE_OK;
}

int16_t WriteRuns(TextEngine& engine, const TextParagraph& paragraph) {
  for (int32_t i = 0; i < paragraph.RunCount(); ++i) {
    const TextRun& run = paragraph.runs[static_cast<size_t>(i)];
    RecordWriter runRecord(kRunRecordSize);
    runRecord.I32(run.start);
    // The end marker has no format, so the host is not asked for a key.
    runRecord.U32(run.start == kRunEnd ? 0 : FormatKey(engine, run.format));
    if (!Write(engine, runRecord)) return TE_ERR_STREAM;
  }
  return TE_OK;
}

int16_t WriteParagraph(TextEngine& engine, const TextParagraph& paragraph) {
  RecordWriter record(kParagraphSize);
  WriteHeader(record, paragraph, kParagraphSize, paragraph.reserved0);
  // Zeros hold the places of values that mean nothing outside this process; LoadParagraph skips
  // them.
  record.U32(0);
  record.I32(paragraph.RunCount());
  // One more than the count leaves room for the closing entry that the lists carry in memory.
  record.I32(std::max(paragraph.runCapacity, paragraph.RunCount() + 1));
  record.U32(0);
  record.I32(paragraph.ItemCount());
  record.I32(std::max(paragraph.itemCapacity, paragraph.ItemCount() + 1));
  record.U32(0);
  record.U32(paragraph.reserved1);
  record.U32(paragraph.reserved2);
  record.U32(paragraph.stamp);
  record.I32(paragraph.sequence);
  if (!Write(engine, record)) return TE_ERR_STREAM;
  if (const int16_t status = WriteItems(engine, paragraph)) return status;
  return WriteRuns(engine, paragraph);
}

int16_t WriteParagraphChain(TextEngine& engine, TextParagraph* first) {
  for (TextParagraph* p = first; p; p = p->Next())
    if (const int16_t status = WriteParagraph(engine, *p)) return status;
  return TE_OK;
}

bool ReadBytes(TextEngine& engine, uint8_t* buffer, uint16_t count) {
  return StreamRead(engine, buffer, count) == count;
}

// `next` and `previous` are object numbers as stored; they become pointers once the objects are
// resolved.
struct RecordHeader {
  uint16_t kind = 0;
  uint16_t number = 0;
  uint32_t flags = 0;
  uint32_t next = 0;
  uint32_t previous = 0;
  uint32_t reserved = 0;
};

// false when the bytes could not be read; `valid` tells whether magic and version matched.
bool ReadHeader(TextEngine& engine, RecordHeader& header, bool& valid) {
  // TELoadFrame turns an unreadable header and a header that does not match into different
  // statuses, hence the two separate results.
  std::array<uint8_t, kHeaderSize> bytes{};
  if (!ReadBytes(engine, bytes.data(), kHeaderSize)) return false;
  RecordReader reader(bytes.data());
  const uint32_t magic = reader.U32();
  header.kind = reader.U16();
  const uint16_t version = reader.U16();
  (void)reader.U16();  // the size follows from the kind
  header.number = reader.U16();
  (void)reader.U16();
  header.flags = reader.U32();
  header.next = reader.U32();
  header.previous = reader.U32();
  header.reserved = reader.U32();
  valid = magic == kRecordMagic && version == 1;
  return true;
}

int16_t EnterInIndex(TextEngine& engine, uint32_t number, EngineObjectHeader* object) {
  // A number that cannot be indexed is passed over without an error; the object is loaded but
  // nothing can link to it.
  if (number == 0 || number > kMaxObjectNumber) return TE_OK;
  // For number 150 a table of 100 entries grows to 151. When a number occurs twice, the later
  // object takes the entry.
  if (engine.indexTable.size() <= number) engine.indexTable.resize(number + 1, nullptr);
  engine.indexTable[number] = object;
  return TE_OK;
}

EngineObjectHeader* LookUp(const TextEngine& engine, uint32_t number) {
  if (number == 0 || number >= engine.indexTable.size()) return nullptr;
  EngineObjectHeader* object = engine.indexTable[number];
  // The table holds plain pointers, so an entry is handed out only while the engine still lists
  // the object.
  return object && engine.objects.contains(object) ? object : nullptr;
}

void ApplyStoredFlags(EngineObjectHeader& object, const RecordHeader& header) {
  // The stored resolved bit is ignored: links are resolved from the numbers only.
  object.stateFlags = static_cast<uint16_t>(header.flags & 0xFFFF & ~kTransientState);
  object.loadFlags =
      static_cast<uint16_t>(header.flags >> 16) & static_cast<uint16_t>(~LOAD_RESOLVED);
  object.index = header.number;
}

// Accepts just these exact values, not combinations; TELoadFrame replaces anything else with 0.
bool ValidMode(uint16_t mode) {
  return mode == 0 || mode == MODE_OUTLINE || mode == MODE_REGION || mode == MODE_AUTO_HEIGHT ||
         mode == MODE_AUTO_WIDTH || mode == MODE_AUTO_BITS;
}

int16_t ReadRegion(TextEngine& engine, TextFrame& frame) {
  std::array<uint8_t, kRegionHeaderSize> bytes{};
  if (!ReadBytes(engine, bytes.data(), kRegionHeaderSize)) return TE_ERR_STREAM;
  RecordReader reader(bytes.data());
  // Filled locally and handed to the frame at the end, so a read that fails leaves the frame's
  // region as it was.
  SpanRegion region;
  (void)reader.I32();  // the mark is always 0x7FFFFFFF
  region.box = reader.Box4();
  region.spanBox = reader.Box4();
  region.offsetX = reader.I32();
  region.offsetY = reader.I32();
  region.step = reader.I32();
  // Read as signed: a stored 40000 turns into -25536 and is refused by the test below.
  const auto count = static_cast<int16_t>(reader.U16());
  const auto capacity = static_cast<int16_t>(reader.U16());
  // A step below 1 would break the divisions and row walks in the region code.
  if (region.step < 1 || count < 0 || capacity < 0 || count > capacity) return TE_ERR_STREAM;
  region.capacity = capacity;
  // Spare records are read as well, though not kept, because the next record starts behind them.
  for (int16_t i = 0; i < capacity; ++i) {
    std::array<uint8_t, kSpanRecordSize> span{};
    if (!ReadBytes(engine, span.data(), kSpanRecordSize)) return TE_ERR_STREAM;
    if (i >= count) continue;
    RecordReader spanReader(span.data());
    // Each declarator is evaluated completely before the next one, so the three reads follow the
    // stored order.
    const int32_t x0 = spanReader.I32(), x1 = spanReader.I32(), y = spanReader.I32();
    // The list grows as records arrive instead of reserving the stored count up front.
    region.spans.push_back({x0, x1, y});
  }
  // Spans out of order or empty would break the region's walks: the damaged ones go.
  std::erase_if(region.spans, [](const Span& s) { return s.x0 >= s.x1; });
  // The sort uses the same order as AddSpan, y first and then x0. Overlapping spans survive it,
  // and FindLineSlot has a case for them.
  std::stable_sort(region.spans.begin(), region.spans.end(), [](const Span& a, const Span& b) {
    return a.y < b.y || (a.y == b.y && a.x0 < b.x0);
  });
  frame.region = std::make_unique<SpanRegion>(std::move(region));
  // Taken after the cleaning above, so it can be smaller than the stored count.
  frame.shapeSize = frame.region->Count();
  return TE_OK;
}

bool ReadItems(TextEngine& engine, TextParagraph& paragraph, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    std::array<uint8_t, 4> bytes{};
    if (!ReadBytes(engine, bytes.data(), 4)) return false;
    TextItem item;
    item.code = LoadBig<uint16_t>(bytes.data());
    item.reserved = bytes[2];
    // Flags set by measuring are dropped; LoadParagraph marks the paragraph for measuring again.
    item.flags = bytes[3] & static_cast<uint8_t>(~ITEM_MEASURING_FLAGS);
    if (item.code == CODE_FIXED_SPACE || item.code == CODE_OFFSET) {
      if (!ReadBytes(engine, bytes.data(), 4)) return false;
      item.value = LoadBig<int32_t>(bytes.data());
    }
    // Goes in before the closing item, which LoadParagraph must already have put into the list;
    // with an empty list `end() - 1` would not be valid.
    paragraph.items.insert(paragraph.items.end() - 1, item);
  }
  return true;
}

bool ReadRuns(TextEngine& engine, TextParagraph& paragraph, int32_t count) {
  if (count > kMaxStoredRuns) return false;
  std::vector<TextRun> runs;
  for (int32_t i = 0; i < count; ++i) {
    std::array<uint8_t, kRunRecordSize> bytes{};
    if (!ReadBytes(engine, bytes.data(), kRunRecordSize)) return false;
    // For now the format field holds the host's key. ResolveRunFormats replaces it with a handle.
    runs.push_back({LoadBig<int32_t>(bytes.data()), LoadBig<uint32_t>(bytes.data() + 4)});
  }
  // The closing run is added here rather than taken from the stream.
  runs.push_back({kRunEnd, 0});
  // The paragraph's runs are replaced only after a complete read.
  paragraph.runs = std::move(runs);
  return true;
}

// The stored starts are unchecked: they are brought into order, the first at 0.
void NormaliseStoredRuns(TextParagraph& paragraph) {
  auto& runs = paragraph.runs;
  // Just the closing run is present, so there is nothing to bring into order.
  if (runs.size() < 2) return;
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    runs[i].start = std::clamp(runs[i].start, 0, kRunEnd);
  runs.front().start = 0;
  // Two runs with the same start pass is_sorted, so adjacent_find looks for equal neighbours as
  // well. The closing run is left out of both.
  const bool ordered =
      std::is_sorted(runs.begin(), runs.end() - 1,
                     [](const TextRun& a, const TextRun& b) { return a.start < b.start; }) &&
      std::adjacent_find(runs.begin(), runs.end() - 1, [](const TextRun& a, const TextRun& b) {
        return a.start == b.start;
      }) == runs.end() - 1;
  // The last real run must start within the items. The minimum of 1 lets a run at 0 stand in an
  // empty paragraph.
  const bool inside = runs[runs.size() - 2].start < std::max(1, paragraph.ItemCount());
  if (!ordered || !inside) NormaliseRuns(runs, paragraph.ItemCount());
}

// Reads one paragraph after its header; false ends the reading of records.
bool LoadParagraph(TextEngine& engine, const RecordHeader& header) {
  std::array<uint8_t, kParagraphBodySize> body{};
  if (!ReadBytes(engine, body.data(), kParagraphBodySize)) return false;
  RecordReader reader(body.data());
  (void)reader.U32();  // first line
  const int32_t runCount = reader.I32();
  const int32_t runCapacity = reader.I32();
  (void)reader.U32();
  const int32_t itemCount = reader.I32();
  const int32_t itemCapacity = reader.I32();
  (void)reader.U32();
  auto* paragraph = NewObject<TextParagraph>(engine);
  (void)InitEngineObject(*paragraph, TE_KIND_PARAGRAPH, kParagraphSize);
  ApplyStoredFlags(*paragraph, header);
  paragraph->reserved0 = header.reserved;
  paragraph->reserved1 = reader.U32();
  paragraph->reserved2 = reader.U32();
  paragraph->stamp = reader.U32();
  paragraph->sequence = reader.I32();
  // The closing item has to be in place before ReadItems inserts in front of it.
  paragraph->items.push_back({});
  (void)EnterInIndex(engine, header.number, paragraph);
  // Links wait here as numbers, since the next paragraph comes later in the stream and has no
  // object yet.
  engine.stored[paragraph] = {header.number, header.next, header.previous, 0, 0, false};
  bool complete = false;
  if (itemCount >= 0 && ReadItems(engine, *paragraph, itemCount)) {
    paragraph->itemCapacity = std::max(itemCapacity, itemCount + 1);
    if (runCount >= 0 && ReadRuns(engine, *paragraph, runCount)) {
      paragraph->runCapacity = std::max(runCapacity, runCount + 1);
      NormaliseStoredRuns(*paragraph);
      complete = true;
    } else {
      // Items were read but the runs were not: the text is kept, and with the closing run alone it
      // receives the fallback format when resolved.
      paragraph->runs = {{kRunEnd, 0}};
      paragraph->runCapacity = 0;
    }
  } else {
    // Items read before the damage are dropped and an empty paragraph remains, still reachable by
    // its number for links.
    paragraph->items.assign(1, {});
    paragraph->itemCapacity = 0;
    paragraph->runs = {{kRunEnd, 0}};
    paragraph->runCapacity = 0;
  }
  // Damage inside a paragraph does not fail the load; what was read is measured anew.
  (void)complete;
  paragraph->stateFlags |= STATE_MEASURE | STATE_CHANGED;
  return true;
}

// Linking a before b closes a loop only when a already follows b. When a chain is resolved in
// order, b has no next yet, so the walk is short.
bool HasLoop(const EngineObjectHeader* a, const EngineObjectHeader* b) {
  for (const EngineObjectHeader* o = b; o; o = o->next)
    if (o == a) return true;
  return false;
}

// Links a before b when both agree on it, are of one kind and no loop would close.
void LinkIfValid(TextEngine& engine, EngineObjectHeader* a, EngineObjectHeader* b) {
  if (!a || !b || a == b || a->kind != b->kind) return;
  const auto sa = engine.stored.find(a), sb = engine.stored.find(b);
  if (sa == engine.stored.end() || sb == engine.stored.end()) return;
  // Both sides must name each other: if object 2 stores next 3, object 3 has to store previous 2.
  if (sa->second.next != sb->second.number || sb->second.previous != sa->second.number) return;
  if (a->next == b && b->previous == a) return;
  // A link that exists already is not replaced, so the first valid one wins.
  if (a->next || b->previous || HasLoop(a, b)) return;
  a->next = b;
  b->previous = a;
}

// Both directions are tried, so two neighbours get linked whichever is resolved last. A number
// that finds no object yields null, which LinkIfValid ignores.
void ResolveLinks(TextEngine& engine, EngineObjectHeader* object, const StoredLinks& links) {
  LinkIfValid(engine, object, LookUp(engine, links.next));
  LinkIfValid(engine, LookUp(engine, links.previous), object);
}

// Turns stored keys into format handles in place. It must run once per paragraph, because a second
// pass would take the handles for keys; the resolved mark in ResolveParagraph sees to that.
void ResolveRunFormats(TextEngine& engine, TextParagraph& paragraph, FormatHandle fallback) {
  auto& runs = paragraph.runs;
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    const FormatHandle format =
        engine.host ? engine.host->ReadFormat(kFormatKind, static_cast<uint32_t>(runs[i].format))
                    : 0;
    if (format) {
      runs[i].format = format;
      continue;
    }
    // The first run the host does not know ends the list there.
    runs.resize(i + 1);
    runs[i] = {kRunEnd, 0};
    runs.push_back({kRunEnd, 0});
    break;
  }
  // A paragraph left without a run of its own takes the frame's default format.
  if (runs.size() < 2 || runs.front().start == kRunEnd) InitRunArray(runs, fallback);
}

void ResolveParagraph(TextEngine& engine, TextParagraph* paragraph, FormatHandle fallback) {
  auto it = engine.stored.find(paragraph);
  if (it == engine.stored.end() || it->second.resolved) return;
  it->second.resolved = true;
  paragraph->loadFlags |= LOAD_RESOLVED;
  ResolveLinks(engine, paragraph, it->second);
  ResolveRunFormats(engine, *paragraph, fallback);
}

void ResolveParagraphChain(TextEngine& engine, TextParagraph* first, FormatHandle fallback) {
  // Follows the stored next numbers, resolving as it goes; each paragraph once.
  for (TextParagraph* p = first; p;) {
    auto it = engine.stored.find(p);
    // A paragraph resolved earlier ends the walk, which also keeps it from running in circles.
    const bool done = it == engine.stored.end() || it->second.resolved;
    if (!done) ResolveParagraph(engine, p, fallback);
    if (done) break;
    // The call above has just set this link from the stored number, so the pointer can be followed
    // at once.
    p = p->Next();
  }
}

void ResolveFrame(TextEngine& engine, TextFrame* frame) {
  auto it = engine.stored.find(frame);
  if (it == engine.stored.end() || it->second.resolved) return;
  it->second.resolved = true;
  const StoredLinks links = it->second;
  frame->loadFlags |= LOAD_RESOLVED;
  ResolveLinks(engine, frame, links);
  // The number comes from the stream and may name a frame, so the kind is checked before the cast.
  EngineObjectHeader* text = LookUp(engine, links.text);
  frame->text =
      text && text->kind == TE_KIND_PARAGRAPH ? static_cast<TextParagraph*>(text) : nullptr;
  // Needed before the paragraphs are resolved below, which take it as their fallback.
  frame->defaultFormat =
      engine.host ? engine.host->ReadFormat(kFormatKind, links.defaultFormatKey) : 0;
  // The text belongs to the first frame of a chain; a frame with a stored predecessor leaves its
  // paragraphs to that one.
  if (frame->text && !links.previous)
    ResolveParagraphChain(engine, frame->text, frame->defaultFormat);
}

// After a read, every chain shows one text, which no other chain shows, from its head.
void CheckTexts(TextEngine& engine) {
  std::vector<TextParagraph*> shown;
  for (TextFrame* f = FirstFrame(engine); f; f = NextFrame(f)) {
    // Each chain is handled once, from its first frame.
    if (f->previous) continue;
    TextParagraph* text = nullptr;
    // Takes the first text found along the chain, as a later frame may hold it when the head has
    // none.
    for (TextFrame* g = f; g && !text; g = g->Next()) text = g->text;
    // A text is refused when it is no paragraph of this engine, when it starts in the middle of a
    // paragraph chain, or when an earlier frame chain shows it already.
    if (text && (!IsParagraph(engine, text) || text->previous ||
                 std::find(shown.begin(), shown.end(), text) != shown.end()))
      text = nullptr;
    if (text) shown.push_back(text);
    SetFrameText(f, text);
    NumberFrames(f);
    if (text) NumberParagraphs(text);
  }
  // Every paragraph of a shown text has its formats resolved, and runs to compose with.
  for (TextParagraph* text : shown) {
    const FormatHandle fallback = ChainHead(FindFrameOfText(engine, text))->defaultFormat;
    for (TextParagraph* p = text; p; p = p->Next()) {
      // Does nothing for paragraphs resolved before; it catches those the caller did not resolve.
      ResolveParagraph(engine, p, fallback);
      if (p->runs.size() < 2) InitRunArray(p->runs, fallback);
    }
  }
}

}  // namespace

// WriteRegion, which writes spare spans too, and StoredFrameSize both use this figure: 3 spans
// with a capacity of 64 are stored as 64.
int32_t StoredSpanCount(const SpanRegion& region) {
  return std::max<int32_t>(region.capacity, region.Count());
}

int32_t StoredParagraphSize(const TextParagraph& paragraph) {
  return static_cast<int32_t>(kParagraphSize) + StoredItemsSize(paragraph) +
         static_cast<int32_t>(kRunRecordSize) * paragraph.RunCount();
}

// Predicts the bytes TESaveFrame writes, so its conditions have to follow that function. A region
// with 64 stored spans adds 56 + 12 * 64 = 824 bytes.
int64_t StoredFrameSize(const TextFrame& frame) {
  int64_t size = kFrameSize;
  if (frame.ShapeKind() == MODE_REGION && frame.region)
    size += int64_t{kRegionHeaderSize} + int64_t{kSpanRecordSize} * StoredSpanCount(*frame.region);
  if (!frame.previous)
    for (const TextParagraph* p = frame.text; p; p = p->Next()) size += StoredParagraphSize(*p);
  // The end record is a bare header.
  return size + kHeaderSize;
}

// One procedure and its data serve reading and writing; they stay set until the next call replaces
// them.
void SetCurrentStream(TextEngine& engine, StreamProcedure procedure, uintptr_t data) {
  engine.streamProcedure = procedure;
  engine.streamData = data;
}

// Without a procedure the result is 0, which ReadBytes reports as a failed read.
uint16_t StreamRead(TextEngine& engine, uint8_t* buffer, uint16_t count) {
  return engine.streamProcedure
             ? engine.streamProcedure(engine.host, engine.streamData, buffer, count)
             : 0;
}

uint16_t StreamWrite(TextEngine& engine, const uint8_t* buffer, uint16_t count) {
  // One procedure type covers both directions, so its buffer parameter is not const.
  return engine.streamProcedure ? engine.streamProcedure(engine.host, engine.streamData,
                                                         const_cast<uint8_t*>(buffer), count)
                                : 0;
}

int16_t RegisterParagraphChain(TextEngine& engine, TextParagraph* first) {
  // Numbering starts at the head of the chain, whichever paragraph was passed in.
  for (TextParagraph* p = ChainHead(first); p; p = p->Next()) {
    if (engine.objectCounter >= kMaxObjectNumber) return TE_ERR_FAILED;
    // Incremented first, so numbers start at 1 and 0 stays free for null links.
    p->index = static_cast<uint16_t>(++engine.objectCounter);
  }
  return TE_OK;
}

// Starts the numbering afresh. Objects are then registered with TERegisterObject, and frames are
// saved after that, because links are written as the numbers given there.
int16_t TEBeginWrite(TextEngine& engine) {
  return GuardedCall([&]() -> int16_t {
    engine.objectCounter = 0;
    return TE_OK;
  });
}

int16_t TERegisterObject(TextEngine& engine, EngineObjectHeader* object) {
  return GuardedCall([&]() -> int16_t {
    auto number = [&](EngineObjectHeader* o) -> int16_t {
      if (engine.objectCounter >= kMaxObjectNumber) return TE_ERR_FAILED;
      o->index = static_cast<uint16_t>(++engine.objectCounter);
      return TE_OK;
    };
    if (IsParagraph(engine, object))
      return RegisterParagraphChain(engine, static_cast<TextParagraph*>(object));
    auto* frame = static_cast<TextFrame*>(object);
    // An object the engine does not know is ignored and reported as success.
    if (!object || !FindFrame(engine, frame)) return TE_OK;
    if (const int16_t status = number(frame)) return status;
    // Paragraphs are numbered with the first frame of a chain, the same frame that saves them.
    if (!frame->previous && frame->text) return RegisterParagraphChain(engine, frame->text);
    return TE_OK;
  });
}

int16_t TESaveFrame(TextEngine& engine, TextFrame* frame, StreamProcedure procedure,
                    uintptr_t data) {
  return GuardedCall([&]() -> int16_t {
    if (!FindFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    SetCurrentStream(engine, procedure, data);
    RecordWriter record(kFrameSize);
    WriteHeader(record, *frame, kFrameSize, 0);
    record.U16(frame->direction[0]);
    record.U16(frame->direction[1]);
    record.U32(frame->reserved0);
    record.I32(frame->width);
    record.I32(frame->height);
    record.Box4(frame->textBounds);
    const bool region = frame->ShapeKind() == MODE_REGION && frame->region;
    const int32_t shapeSize = region ? frame->region->Count() : 0;
    record.I32(shapeSize);
    record.U32(0);
    // A frame in region mode without a region is stored with mode 0; otherwise the reader would
    // expect a region record that was not written.
    record.U32(static_cast<uint32_t>(frame->modeCompanion) << 16 |
               (region || frame->ShapeKind() != MODE_REGION ? frame->mode : 0));
    record.Box4(frame->removedArea);
    record.Box4(frame->changeArea);
    record.U32(NumberOf(frame->text));
    record.U32(0);
    record.U32(FormatKey(engine, frame->defaultFormat));
    record.U32(0);
    record.I32(frame->sequence);
    record.U16(frame->reserved1);
    record.I32(frame->verticalAlignment);
    if (!Write(engine, record)) return TE_ERR_STREAM;
    if (region) {
      if (shapeSize > INT16_MAX) return TE_ERR_STREAM;
      if (const int16_t status = WriteRegion(engine, *frame->region)) return status;
    }
    // The text goes with the first frame of the chain; the others store its number alone.
    if (!frame->previous)
      if (const int16_t status = WriteParagraphChain(engine, frame->text)) return status;
    // The remaining fields stay zero. Its kind is not a paragraph, which ends the reading loop in
    // TELoadFrame.
    RecordWriter end(kHeaderSize);
    end.U32(kRecordMagic);
    end.U16(TE_KIND_END);
    end.U16(1);
    if (!Write(engine, end)) return TE_ERR_STREAM;
    return TE_OK;
  });
}

// Opens a read: frames are loaded next, objects resolved after that, and TEEndRead or
// TEAbandonRead closes it and drops the tables.
int16_t TEBeginRead(TextEngine& engine) {
  return GuardedCall([&]() -> int16_t {
    engine.indexTable.assign(kInitialIndexTable, nullptr);
    engine.stored.clear();
    engine.reading = true;
    return TE_OK;
  });
}

int16_t TELoadFrame(TextEngine& engine, uintptr_t hostData, TextFrame** frame,
                    StreamProcedure procedure, uintptr_t data) {
  return GuardedCall([&]() -> int16_t {
    if (frame) *frame = nullptr;
    engine.measuring.format = 0;
    SetCurrentStream(engine, procedure, data);
    RecordHeader header;
    bool valid = false;
    if (!ReadHeader(engine, header, valid)) return TE_ERR_STREAM;
    if (!valid || header.kind != TE_KIND_FRAME) return TE_ERR_MISSING;
    std::array<uint8_t, kFrameBodySize> body{};
    if (!ReadBytes(engine, body.data(), kFrameBodySize)) return TE_ERR_STREAM;
    auto* loaded = NewObject<TextFrame>(engine);
    (void)InitEngineObject(*loaded, TE_KIND_FRAME, kFrameSize);
    ApplyStoredFlags(*loaded, header);
    RecordReader reader(body.data());
    loaded->direction[0] = reader.U16();
    loaded->direction[1] = reader.U16();
    loaded->reserved0 = reader.U32();
    // Negative stored sizes become 0.
    loaded->width = std::max(0, reader.I32());
    loaded->height = std::max(0, reader.I32());
    loaded->textBounds = reader.Box4();
    (void)reader.I32();  // shape size: from the region itself
    (void)reader.U32();  // a stored address is never used
    const uint32_t modeWord = reader.U32();
    loaded->modeCompanion = static_cast<uint16_t>(modeWord >> 16);
    loaded->mode = static_cast<uint16_t>(modeWord & 0xFFFF);
    loaded->removedArea = reader.Box4();
    loaded->changeArea = reader.Box4();
    // Braced initialisers are evaluated left to right, so this read takes the text number at its
    // place in the record. The format key follows after one skipped field.
    StoredLinks links{header.number, header.next, header.previous, reader.U32(), 0, false};
    (void)reader.U32();  // lines are never stored
    links.defaultFormatKey = reader.U32();
    (void)reader.U32();  // the host data is the loader's
    loaded->sequence = reader.I32();
    loaded->reserved1 = reader.U16();
    loaded->verticalAlignment = reader.I32();
    loaded->hostData = hostData;
    engine.stored[loaded] = links;
    (void)EnterInIndex(engine, header.number, loaded);
    if (!ValidMode(loaded->mode)) loaded->mode = 0;
    if (loaded->ShapeKind() == MODE_REGION) {
      if (const int16_t status = ReadRegion(engine, *loaded)) {
        loaded->mode = 0;
        FreeFrame(engine, loaded);
        return status;
      }
    } else if (loaded->ShapeKind() == MODE_OUTLINE) {
      // An outline is never stored: the frame is read as a rectangle.
      loaded->mode = 0;
    }
    // Comes after the region has been read, so a frame whose region fails does not get into the
    // engine's list of frames.
    AddFrame(engine, loaded);
    loaded->stateFlags |= STATE_RECOMPOSE | STATE_RECOMPOSE_WHOLE;
    if (frame) *frame = loaded;
    // Whatever ends this loop, the end record or damage, the frame counts as loaded with the
    // paragraphs read so far. The end record is consumed, so the stream then stands behind it.
    for (;;) {
      RecordHeader next;
      bool nextValid = false;
      if (!ReadHeader(engine, next, nextValid) || !nextValid) break;
      if (next.kind != TE_KIND_PARAGRAPH || !LoadParagraph(engine, next)) break;
    }
    return TE_OK;
  });
}

int16_t TEResolveObject(TextEngine& engine, EngineObjectHeader* object) {
  return GuardedCall([&]() -> int16_t {
    if (IsParagraph(engine, object)) {
      auto* paragraph = static_cast<TextParagraph*>(object);
      // No frame is known here, so the engine's default format serves as the fallback.
      ResolveParagraphChain(engine, paragraph, engine.defaultFormat);
      return TE_OK;
    }
    auto* frame = static_cast<TextFrame*>(object);
    if (object && FindFrame(engine, frame)) ResolveFrame(engine, frame);
    return TE_OK;
  });
}

int16_t TEEndRead(TextEngine& engine, const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    engine.indexTable = {};
    engine.reading = false;
    // Runs while `engine.stored` still holds the keys and links. The index table is empty by now,
    // so a paragraph resolved this late gets its formats but no new links, and the chains being
    // walked do not change.
    CheckTexts(engine);
    engine.stored.clear();
    // The list is reset before recomposing, so that earlier updates are not handed out with this
    // read.
    ResetUpdateList(engine);
    if (engine.updatesEnabled) RecomposeMarked(engine);
    if (updates) *updates = UpdateList(engine);
    return TE_OK;
  });
}

int16_t TEAbandonRead(TextEngine& engine) {
  return GuardedCall([&]() -> int16_t {
    // Frames must let go of the paragraphs in the table before those are freed, or they would keep
    // dangling pointers.
    for (TextFrame* f = FirstFrame(engine); f; f = NextFrame(f))
      if (std::find(engine.indexTable.begin(), engine.indexTable.end(), f->text) !=
          engine.indexTable.end())
        f->text = nullptr;
    // A pass of its own: every frame of this read is out of its chain before the first one is
    // freed.
    for (EngineObjectHeader* object : engine.indexTable) {
      if (object && engine.objects.contains(object) && object->kind == TE_KIND_FRAME)
        UnlinkObject(object);
    }
    for (EngineObjectHeader* object : engine.indexTable) {
      // Tested again for each entry, since objects may have gone since they were entered in the
      // table.
      if (!object || !engine.objects.contains(object)) continue;
      if (object->kind == TE_KIND_FRAME) {
        FreeFrame(engine, static_cast<TextFrame*>(object));
      } else if (object->kind == TE_KIND_PARAGRAPH) {
        UnlinkObject(object);
        FreeObject(engine, object);
      }
    }
    engine.indexTable = {};
    engine.stored.clear();
    engine.reading = false;
    return TE_OK;
  });
}

}  // namespace crv
