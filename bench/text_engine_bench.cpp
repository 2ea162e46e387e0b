// Speed of the text engine: loading and composing long texts, and typing into one.
#include <string>

#include "comparison.h"
#include "support/text/engine/fixed_pitch_host.h"

namespace crv {
namespace {

// Measures loading, composing and editing of generated text. SavedText writes a frame to bytes
// with one engine, and Load reads them into another; both get the same host, to which the run
// formats were added. Only the loading or the typing is timed, since the bytes are made before the
// loops.
constexpr int32_t kFrameWidth = 40 * 600;
// Close to the int32_t maximum of 2,147,483,647, so that height does not limit even the longest
// text.
constexpr int32_t kFrameHeight = 2'000'000'000;

// `paragraphs` paragraphs of `length` characters each, in `runs` runs of alternating formats.
std::vector<uint8_t> SavedText(FixedPitchHost& host, int paragraphs, int length, int runs) {
  TextEngine engine;
  (void)TEInitialize(engine, &host);
  const FormatHandle a = host.AddFormat(), b = host.AddFormat();
  TextFrame* frame = nullptr;
  (void)TECreateFrame(engine, 1, &frame, kFrameWidth, kFrameHeight);
  TextSource source;
  std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
  for (int p = 0; p < paragraphs; ++p) {
    for (int i = 0; i < length; ++i)
      source.characters.push_back(
          static_cast<uint8_t>(words[static_cast<size_t>(i) % words.size()]));
    source.characters.push_back(CODE_PARAGRAPH_END);
  }
  const size_t total = source.characters.size();
  // Start positions divide the text evenly, paragraph ends included: with 200,001 characters and
  // 10,000 runs, run 1 starts at 20 and run 2 at 40. Neighbouring runs differ in format.
  for (int r = 0; r < runs; ++r)
    source.runs.push_back(
        {static_cast<int32_t>(total * static_cast<size_t>(r) / static_cast<size_t>(runs)),
         r % 2 ? b : a});
  const FrameUpdate* updates = nullptr;
  (void)TEAppendText(engine, frame, source, &updates);
  TestStream stream;
  (void)TEBeginWrite(engine);
  (void)TERegisterObject(engine, frame);
  (void)TESaveFrame(engine, frame, WriteTestStream, reinterpret_cast<uintptr_t>(&stream));
  return stream.bytes;
}

// Loads a saved frame into a fresh instance and composes it.
TextFrame* Load(TextEngine& engine, FixedPitchHost& host, const std::vector<uint8_t>& bytes) {
  (void)TEInitialize(engine, &host);
  (void)TEBeginRead(engine);
  // The stream lives only in this call, so all reading has to be finished before the return.
  TestStream stream{bytes};
  TextFrame* frame = nullptr;
  (void)TELoadFrame(engine, 1, &frame, ReadTestStream, reinterpret_cast<uintptr_t>(&stream));
  (void)TEResolveObject(engine, frame);
  const FrameUpdate* updates = nullptr;
  (void)TEEndRead(engine, &updates);
  // The frame was made by the caller's engine and is to be used only while that engine exists.
  return frame;
}

void LoadAndCompose(benchmark::State& state, int paragraphs, int length, int runs) {
  FixedPitchHost host;
  const auto bytes = SavedText(host, paragraphs, length, runs);
  for (auto _ : state) {
    TextEngine engine;
    benchmark::DoNotOptimize(Load(engine, host, bytes)->lines);
  }
}

void TypeIntoLastParagraph(benchmark::State& state) {
  FixedPitchHost host;
  TextEngine engine;
  TextFrame* frame = Load(engine, host, SavedText(host, 2000, 100, 1));
  const FrameUpdate* updates = nullptr;
  const TextPosition* position = nullptr;
  (void)TESelectParagraph(engine, &position, frame->text, 1999);
  // Collapses the paragraph selection to a caret, so that typing does not start with the whole
  // paragraph selected.
  EditOp collapse;
  collapse.code = CODE_CARET_RIGHT;
  std::vector<EditOp> ops{collapse};
  (void)TEApplyEdits(engine, &position, ops, &updates);
  for (auto _ : state) {
    // Nothing is undone between iterations, so the last paragraph grows by one character each
    // time.
    EditOp typed;
    typed.code = 'x';
    std::vector<EditOp> batch{typed};
    (void)TEApplyEdits(engine, &position, batch, &updates);
    benchmark::DoNotOptimize(updates);
  }
}

const Comparison kParagraphs(
    "Load and compose 200,000 characters in 2,000 paragraphs : a tenth of them",
    [](benchmark::State& state) { LoadAndCompose(state, 2000, 100, 1); },
    [](benchmark::State& state) { LoadAndCompose(state, 200, 100, 1); }, 12);

// Both sides have 20 characters to a run, so only the amount of text and runs differs: linear work
// gives a ratio of 10, quadratic work 100.
const Comparison kRuns(
    "Load and compose one paragraph of 10,000 runs : of 1,000 runs",
    [](benchmark::State& state) { LoadAndCompose(state, 1, 200000, 10000); },
    [](benchmark::State& state) { LoadAndCompose(state, 1, 20000, 1000); }, 12);

// Typing may cost at most a twentieth of loading and composing the whole text, a target that
// composing every paragraph again for each character would endanger.
const Comparison kTyping(
    "One character typed into the last of 2,000 paragraphs : composing them all",
    TypeIntoLastParagraph, [](benchmark::State& state) { LoadAndCompose(state, 2000, 100, 1); },
    0.05);

}  // namespace
}  // namespace crv
