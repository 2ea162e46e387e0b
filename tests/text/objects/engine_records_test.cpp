// Engine text through the drawing stream: what is written reads back into the same text and
// writes the same bytes again.
#include <gtest/gtest.h>

#include <cstring>

#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/line_primitive.h"
#include "model/primitives/path_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"
#include "support/text/objects/text_streams.h"
#include "text/objects/body_records.h"
#include "text/objects/frame_chain.h"
#include "text/objects/frame_reference.h"
#include "text/objects/text_block.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

// Sets only the height and the face. The copy needs room in the face array for sixteen characters:
// the fifteen of the name and its closing zero.
FontRecord Font() {
  FontRecord font;
  font.height = 800;
  std::strcpy(font.face.data(), "Liberation Sans");
  return font;
}

// With a null shape the body is point text, and with a shape its text is set inside that shape.
// The font, fill and paragraph are locals here, so the addresses handed over are good during
// construction and not after it.
RefPtr<CTextBody> EngineBody(const char* text, RefPtr<CPathPrimitive> shape) {
  const FontRecord font = Font();
  const ParagraphFormat paragraph;
  const AttributeRecord fill{.code = 194, .data = {0, 0, 0, 0, 255, 0}};
  return MakeRef<CTextBody>(text, &font, &fill, nullptr, nullptr, &paragraph, nullptr, shape);
}

RefPtr<CTextBody> PathBody(const char* text) {
  auto body = EngineBody(text, nullptr);
  const auto path = MakeRef<CLinePrimitive>(LongPoint{0, 5000}, LongPoint{30000, 5000});
  EXPECT_TRUE(body->SetFrameGeometry(path, 0, 1, 0, kDefaultObjectTransform, 0, 0));
  return body;
}

// Three frames, one above the other, through which `text` flows.
std::vector<RefPtr<CTextBody>> LinkedFrames(const char* text) {
  // Frame i spans 3000 * i to 3000 * i + 1700 vertically, so the three cover 0 to 1700, 3000 to
  // 4700 and 6000 to 7700, with gaps of 1300. Only the first is given text; the others start empty
  // and can show only what flows into them.
  std::vector<RefPtr<CTextBody>> bodies;
  for (int i = 0; i < 3; ++i)
    bodies.push_back(
        EngineBody(i == 0 ? text : "",
                   MakeRef<CRectPrimitive>(LongRect{0, i * 3000, 6000, i * 3000 + 1700}, 0)));
  // Both links are made from the first body, so the second call adds to a chain that already has
  // two members. The order of the calls is the order of the frames.
  EXPECT_TRUE(bodies[0]->LinkTo(*bodies[1]));
  EXPECT_TRUE(bodies[0]->LinkTo(*bodies[2]));
  return bodies;
}

// Takes the vector by value and moves each body into its object. A caller that moves its vector in
// gives up its own references, while one that passes a braced list keeps the handle it copied
// from.
std::vector<RefPtr<CDrawingObject>> Objects(std::vector<RefPtr<CTextBody>> bodies) {
  std::vector<RefPtr<CDrawingObject>> objects;
  for (auto& body : bodies) objects.push_back(MakeRef<CTextObject>(std::move(body)));
  return objects;
}

// Null stands both for an object that is not text and for a text object without a body. The
// pointer is borrowed, so the object has to stay alive while it is used.
CTextBody* BodyOf(const RefPtr<CDrawingObject>& object) {
  auto* text = dynamic_cast<CTextObject*>(object.get());
  return text ? text->GetBody() : nullptr;
}

std::string TextOf(const RefPtr<CDrawingObject>& object) {
  CTextBody* body = BodyOf(object);
  return body ? body->GetTextString() : "(no body)";
}

// Each test gets a fixture of its own. The registry is built before the text classes and destroyed
// after them, and both outlast the objects local to a test body.
class EngineRecords : public testing::Test {
 protected:
  ScopedRegistry registry_;
  ScopedTextClasses classes_;
};

TEST_F(EngineRecords, EachKindOfTextWritesReadsAndWritesTheSameBytes) {
  // Each row holds a function and not a finished body, so the body is built inside the loop, under
  // the trace that names its case.
  const struct {
    const char* name;
    std::function<RefPtr<CTextBody>()> make;
  } cases[] = {
      {"point", [] { return EngineBody("Point\x12text", nullptr); }},
      {"framed",
       [] {
         return EngineBody("Framed text that wraps in its frame",
                           MakeRef<CRectPrimitive>(LongRect{0, 0, 12000, 9000}, 0));
       }},
      {"ellipse",
       [] {
         return EngineBody("Text in an ellipse",
                           MakeRef<CEllipsePrimitive>(LongRect{0, 0, 20000, 12000}));
       }},
      {"path", [] { return PathBody("Along a line"); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const RefPtr<CTextBody> made = make();
    const std::string text = made->GetTextString();
    const Bytes items = WriteObjectItems(Objects({made}));
    std::vector<RefPtr<CDrawingObject>> read;
    ASSERT_TRUE(ReadObjectItems(items, read));
    ASSERT_EQ(read.size(), 1u);
    ASSERT_NE(BodyOf(read[0]), nullptr);
    // Text that came back as plain would still pass the comparison of strings below, so the kind
    // is checked on its own.
    EXPECT_FALSE(BodyOf(read[0])->isPlain());
    EXPECT_EQ(TextOf(read[0]), text);
    EXPECT_EQ(BodyOf(read[0])->settings().HasPath(), std::string(name) == "path");
    // The writing made after one read is compared with the writing made after a second read. The
    // bytes of the first writing are not part of this comparison.
    const Bytes again = WriteObjectItems(read);
    EXPECT_EQ(Rewritten(again), again);
  }
}

TEST_F(EngineRecords, ThreeLinkedFramesShareOneImage) {
  std::vector<RefPtr<CTextBody>> bodies = LinkedFrames("one two three four five six seven");
  ASSERT_EQ(bodies[0]->GetChainLength(), 3u);
  // The text has to be taken now: the next statement moves the bodies out of the vector.
  const std::string text = bodies[0]->GetTextString();
  const Bytes items = WriteObjectItems(Objects(std::move(bodies)));

  // One engine image for the three, and the chain's length beside it.
  EXPECT_EQ(EngineImages(items).size(), 1u);
  // Three little-endian 32-bit words: 135, 4 and 3. The last is the number of frames in the chain.
  const Bytes length{135, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_NE(std::search(items.begin(), items.end(), length.begin(), length.end()), items.end());

  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 3u);
  const TextChain* chain = BodyOf(read[0])->GetChain();
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->bodies().size(), 3u);
  // The chain must list the bodies in the order of the objects in the stream, all three must share
  // one holder, and each must have an engine frame of its own.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(chain->bodies()[i], BodyOf(read[i])) << i;
    EXPECT_EQ(BodyOf(read[i])->holder(), BodyOf(read[0])->holder()) << i;
    EXPECT_NE(BodyOf(read[i])->engineFrame(), nullptr) << i;
  }
  EXPECT_EQ(TextOf(read[0]), text);
  // Stricter than the test of single texts: the bytes written after reading must equal the very
  // first writing.
  const Bytes again = WriteObjectItems(read);
  EXPECT_EQ(again, items);
}

// After each removal, every object still left is written alone, so a chain has to stay usable when
// its first, middle or last member goes. With the order 1, 0, 2, objects 0 and 2 are written
// first, then 2, then nothing. Nothing is asserted about the bytes; the test is that the calls
// complete.
TEST_F(EngineRecords, LinkedObjectsGoInAnyOrder) {
  const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {0, 2, 1}};
  for (const auto& order : orders) {
    // Removing objects uses up the chain, so each order starts from newly built and newly read
    // objects.
    std::vector<RefPtr<CTextBody>> bodies = LinkedFrames("alpha beta gamma delta epsilon");
    ASSERT_EQ(bodies[0]->GetChainLength(), 3u);
    std::vector<RefPtr<CDrawingObject>> read;
    ASSERT_TRUE(ReadObjectItems(WriteObjectItems(Objects(std::move(bodies))), read));
    for (const int i : order) {
      read[static_cast<size_t>(i)].reset();
      for (const auto& left : read)
        if (left) (void)WriteObjectItems({left});
    }
  }
}

TEST_F(EngineRecords, ASharedEngineBodyIsReadOnce) {
  std::vector<RefPtr<CDrawingObject>> objects =
      Objects({EngineBody("shared", MakeRef<CRectPrimitive>(LongRect{0, 0, 9000, 3000}, 0))});
  // The second object wraps the body of the first, so the stream is written from two objects and
  // one body.
  objects.push_back(MakeRef<CTextObject>(RefPtr<CTextBody>(BodyOf(objects[0]))));
  const Bytes items = WriteObjectItems(objects);
  // The originals go before the read, so the sharing checked below can come only from the stream.
  objects.clear();
  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(items, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(BodyOf(read[0]), BodyOf(read[1]));
  EXPECT_EQ(TextOf(read[1]), "shared");
  EXPECT_EQ(WriteObjectItems(read), items);
}

TEST_F(EngineRecords, AVersion0100StreamHasNoNewItemsAndAPolygonFrame) {
  auto objects =
      Objects({EngineBody("old", MakeRef<CRectPrimitive>(LongRect{0, 0, 9000, 3000}, 0))});
  const Bytes items = WriteObjectItems(objects, 0x0100);
  // A tag among the items, not among the bytes of the engine image, whose values (paragraph
  // serials start from the clock) may hold the same bytes.
  const auto images = EngineImages(items);
  // Looks for the four bytes of the tag at every offset, aligned or not. A hit that starts inside
  // an image, from its first offset up to but not including its second, is passed over and the
  // search resumes one byte later.
  const auto has = [&](uint32_t tag) {
    Bytes word(4);
    std::memcpy(word.data(), &tag, 4);
    for (auto at = items.begin();
         (at = std::search(at, items.end(), word.begin(), word.end())) != items.end(); ++at) {
      const auto offset = static_cast<size_t>(at - items.begin());
      if (std::none_of(images.begin(), images.end(), [&](const auto& image) {
            return offset >= image.first && offset < image.second;
          }))
        return true;
    }
    return false;
  };
  // This tag must be found, which also shows that the search works; without it the two absences
  // below would prove little.
  EXPECT_TRUE(has(kItemPathStart));
  EXPECT_FALSE(has(kItemSavedTransform));
  EXPECT_FALSE(has(kItemEffectiveShift));
  // The frame's rectangle went as a poly primitive.
  EXPECT_TRUE(has(kTagGroup | kCodePoly));
  EXPECT_FALSE(has(kTagGroup | kCodeRect));
}

TEST_F(EngineRecords, AVersion0100FileReadsIntoTheOldForm) {
  std::vector<RefPtr<CDrawingObject>> objects =
      Objects({EngineBody("framed", MakeRef<CRectPrimitive>(LongRect{0, 0, 9000, 3000}, 0)),
               PathBody("on a path")});
  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectFile(WriteObjectFile(objects, 0x0100), read));
  ASSERT_EQ(read.size(), 2u);
  // A reference into the body that the read object holds, so the vector must stay unchanged while
  // it is used.
  const CTextSettings& framed = BodyOf(read[0])->settings();
  EXPECT_EQ(framed.versionCode, kTextVersion0100);
  ASSERT_TRUE(framed.frameShape);
  EXPECT_EQ(framed.frameShape->type(), PRIM_POLY);
  EXPECT_EQ(TextOf(read[0]), "framed");
  const CTextSettings& path = BodyOf(read[1])->settings();
  EXPECT_TRUE(path.HasPath());
  // The orientation taken on the path replaces the version the file gave.
  EXPECT_NE(path.versionCode, kTextVersionCurrent);
  EXPECT_EQ(TextOf(read[1]), "on a path");
}

TEST_F(EngineRecords, ACopiedChainIsLinkedInTheSameOrder) {
  std::vector<RefPtr<CTextBody>> bodies = LinkedFrames("copied along the chain of frames");
  std::vector<RefPtr<CTextObject>> objects;
  std::vector<CTextObject*> targets;
  // The targets start without bodies and are passed as plain pointers. The objects vector keeps
  // them alive, and target i is expected to receive the copy of frame i.
  for (int i = 0; i < 3; ++i) {
    objects.push_back(MakeRef<CTextObject>());
    targets.push_back(objects.back().get());
  }
  const RefPtr<TextChain> copy = CTextBody::CloneFrameChain(targets, *bodies[0]->GetChain());
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->bodies().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copy->bodies()[i], objects[i]->GetBody()) << i;
    // Each copied body must name its new object as owner and must be a different body from the one
    // it was copied from.
    EXPECT_EQ(objects[i]->GetBody()->owner(), objects[i].get()) << i;
    EXPECT_NE(objects[i]->GetBody(), bodies[i].get()) << i;
  }
  EXPECT_NE(copy.get(), bodies[0]->GetChain());
}

TEST_F(EngineRecords, DamagedRecordsLoadOrFailCleanly) {
  const Bytes items = WriteObjectItems(Objects({EngineBody(
      "Damaged text in a frame", MakeRef<CRectPrimitive>(LongRect{0, 0, 9000, 6000}, 0))}));
  // Every truncation, and a byte flipped at every offset.
  for (size_t length = 0; length < items.size(); ++length) {
    std::vector<RefPtr<CDrawingObject>> read;
    (void)ReadObjectItems(Bytes(items.begin(), items.begin() + static_cast<ptrdiff_t>(length)),
                          read);
  }
  for (size_t at = 0; at < items.size(); ++at) {
    Bytes mutated = items;
    // Exclusive or with 0xA5 inverts four bits, so the byte changes whatever it held: 0x00 becomes
    // 0xA5 and 0xFF becomes 0x5A.
    mutated[at] ^= 0xA5;
    std::vector<RefPtr<CDrawingObject>> read;
    // Damage that still loads must leave objects that can be written. Objects without a text body
    // are skipped.
    if (ReadObjectItems(mutated, read))
      for (const auto& object : read)
        if (BodyOf(object)) (void)WriteObjectItems({object});
  }
}

// Bytes changed and cut out of `items` at random; what reads writes again, and the objects go in
// a random order.
void Damage(const Bytes& items, int rounds) {
  // A fixed seed gives the same damage on every run, so a failure can be repeated.
  uint32_t seed = 4242;
  const auto next = [&] {
    // Unsigned arithmetic wraps, which this generator relies on. Its lowest bits repeat after very
    // few steps, the last one simply alternating, so the lower eight are dropped before the
    // remainders below are taken.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < rounds; ++round) {
    Bytes mutated = items;
    const int count = 1 + static_cast<int>(next() % 4);
    // One to four changes a round. The test for empty is needed because cuts may use up all the
    // bytes, and the remainder by the size would then divide by zero.
    for (int k = 0; k < count && !mutated.empty(); ++k) {
      const size_t at = next() % mutated.size();
      // At most 63 bytes, and never past the end: with ten bytes left, a draw of 40 cuts ten. The
      // draw is made even when the byte is then only overwritten.
      const size_t cut = std::min<size_t>(mutated.size() - at, next() % 64);
      if (next() % 2)
        mutated.erase(mutated.begin() + static_cast<ptrdiff_t>(at),
                      mutated.begin() + static_cast<ptrdiff_t>(at + cut));
      else
        mutated[at] = static_cast<uint8_t>(next());
    }
    std::vector<RefPtr<CDrawingObject>> read;
    if (!ReadObjectItems(mutated, read)) continue;
    for (auto& each : read) (void)WriteObjectItems({each});
    while (!read.empty()) {
      // The loop condition keeps the size above zero for the remainder. Writing the rest after
      // each removal exercises objects whose chain partner or shared body's other holder has just
      // gone.
      read.erase(read.begin() + static_cast<ptrdiff_t>(next() % read.size()));
      for (auto& each : read) (void)WriteObjectItems({each});
    }
  }
}

TEST_F(EngineRecords, DamagedChainsLoadOrFailCleanly) {
  Damage(WriteObjectItems(Objects(LinkedFrames("alpha\rbeta\rgamma\rdelta\repsilon\rzeta"))), 1500);
}

// Among them point text whose damaged font makes it grow far: it stops in a few steps.
TEST_F(EngineRecords, DamagedPointPathAndSharedTextsLoadOrFailCleanly) {
  std::vector<RefPtr<CDrawingObject>> objects =
      Objects({PathBody("path text"), EngineBody("point\rtext", nullptr)});
  // Index 1 is the point text, so the stream holds three objects over two bodies: one on a path
  // and one shared.
  objects.push_back(MakeRef<CTextObject>(RefPtr<CTextBody>(BodyOf(objects[1]))));
  const Bytes items = WriteObjectItems(objects);
  objects.clear();
  Damage(items, 1500);
}

}  // namespace
}  // namespace crv
