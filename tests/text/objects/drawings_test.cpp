// The text drawings of an independent writer: every text object reads, and writes back the bytes
// it was read from.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "model/object_factory.h"
#include "model/riff/riff_stream.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"
#include "support/text/objects/text_streams.h"
#include "text/objects/body_records.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

struct ReadFrame {
  size_t begin = 0;
  size_t end = 0;
  RefPtr<CDrawingObject> object;
};

// Every object frame of the chunk's groups, read, with where its bytes lie in the chunk.
void ReadFrames(CRiffStream& stream, std::vector<ReadFrame>& frames) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return;
    if (*tag == kTagObjectFrame) {
      ReadFrame frame{.begin = stream.chunkBytesTaken() - 4};
      ASSERT_TRUE(ReadDrawingObject(stream, frame.object));
      frame.end = stream.chunkBytesTaken();
      frames.push_back(std::move(frame));
    } else if (IsOpeningTag(*tag)) {
      // Into the group: its items belong to the same chunk.
      if (CarriesValue(*tag)) {
        ASSERT_TRUE(stream.ReadUInt32());
      }
    } else if (!IsGroupTag(*tag)) {
      stream.SkipItem(*tag);
    }
  }
}

// Calls `visit` in every chunk of every LIST of the file.
void ForEachChunk(CRiffStream& stream, const std::function<void()>& visit) {
  for (;;) {
    bool isList = true;
    uint32_t id = mmioFOURCC('d', 'i', 'd', 's');
    if (!stream.AscendTo(0, false) || stream.NextChunk(isList, id) != ChunkResult::Entered) return;
    while (isList) {
      isList = false;
      if (stream.NextChunk(isList, id) != ChunkResult::Entered) break;
      visit();
      isList = stream.AscendTo(1, false);
    }
  }
}

// The object frames of a drawing, each with the bytes it was read from.
std::vector<std::pair<RefPtr<CDrawingObject>, Bytes>> StoredFrames(const Bytes& file) {
  std::vector<std::vector<ReadFrame>> read;
  MemoryStreamReader parsed(file);
  EXPECT_TRUE(parsed.opened());
  ForEachChunk(parsed.stream(), [&] { ReadFrames(parsed.stream(), read.emplace_back()); });
  std::vector<std::pair<RefPtr<CDrawingObject>, Bytes>> frames;
  MemoryStreamReader raw(file);
  size_t chunk = 0;
  ForEachChunk(raw.stream(), [&] {
    const Bytes bytes = raw.ReadAll();
    if (chunk >= read.size()) return;
    for (const ReadFrame& frame : read[chunk])
      if (frame.end <= bytes.size())
        frames.emplace_back(frame.object, Bytes(bytes.begin() + static_cast<ptrdiff_t>(frame.begin),
                                                bytes.begin() + static_cast<ptrdiff_t>(frame.end)));
    ++chunk;
  });
  return frames;
}

// The bytes outside the engine image are equal, and so are the images' sizes.
void ExpectEqualBesideImage(const Bytes& written, const Bytes& stored) {
  ASSERT_EQ(written.size(), stored.size());
  const auto images = EngineImages(stored);
  ASSERT_EQ(EngineImages(written), images);
  size_t from = 0;
  for (const auto& [begin, end] : images) {
    EXPECT_TRUE(std::equal(stored.begin() + static_cast<ptrdiff_t>(from),
                           stored.begin() + static_cast<ptrdiff_t>(begin),
                           written.begin() + static_cast<ptrdiff_t>(from)));
    from = end;
  }
  EXPECT_TRUE(std::equal(stored.begin() + static_cast<ptrdiff_t>(from), stored.end(),
                         written.begin() + static_cast<ptrdiff_t>(from)));
}

TEST(TextDrawings, TextObjectsReadAndWriteBackTheirBytes) {
  const ScopedRegistry registry;
  const ScopedTextClasses classes;
  for (const char* name :
       {"text-plain-lines.kq8", "text-wrapped-paragraphs.kq8", "text-turned-and-on-paths.kq8"}) {
    size_t texts = 0;
    for (auto& [object, frame] : StoredFrames(ReadWholeFile(DrawingPath(name)))) {
      if (object->kind() != ObjectKind::Text) continue;
      std::vector<RefPtr<CDrawingObject>> objects;
      objects.push_back(std::move(object));
      ++texts;
      const auto* text = dynamic_cast<const CTextObject*>(objects[0].get());
      ASSERT_NE(text, nullptr) << name;
      EXPECT_NE(text->GetBody(), nullptr) << name;
      // The writer stored its engine images uncomposed; loading composes them, so the image
      // comes back with line ends and text bounds filled in, and from then on unchanged.
      const Bytes written = WriteObjectItems(objects);
      SCOPED_TRACE(std::string(name) + " text " + std::to_string(texts));
      ExpectEqualBesideImage(written, frame);
      EXPECT_EQ(Rewritten(written), written);
    }
    EXPECT_GT(texts, 0u) << name;
  }
}

TEST(TextDrawings, DamagedTextRecordsLoadOrFailCleanly) {
  const ScopedRegistry registry;
  const ScopedTextClasses classes;
  for (const char* name : {"text-wrapped-paragraphs.kq8", "text-turned-and-on-paths.kq8"}) {
    for (auto& [object, frame] : StoredFrames(ReadWholeFile(DrawingPath(name)))) {
      if (object->kind() != ObjectKind::Text) continue;
      // Cut at every eleventh length, and flip a byte at every seventh offset.
      for (size_t length = 0; length < frame.size(); length += 11) {
        std::vector<RefPtr<CDrawingObject>> read;
        (void)ReadObjectItems(Bytes(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(length)),
                              read);
      }
      for (size_t at = 0; at < frame.size(); at += 7) {
        Bytes mutated = frame;
        mutated[at] ^= 0x5A;
        std::vector<RefPtr<CDrawingObject>> read;
        if (!ReadObjectItems(mutated, read)) continue;
        for (auto& each : read) (void)WriteObjectItems({each});
      }
    }
  }
}

}  // namespace
}  // namespace crv
