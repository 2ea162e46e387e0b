/*
 * Holds the dither state that all output contexts share: two matrices, the 8-bit tables derived
 * from the smaller one, and the diffusion sequence. A change to the 8 x 8 matrix merely marks the
 * tables stale, and BuildDitherTables rebuilds them when a renderer next asks. The 16 x 16
 * thresholds are read directly, so changing them needs no rebuild. The getters return references
 * into the shared state, so what they show changes with later calls.
 */
#include "image/output/dither_tables.h"

#include <algorithm>

#include "image/output/display_palettes.h"

namespace crv {

const Matrix16 kDefaultThresholds16 = {{
    {2, 236, 60, 220, 16, 232, 56, 216, 3, 233, 57, 217, 13, 229, 53, 213},
    {130, 66, 188, 124, 144, 80, 184, 120, 131, 67, 185, 121, 141, 77, 181, 117},
    {34, 194, 18, 252, 48, 208, 32, 248, 35, 195, 19, 249, 45, 205, 29, 245},
    {162, 98, 146, 82, 176, 112, 160, 96, 163, 99, 147, 83, 173, 109, 157, 93},
    {10, 226, 50, 210, 6, 240, 64, 224, 11, 227, 51, 211, 7, 237, 61, 221},
    {138, 74, 178, 114, 134, 70, 192, 128, 139, 75, 179, 115, 135, 71, 189, 125},
    {42, 202, 26, 242, 38, 198, 22, 255, 43, 203, 27, 243, 39, 199, 23, 253},
    {170, 106, 154, 90, 166, 102, 150, 86, 171, 107, 155, 91, 167, 103, 151, 87},
    {4, 234, 58, 218, 14, 230, 54, 214, 1, 235, 59, 219, 15, 231, 55, 215},
    {132, 68, 186, 122, 142, 78, 182, 118, 129, 65, 187, 123, 143, 79, 183, 119},
    {36, 196, 20, 250, 46, 206, 30, 246, 33, 193, 17, 251, 47, 207, 31, 247},
    {164, 100, 148, 84, 174, 110, 158, 94, 161, 97, 145, 81, 175, 111, 159, 95},
    {12, 228, 52, 212, 8, 238, 62, 222, 9, 225, 49, 209, 5, 239, 63, 223},
    {140, 76, 180, 116, 136, 72, 190, 126, 137, 73, 177, 113, 133, 69, 191, 127},
    {44, 204, 28, 244, 40, 200, 24, 254, 41, 201, 25, 241, 37, 197, 21, 255},
    {172, 108, 156, 92, 168, 104, 152, 88, 169, 105, 153, 89, 165, 101, 149, 85},
}};

namespace {

// The value a matrix entry of 64 or more never dithers up to.
constexpr uint8_t kNoDitherEntry = 64;

struct DitherState {
  Matrix8 matrix8{};
  Matrix16 threshold16{};
  bool stale = true;
  bool built = false;
  DitherTables tables;
  uint32_t sequence = kDiffusionSequenceStart;
};

// Constructed on the first call, so it is ready whichever function is called first.
DitherState& State() {
  static DitherState state;
  return state;
}

// The entry for value k at matrix entry m over ascending levels: the level below k, or the one
// above it when m is below k's share of the way between them.
template <size_t N, class Entry>
void BuildHalf(const std::array<uint8_t, N>& levels, const Matrix8& matrix,
               std::array<std::array<std::array<uint8_t, 256>, 8>, 8>& half, Entry entry) {
  // Index a is the lower end of the interval holding k. It only moves up because k ascends, and it
  // stops at N - 2 so that a + 1 stays a valid level.
  size_t a = 0;
  for (int k = 0; k < 256; ++k) {
    while (a + 2 < N && k > levels[a + 1]) ++a;
    const int span = levels[a + 1] - levels[a];
    // The share is k's way through the interval in 64ths. For cube value 96, between 64 and 128,
    // it is 32 x 64 / 64 = 32, so the 32 Bayer entries below 32 choose level 2 and the rest level
    // 1. A value equal to a level sits at the top of its interval with share 64, above every Bayer
    // entry, and so comes out exact.
    const int share = (k - levels[a]) * 64 / span;
    for (size_t y = 0; y < 8; ++y)
      for (size_t x = 0; x < 8; ++x)
        half[y][x][static_cast<size_t>(k)] = entry(matrix[y][x] < share ? a + 1 : a);
  }
}

}  // namespace

const Matrix8& OrderedMatrix8() { return State().matrix8; }
const Matrix16& ThresholdMatrix16() { return State().threshold16; }

void ResetDitherMatrices() {
  DitherState& state = State();
  // One entry is enough to tell the states apart: it is 21 in the Bayer matrix, 0 at the start and
  // 64 once dithering is disabled. Skipping the copy spares a rebuild of the tables for each new
  // context.
  if (state.matrix8[7][7] != kBayerMatrix[7][7]) {
    state.matrix8 = kBayerMatrix;
    state.stale = true;
  }
  SetThresholdMatrix16(std::span<const uint8_t, 256>(&kDefaultThresholds16[0][0], 256));
}

void DisableOrderedDither() {
  DitherState& state = State();
  for (auto& row : state.threshold16) row.fill(255);
  // The first entry is 0 both at the start and in the Bayer matrix, so 64 here means that
  // dithering is already disabled.
  if (state.matrix8[0][0] != kNoDitherEntry) {
    for (auto& row : state.matrix8) row.fill(kNoDitherEntry);
    state.stale = true;
  }
}

void SetThresholdMatrix16(std::span<const uint8_t, 256> thresholds) {
  std::copy(thresholds.begin(), thresholds.end(), &State().threshold16[0][0]);
}

const DitherTables& BuildDitherTables() {
  DitherState& state = State();
  // A rebuild writes into the same storage, so pointers into the tables stay valid but then see
  // the new values.
  if (state.built && !state.stale) return state.tables;
  BuildHalf(kCubeLevels, state.matrix8, state.tables.cube,
            [](size_t level) { return static_cast<uint8_t>(level); });
  // The grey half stores palette indices, not levels: grey 128 is level 9, which becomes entry 86
  // on the cube's diagonal.
  BuildHalf(kGreyLevels, state.matrix8, state.tables.grey,
            [](size_t level) { return kGreyIndices[level]; });
  state.built = true;
  state.stale = false;
  return state.tables;
}

// A shift register with feedback: the bit tested before the shift decides whether 0x27 is mixed
// into the low bits. From 0xDEADBABA the first step answers false and leaves 0xBD5B7574; the
// second answers true and leaves 0x7AB6EACF. Bits above 17 never influence a later answer, and the
// low 18 bits must not all be zero, or it would answer false for good.
bool StepDiffusionSequence() {
  uint32_t& state = State().sequence;
  const bool bit = (state >> 17) & 1;
  state <<= 1;
  if (bit) state ^= 0x27;
  return bit;
}

uint32_t DiffusionSequenceState() { return State().sequence; }

}  // namespace crv
