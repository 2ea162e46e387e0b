// A picture made of every kind of call that a metafile records, for the tests of recording and
// playback: drawn directly, recorded, or both, it should give the same pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "crvrendr/gdi.h"
#include "support/platform/canvas.h"

namespace crv {

// A 30 by 30 context of graded colours that the scene blits from.
struct MetafileSource {
  MetafileSource();
  Canvas canvas;
};

// Draws the scene, 340 by 200 pixels, taking from `source`. Leaves the context as it found it.
void DrawScene(HDC dc, HDC source);
// The scene recorded into a memory metafile.
HMETAFILE RecordScene(HDC source);

}  // namespace crv

namespace crv {

// A metafile made by hand: the header, `records` (each its function and parameters) and the end.
std::vector<uint8_t> MetafileOf(const std::vector<std::vector<uint16_t>>& records,
                                uint16_t objectCount);

}  // namespace crv
