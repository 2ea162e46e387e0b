// Strip bitmaps drawn to a true-colour device context through the transfer engine, against
// copying the destination's bytes, and enlarged beyond the clip against drawn at the clip's size.
#include <cstring>
#include <vector>

#include "comparison.h"
#include "crvrendr/gdi.h"
#include "image/strip/transfer.h"

namespace crv {
namespace {

// Times TransferBitmap on a generated source bitmap and sets each timing against a baseline: a
// memcpy of as many pixels, or the same source drawn no larger than the surface. The drawing
// benchmarks build their bitmap and surface first and hand both to Draw, which holds the timed
// loop, so setting up is not measured. The Comparison constants at the end pair the functions and
// give each pair its limit.
constexpr int32_t kSide = 2000;

// A surface of 32-bit pixels with its context.
class Surface {
 public:
  Surface(int32_t width, int32_t height)
      : pixels_(size_t(width) * size_t(height), 0xFFFFFF),
        dc_(CreateSurfaceDC(pixels_.data(), width, height, size_t(width) * 4)) {}
  // The context goes first, while the pixels it draws into still exist; the vector is destroyed
  // after this body.
  ~Surface() { DeleteDC(dc_); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  HDC dc() const { return dc_; }
  uint32_t* data() { return pixels_.data(); }

 private:
  // Must stay declared before dc_: members are initialised in this order, and the context is
  // created on this vector's memory.
  std::vector<uint32_t> pixels_;
  HDC dc_;
};

HVBM Striped(int32_t side, uint8_t bits) {
  HVBM vbm = CreateVbm(side, side, 1, bits, kGmemMoveable);
  // Each byte is its index times 7, modulo 256: 0, 7, 14, and 3 at index 37. A null bitmap skips
  // the loop and is returned as it is.
  for (size_t i = 0; vbm && i < vbm->bits.size(); ++i) vbm->bits[i] = uint8_t(i * 7);
  return vbm;
}

void Draw(benchmark::State& state, VbmHeader* vbm, int32_t from, TransferPoint to,
          Surface& surface) {
  for (auto _ : state) {
    if (!TransferBitmap(vbm, nullptr, nullptr, surface.dc(), {from, from}, {0, 0}, to, {0, 0},
                        kRopSrcCopy, 0))
      return state.SkipWithError("transfer");
    benchmark::DoNotOptimize(surface.data());
  }
}

void DrawOneToOne(benchmark::State& state) {
  HVBM vbm = Striped(kSide, 24);
  Surface surface(kSide, kSide);
  Draw(state, vbm.get(), kSide, {kSide, kSide}, surface);
}

void StretchEightBit(benchmark::State& state) {
  HVBM vbm = Striped(500, 8);
  Surface surface(kSide, kSide);
  Draw(state, vbm.get(), 500, {kSide, kSide}, surface);
}

void CopyDestination(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kSide) * kSide, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::DoNotOptimize(to.data());
  }
}

void EnlargeClipped(benchmark::State& state) {
  HVBM vbm = Striped(500, 8);
  Surface surface(800, 600);
  // 500 to 16,000 enlarges 32 times, so a surface of 800 x 600 has room for only 25 x 18.75 source
  // pixels.
  Draw(state, vbm.get(), 500, {16000, 16000}, surface);
}

void DrawVisibleSize(benchmark::State& state) {
  HVBM vbm = Striped(500, 8);
  Surface surface(800, 600);
  Draw(state, vbm.get(), 500, {800, 600}, surface);
}

const Comparison kOneToOne("Strip bitmap 2000 x 2000, 24 bits, 1:1 to a DC : memcpy of the DC",
                           DrawOneToOne, CopyDestination, 6);
const Comparison kStretch("Strip bitmap 500 x 500, 8 bits, to 2000 x 2000 : memcpy of the DC",
                          StretchEightBit, CopyDestination, 4);
const Comparison kClipped("Strip bitmap to 16000 x 16000 clipped to 800 x 600 : drawn at 800 x 600",
                          EnlargeClipped, DrawVisibleSize, 3);

}  // namespace
}  // namespace crv
