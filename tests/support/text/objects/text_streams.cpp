#include "support/text/objects/text_streams.h"

#include <gtest/gtest.h>

#include "model/object_factory.h"
#include "model/riff/riff_stream.h"
#include "support/model/stream_fixtures.h"
#include "text/objects/text_object.h"

namespace crv {

Bytes WriteObjectItems(const std::vector<RefPtr<CDrawingObject>>& objects, uint16_t version) {
  MemoryStreamReader reader(WriteMemoryFile(kWriteRaw, {[&](CRiffStream& stream) {
                                              for (const auto& object : objects)
                                                EXPECT_TRUE(object->Write(stream));
                                            }},
                                            version));
  EXPECT_TRUE(reader.EnterFirstChunk());
  return reader.ReadAll();
}

bool ReadObjectItems(const Bytes& items, std::vector<RefPtr<CDrawingObject>>& objects) {
  MemoryStreamReader reader(ItemFile(items));
  if (!reader.opened() || !reader.EnterFirstChunk()) return false;
  CRiffStream& stream = reader.stream();
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return true;
    if (*tag != kTagObjectFrame) return false;
    RefPtr<CDrawingObject> object;
    if (!ReadDrawingObject(stream, object)) return false;
    objects.push_back(object);
  }
}

Bytes Rewritten(const Bytes& items, uint16_t version) {
  std::vector<RefPtr<CDrawingObject>> objects;
  EXPECT_TRUE(ReadObjectItems(items, objects));
  return WriteObjectItems(objects, version);
}

ScopedTextClasses::ScopedTextClasses() { RegisterTextObjectClasses(); }

ScopedTextClasses::~ScopedTextClasses() { UnregisterTextObjectClasses(); }

}  // namespace crv
