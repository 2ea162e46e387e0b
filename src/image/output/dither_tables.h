// The dither matrices of image display, shared by every output context: the 8 x 8 ordered
// matrix behind the 8-bit tables, the 16 x 16 threshold table of the 16-colour and grey-cube
// renderers, the fixed clustered-dot matrix of black-and-white output, and the pseudo-random
// sequence that steers error diffusion.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/strip/transfer_modes.h"

namespace crv {

using Matrix8 = std::array<std::array<uint8_t, 8>, 8>;
using Matrix16 = std::array<std::array<uint8_t, 16>, 16>;

// The standard 8 x 8 Bayer index matrix, 0 to 63.
inline constexpr Matrix8 kBayerMatrix = {{{0, 32, 8, 40, 2, 34, 10, 42},
                                          {48, 16, 56, 24, 50, 18, 58, 26},
                                          {12, 44, 4, 36, 14, 46, 6, 38},
                                          {60, 28, 52, 20, 62, 30, 54, 22},
                                          {3, 35, 11, 43, 1, 33, 9, 41},
                                          {51, 19, 59, 27, 49, 17, 57, 25},
                                          {15, 47, 7, 39, 13, 45, 5, 37},
                                          {63, 31, 55, 23, 61, 29, 53, 21}}};

// The default thresholds, [y mod 16][x mod 16]: each of 1 to 254 once and 255 twice.
extern const Matrix16 kDefaultThresholds16;
// Black-and-white ordered output, [y mod 8][x mod 8]: white where the entry is below the value.
// The transfer engine dithers to one bit with the same clustered-dot matrix.
inline constexpr const Matrix8& kClusteredMatrix = kThresholdT8;

// Where the diffusion sequence starts when the library loads; it is never reset.
inline constexpr uint32_t kDiffusionSequenceStart = 0xDEADBABA;

// The current matrices. The 8 x 8 one is all zero until an output context resets it.
const Matrix8& OrderedMatrix8();
const Matrix16& ThresholdMatrix16();

// Copies the Bayer matrix in unless the current one already ends with its last entry (marking
// the 8-bit tables stale when it copies), then loads the default threshold table.
void ResetDitherMatrices();
// Thresholds all 255 and, unless it already begins with 64, the 8 x 8 matrix all 64.
void DisableOrderedDither();
void SetThresholdMatrix16(std::span<const uint8_t, 256> thresholds);

// The 8-bit tables, [y mod 8][x mod 8][value]: the cube half gives the level 0 to 5 a channel
// dithers to, the grey half the palette index of the grey. Built on first use and whenever a
// matrix change has made them stale.
struct DitherTables {
  std::array<std::array<std::array<uint8_t, 256>, 8>, 8> cube;
  std::array<std::array<std::array<uint8_t, 256>, 8>, 8> grey;
};
const DitherTables& BuildDitherTables();

// One step of the sequence: whether bit 17 was set. The state is shared by every renderer.
bool StepDiffusionSequence();
uint32_t DiffusionSequenceState();

}  // namespace crv
