/*
 * Saves frames and their text to byte streams, loads them into a second engine, and checks record
 * layout, round trips and the handling of damaged bytes. Writing goes in the order begin, register
 * all frames, save; reading in the order begin, load all, resolve, end. Frames name each other and
 * their text by object number, which is why registering and resolving are passes of their own.
 * Tests that patch bytes find them by adding up record sizes: 132 for a frame, 74 for a paragraph,
 * 4 for a character, 8 for a run, and 30 to close the stream.
 */
#include <random>

#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

class StreamTest : public EngineTest {
 protected:
  // Puts all frames one after the other into a single stream, whereas SaveEach gives each frame
  // its own, which is the form Load takes. The tests here call it with one frame.
  std::vector<uint8_t> Save(std::span<TextFrame* const> frames) {
    TestStream stream;
    EXPECT_EQ(TEBeginWrite(engine), TE_OK);
    for (TextFrame* frame : frames) EXPECT_EQ(TERegisterObject(engine, frame), TE_OK);
    for (TextFrame* frame : frames)
      EXPECT_EQ(TESaveFrame(engine, frame, WriteTestStream, reinterpret_cast<uintptr_t>(&stream)),
                TE_OK);
    return stream.bytes;
  }

  // Loads one stream per frame, as the host keeps them; the first failure is the result.
  int16_t Load(TextEngine& into, std::span<const std::vector<uint8_t>> streams,
               std::vector<TextFrame*>& frames) {
    // A failure to begin returns at once and leaves `frames` as it was. Otherwise loaded frames
    // are added behind those already in it, so a caller may pass the same vector twice.
    if (const int16_t status = TEBeginRead(into)) return status;
    int16_t result = TE_OK;
    for (const auto& bytes : streams) {
      TestStream stream{bytes};
      TextFrame* frame = nullptr;
      const int16_t status = TELoadFrame(into, frames.size() + 1, &frame, ReadTestStream,
                                         reinterpret_cast<uintptr_t>(&stream));
      // A failed stream does not stop the loop: the later ones are still read, and a frame handed
      // out despite an error is kept and resolved like the others.
      if (status != TE_OK && result == TE_OK) result = status;
      if (frame) frames.push_back(frame);
    }
    // Waits until every stream is read, since a frame may name one that is loaded after it. The
    // results of resolving and ending are dropped, so the value returned speaks for loading alone.
    for (TextFrame* frame : frames) (void)TEResolveObject(into, frame);
    const FrameUpdate* updates = nullptr;
    (void)TEEndRead(into, &updates);
    return result;
  }

  std::vector<std::vector<uint8_t>> SaveEach(std::span<TextFrame* const> frames) {
    std::vector<std::vector<uint8_t>> streams;
    // One write session spans all the streams, so an object number means the same object in each
    // of them.
    EXPECT_EQ(TEBeginWrite(engine), TE_OK);
    for (TextFrame* frame : frames) EXPECT_EQ(TERegisterObject(engine, frame), TE_OK);
    for (TextFrame* frame : frames) {
      TestStream stream;
      EXPECT_EQ(TESaveFrame(engine, frame, WriteTestStream, reinterpret_cast<uintptr_t>(&stream)),
                TE_OK);
      streams.push_back(stream.bytes);
    }
    return streams;
  }

  // Three linked frames, the last with a region, showing three paragraphs.
  std::vector<TextFrame*> BuildChain() {
    std::vector<TextFrame*> frames{NewFrame(6000, 2500, 1), NewFrame(6000, 2500, 2),
                                   NewFrame(6000, 4000, 3)};
    const FrameUpdate* updates = nullptr;
    // The region is the frame's full rectangle, so it cuts nothing away but gives the third stream
    // a region to store. Rows of 500 in a height of 4000 make 8 rows.
    auto region = CreateSpanRegion(500);
    EXPECT_EQ(MakeRectSpanRegion(region.get(), {0, 0, 6000, 4000}), TE_OK);
    EXPECT_EQ(TESetFrameRegion(engine, frames[2], region.get(), &updates), TE_OK);
    EXPECT_EQ(TELinkFrames(engine, frames[0], frames[1], &updates), TE_OK);
    EXPECT_EQ(TELinkFrames(engine, frames[1], frames[2], &updates), TE_OK);
    const FormatHandle other = host.AddFormat();
    TextSource source = SourceOf("one two three\nfour five six seven\neight nine ten", format);
    // Bytes 5 to 8 of the source, "wo t", get the other format, so the runs change in the middle
    // of words.
    source.runs.push_back({5, other});
    source.runs.push_back({9, format});
    EXPECT_EQ(TEAppendText(engine, frames[0], source, &updates), TE_OK);
    // An offset item keeps its value in the stream.
    frames[0]->text->items.insert(frames[0]->text->items.begin(),
                                  TextItem{CODE_OFFSET, 0, 0, 0x12345});
    // The item was put into the vector directly, past the engine's editing calls, so the paragraph
    // has to be marked by hand for the recomposition to measure it again.
    frames[0]->text->stateFlags |= STATE_CHANGED | STATE_MEASURE;
    EXPECT_EQ(TERecomposeFrame(engine, frames[0], &updates), TE_OK);
    return frames;
  }
};

TEST_F(StreamTest, RecordsHaveTheirFixedSizes) {
  TextFrame* empty = NewFrame(1000, 1000);
  EXPECT_EQ(Save(std::array{empty}).size(), 132u + 30u);
  TextFrame* withParagraph = NewFrame(1000, 1000);
  const TextPosition* position = nullptr;
  ASSERT_EQ(TEPlaceCaretAtStart(engine, withParagraph, format, &position), TE_OK);
  // Placing the caret gave the frame a paragraph without characters: 74 bytes for it and 8 for its
  // one run. The item that ends every item list takes no space in the stream.
  EXPECT_EQ(Save(std::array{withParagraph}).size(), 132u + 74u + 8u + 30u);
}

TEST_F(StreamTest, StoredSizesAreTheBytesASaveWrites) {
  const auto frames = BuildChain();
  const auto saved = SaveEach(frames);
  ASSERT_EQ(saved.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_EQ(StoredFrameSize(*frames[i]), static_cast<int64_t>(saved[i].size())) << i;
  int32_t paragraphs = 0;
  // The whole text is stored with the first frame, even the paragraphs shown in the later ones, so
  // its stream is 132 plus all paragraphs plus 30.
  for (const TextParagraph* p = frames[0]->text; p; p = p->Next())
    paragraphs += StoredParagraphSize(*p);
  EXPECT_EQ(static_cast<size_t>(132 + paragraphs + 30), saved[0].size());
}

TEST_F(StreamTest, FieldsAreBigEndian) {
  // Four different bytes in the width make any other byte order visible.
  TextFrame* frame = NewFrame(0x01020304, 1000);
  Append(frame, "a");
  frame->text->items.insert(frame->text->items.begin(), TextItem{CODE_OFFSET, 0x40, 0, 0x12345});
  const auto bytes = Save(std::array{frame});
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<uint8_t>{0xEE, 0xDA, 0xDA, 0xEE, 0x00, 0x03, 0x00, 0x01}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 38, bytes.begin() + 42),
            (std::vector<uint8_t>{1, 2, 3, 4}));
  // The first item follows the frame's and the paragraph's records, at 206. An offset item takes 8
  // bytes, twice a character's 4; the last four hold its value, 0x00012345.
  const size_t item = 132 + 74;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + item, bytes.begin() + item + 8),
            (std::vector<uint8_t>{0x00, 0x18, 0x00, 0x40, 0x00, 0x01, 0x23, 0x45}));
}

TEST_F(StreamTest, SaveLoadSaveIsByteIdentical) {
  const auto frames = BuildChain();
  const auto first = SaveEach(frames);
  ASSERT_EQ(first.size(), 3u);
  // The region stores its capacity's spans: 64 of them for 8 rows.
  EXPECT_EQ(first[2].size(), 132u + 56u + 64u * 12u + 30u);
  TextEngine loaded;
  // Both engines share one host, so the format keys in the streams are known to the loading one.
  ASSERT_EQ(TEInitialize(loaded, &host), TE_OK);
  std::vector<TextFrame*> again;
  ASSERT_EQ(Load(loaded, first, again), TE_OK);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0]->next, again[1]);
  EXPECT_EQ(again[2]->previous, again[1]);
  EXPECT_EQ(TextOf(again[0]->text), TextOf(frames[0]->text));
  // The frames must share one text object, not hold equal copies.
  EXPECT_EQ(again[1]->text, again[0]->text);
  EXPECT_EQ(LinesOf(again[2]), LinesOf(frames[2]));
  // Save and SaveEach write through the fixture's engine, so the loaded one is saved by hand here.
  // Registering in the same order as the first time is what lets the object numbers, and with them
  // the bytes, come out equal.
  std::vector<std::vector<uint8_t>> second;
  ASSERT_EQ(TEBeginWrite(loaded), TE_OK);
  for (TextFrame* frame : again) ASSERT_EQ(TERegisterObject(loaded, frame), TE_OK);
  for (TextFrame* frame : again) {
    TestStream stream;
    ASSERT_EQ(TESaveFrame(loaded, frame, WriteTestStream, reinterpret_cast<uintptr_t>(&stream)),
              TE_OK);
    second.push_back(stream.bytes);
  }
  EXPECT_EQ(second, first);
}

TEST_F(StreamTest, DamagedHeadersAreRefused) {
  TextFrame* frame = NewFrame(1000, 1000);
  auto bytes = Save(std::array{frame});
  TextEngine loaded;
  ASSERT_EQ(TEInitialize(loaded, &host), TE_OK);
  std::vector<TextFrame*> frames;
  // Changes the first byte of the leading mark from 0xEE. The stream must then yield no frame, and
  // none may stay behind in the engine.
  bytes[0] = 0xEF;
  EXPECT_EQ(Load(loaded, std::array{bytes}, frames), TE_ERR_MISSING);
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(FirstFrame(loaded), nullptr);
  // These 20 bytes are fewer than the frame's 132 and still start with the wrong 0xEF, yet the
  // short read is what gets reported.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 20);
  EXPECT_EQ(Load(loaded, std::array{cut}, frames), TE_ERR_STREAM);
}

TEST_F(StreamTest, UnknownFormatKeysCutTheRuns) {
  TextFrame* frame = NewFrame(60000, 10000);
  const FormatHandle b = host.AddFormat(), c = host.AddFormat();
  TextSource source = SourceOf("aabbcc", format);
  source.runs = {{0, format}, {2, b}, {4, c}};
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TEAppendText(engine, frame, source, &updates), TE_OK);
  auto bytes = Save(std::array{frame});
  // The second run's key becomes one the host does not know.
  const size_t runs = 132 + 74 + 6 * 4;
  // The runs start at 132 + 74 + 24 = 230; 8 skips the first run and 7 reaches the last byte of
  // the second, the low byte of its key, at 245.
  bytes[runs + 8 + 7] = 0x7F;
  TextEngine loaded;
  ASSERT_EQ(TEInitialize(loaded, &host), TE_OK);
  std::vector<TextFrame*> frames;
  ASSERT_EQ(Load(loaded, std::array{bytes}, frames), TE_OK);
  const TextParagraph& paragraph = *frames[0]->text;
  // The count includes the closing entry. The third run is dropped along with the second although
  // its key is known, so the first format now covers all six characters.
  EXPECT_EQ(paragraph.RunCount(), 2);
  EXPECT_EQ(paragraph.runs[1].start, kRunEnd);
  EXPECT_EQ(LinesOf(frames[0]), (std::vector<std::string>{"aabbcc"}));
}

TEST_F(StreamTest, TruncatedAndMutatedStreamsEndCleanly) {
  const auto frames = BuildChain();
  const auto streams = SaveEach(frames);
  for (size_t which = 0; which < streams.size(); ++which) {
    // Starts with a cut of 0, an empty stream. Only one stream is damaged at a time, so the intact
    // ones may still name objects that never arrive.
    for (size_t cut = 0; cut < streams[which].size(); cut += 3) {
      auto damaged = streams;
      damaged[which].resize(cut);
      TextEngine loaded;
      ASSERT_EQ(TEInitialize(loaded, &host), TE_OK);
      std::vector<TextFrame*> out;
      const int16_t status = Load(loaded, damaged, out);
      EXPECT_LE(status, 0);
    }
  }
  // The fixed seed makes every run try the same damage.
  std::mt19937 random(7);
  for (int round = 0; round < 1500; ++round) {
    auto damaged = streams;
    auto& bytes = damaged[random() % damaged.size()];
    for (int changes = 1 + random() % 4; changes > 0; --changes)
      bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    TextEngine loaded;
    ASSERT_EQ(TEInitialize(loaded, &host), TE_OK);
    std::vector<TextFrame*> out;
    const int16_t status = Load(loaded, damaged, out);
    // TE_OK is 0 and passes too, because a changed byte need not make a stream invalid; what
    // matters is that loading returns with a status.
    EXPECT_LE(status, 0);
    // Whatever loaded composes, draws and saves again.
    for (TextFrame* frame : out) {
      (void)TEDrawFrame(loaded, frame, nullptr);
      TestStream stream;
      (void)TEBeginWrite(loaded);
      (void)TERegisterObject(loaded, frame);
      (void)TESaveFrame(loaded, frame, WriteTestStream, reinterpret_cast<uintptr_t>(&stream));
    }
  }
}

TEST_F(StreamTest, SelfLinksAndForeignLinksAreCut) {
  const auto frames = BuildChain();
  auto streams = SaveEach(frames);
  // The first frame names itself as its next and the second as its text.
  auto& first = streams[0];
  // The frame's own number ends at byte 11, and being small it fits that byte. It is written over
  // both four-byte links, at 18 and at 22.
  const uint8_t self[4] = {0, 0, 0, first[11]};
  std::copy(std::begin(self), std::end(self), first.begin() + 18);
  std::copy(std::begin(self), std::end(self), first.begin() + 22);
  // The text link at 106 gets the number of an object that exists but is a frame, so finding the
  // number is not enough: the kind must match as well.
  const uint8_t frameNumber[4] = {0, 0, 0, streams[1][11]};
  std::copy(std::begin(frameNumber), std::end(frameNumber), first.begin() + 106);
  TextEngine loaded;
  ASSERT_EQ(TEInitialize(loaded, &host), TE_OK);
  std::vector<TextFrame*> out;
  // Cutting a bad link is no error: the load succeeds and the frame stays, without the link.
  ASSERT_EQ(Load(loaded, streams, out), TE_OK);
  EXPECT_NE(out[0]->next, out[0]);
  EXPECT_EQ(out[0]->text, nullptr);
}

TEST_F(StreamTest, ObjectNumbersRunOutAt65535) {
  TextFrame* frame = NewFrame(100, 100);
  ASSERT_EQ(TEBeginWrite(engine), TE_OK);
  // Sets the counter straight to the highest 16-bit value instead of registering that many
  // objects; the next registration must fail rather than go on counting.
  engine.objectCounter = 65535;
  EXPECT_EQ(TERegisterObject(engine, frame), TE_ERR_FAILED);
}

}  // namespace
}  // namespace crv
