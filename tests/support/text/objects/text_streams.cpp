/*
 * Writes drawing objects to files in memory and reads them back, so that tests can compare the
 * bytes. A whole file and its bare items are separate forms: WriteObjectItems strips the file down
 * to the contents of its first chunk, and ReadObjectItems wraps items in a file again before
 * reading. Both readers share one loop over object frames.
 */
#include "support/text/objects/text_streams.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/object_factory.h"
#include "model/riff/riff_stream.h"
#include "support/model/stream_fixtures.h"
#include "text/objects/body_records.h"
#include "text/objects/text_object.h"

namespace crv {

namespace {

// Succeeds when the tags run out and fails at the first tag that is not an object frame. Objects
// read before a failure stay in the list.
bool ReadObjects(MemoryStreamReader& reader, std::vector<RefPtr<CDrawingObject>>& objects) {
  if (!reader.opened() || !reader.EnterFirstChunk()) return false;
  CRiffStream& stream = reader.stream();
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return true;
    if (*tag != kTagObjectFrame) return false;
    RefPtr<CDrawingObject> object;
    if (!ReadDrawingObject(stream, object)) return false;
    // A read can succeed without yielding an object; such a frame is passed over.
    if (object) objects.push_back(object);
  }
}

}  // namespace

Bytes WriteObjectFile(const std::vector<RefPtr<CDrawingObject>>& objects, uint16_t version) {
  const auto write = [&](CRiffStream& stream) {
    for (const auto& object : objects) EXPECT_TRUE(object->Write(stream));
  };
  return WriteMemoryFile(kWriteRaw, {write}, version);
}

Bytes WriteObjectItems(const std::vector<RefPtr<CDrawingObject>>& objects, uint16_t version) {
  MemoryStreamReader reader(WriteObjectFile(objects, version));
  EXPECT_TRUE(reader.EnterFirstChunk());
  return reader.ReadAll();
}

bool ReadObjectItems(const Bytes& items, std::vector<RefPtr<CDrawingObject>>& objects) {
  MemoryStreamReader reader(ItemFile(items));
  return ReadObjects(reader, objects);
}

bool ReadObjectFile(const Bytes& file, std::vector<RefPtr<CDrawingObject>>& objects) {
  MemoryStreamReader reader(file);
  return ReadObjects(reader, objects);
}

// A round trip through objects: the result shows what reading keeps and what writing at the given
// version makes of it.
Bytes Rewritten(const Bytes& items, uint16_t version) {
  std::vector<RefPtr<CDrawingObject>> objects;
  EXPECT_TRUE(ReadObjectItems(items, objects));
  return WriteObjectItems(objects, version);
}

std::vector<std::pair<size_t, size_t>> EngineImages(const Bytes& items) {
  const auto word = [&](size_t at) {
    uint32_t value = 0;
    // The scan visits each byte offset, so the word may be unaligned and is copied rather than
    // read through a pointer.
    std::memcpy(&value, items.data() + at, 4);
    return value;
  };
  std::vector<std::pair<size_t, size_t>> images;
  for (size_t at = 0; at + 12 <= items.size(); ++at) {
    if (word(at) != kItemEngineImage) continue;
    // An item is a tag, a length and then data: at offset 20 with length 100, the data runs from
    // 28 to 128.
    const size_t end = at + 8 + word(at + 4);
    // Requiring the end tag straight after the data weeds out bytes that merely look like an image
    // tag.
    if (end + 4 <= items.size() && word(end) == kTagTextBodyEnd) images.emplace_back(at + 8, end);
  }
  return images;
}

ScopedTextClasses::ScopedTextClasses() { RegisterTextObjectClasses(); }

ScopedTextClasses::~ScopedTextClasses() { UnregisterTextObjectClasses(); }

}  // namespace crv
