/*
 * Builds a small document in a text engine, then saves its frames to a memory stream and hands the
 * bytes to the corpus writer. Formats must exist before the text that uses them, and frames before
 * their region and links. A failed setup or frame creation returns before anything is written,
 * while later statuses are ignored.
 */
#include "text_stream_seed.h"

#include <vector>

#include "support/text/engine/fixed_pitch_host.h"
#include "text/engine/region/span_region.h"

namespace crv {

// Three linked frames, the last with a region, holding paragraphs in three formats.
void WriteTextStreamSeed() {
  FixedPitchHost host;
  const FormatHandle plain = host.AddFormat();
  const FormatHandle centred = host.AddFormat(2);
  const FormatHandle other = host.AddFormat();
  TextEngine engine;
  if (TEInitialize(engine, &host) != TE_OK || TESetDefaultFormat(engine, plain) != TE_OK) return;
  std::vector<TextFrame*> frames(3);
  for (size_t i = 0; i < frames.size(); ++i)
    if (TECreateFrame(engine, i + 1, &frames[i], 6000, i == 2 ? 4000 : 2500) != TE_OK) return;
  const FrameUpdate* updates = nullptr;
  auto region = CreateSpanRegion(500);
  (void)MakeRectSpanRegion(region.get(), {0, 0, 6000, 4000});
  (void)TESetFrameRegion(engine, frames[2], region.get(), &updates);
  (void)TELinkFrames(engine, frames[0], frames[1], &updates);
  (void)TELinkFrames(engine, frames[1], frames[2], &updates);
  TextSource source = SourceOf(
      "one two three\nfour five six seven eight nine ten eleven\ntwelve thirteen fourteen", plain);
  // Counted in characters, 5 and 9 fall inside the first line and 20 inside the second, so no
  // format change sits at a line break.
  source.runs.push_back({5, other});
  source.runs.push_back({9, centred});
  source.runs.push_back({20, plain});
  (void)TEAppendText(engine, frames[0], source, &updates);
  TestStream stream;
  (void)TEBeginWrite(engine);
  // A separate loop, so that all three frames are registered before the first is saved.
  for (TextFrame* frame : frames) (void)TERegisterObject(engine, frame);
  for (TextFrame* frame : frames)
    (void)TESaveFrame(engine, frame, WriteTestStream, reinterpret_cast<uintptr_t>(&stream));
  Write("text_stream", "linked-frames", stream.bytes);
  (void)TETerminate(engine);
}

}  // namespace crv
