// The text engine's own stream: frames loaded one after another until the bytes run out or one
// fails, their links resolved, the read ended, and every frame drawn.
#include <vector>

#include "fuzz_target.h"
#include "support/text/engine/fixed_pitch_host.h"

namespace {

// The formats that stored keys 1 to 3 name.
constexpr int kFormats = 3;
// More frames than any seed holds; each needs its own 162 bytes at least.
constexpr size_t kMostFrames = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  crv::FixedPitchHost host;
  for (int i = 0; i < kFormats; ++i) (void)host.AddFormat();
  crv::TextEngine engine;
  if (crv::TEInitialize(engine, &host) != crv::TE_OK) return 0;
  crv::TestStream stream{{data, data + size}};
  std::vector<crv::TextFrame*> frames;
  if (crv::TEBeginRead(engine) != crv::TE_OK) return 0;
  while (stream.position < stream.bytes.size() && frames.size() < kMostFrames) {
    crv::TextFrame* frame = nullptr;
    const int16_t status = crv::TELoadFrame(engine, frames.size() + 1, &frame, crv::ReadTestStream,
                                            reinterpret_cast<uintptr_t>(&stream));
    if (frame) frames.push_back(frame);
    if (status != crv::TE_OK) break;
  }
  for (crv::TextFrame* frame : frames) (void)crv::TEResolveObject(engine, frame);
  const crv::FrameUpdate* updates = nullptr;
  if (crv::TEEndRead(engine, &updates) != crv::TE_OK) {
    (void)crv::TEAbandonRead(engine);
    return 0;
  }
  for (crv::TextFrame* frame : frames) (void)crv::TEDrawFrame(engine, frame, nullptr);
  (void)crv::TETerminate(engine);
  return 0;
}
