// Row renderers of image display: each turns one row of source pixels (grey or palette index
// bytes, red-green-blue triples, or cyan-magenta-yellow-black ink) into one row of the DIB format
// an output context chose: 24-bit colours, 8-bit cube palette indices, or 4-bit VGA indices, with
// the dithering of the display path. A renderer writes exactly the bytes of its pixels and leaves
// the row's padding alone.
#pragma once

#include <cstdint>

#include "crvrendr/gdi.h"

namespace crv {

struct ImageOutputContext;

struct RowRenderJob {
  const uint8_t* source = nullptr;
  int32_t count = 0;
  // Belongs to the band output, zeroed when it began, carried from row to row: one value a pixel
  // for two-colour diffusion, three (red, green, blue) for eight-colour diffusion.
  int16_t* errorRow = nullptr;
  uint8_t* destination = nullptr;
  // Pixel n of the row dithers at column ditherX + n of line ditherY.
  int32_t ditherX = 0;
  int32_t ditherY = 0;
  // The device context of the band, which the 4-bit grey renderer asks for its greys.
  HDC dc = nullptr;
  const ImageOutputContext* context = nullptr;
};

using RowRenderer = void (*)(const RowRenderJob& job);

// 24 bits, blue, green, red.
void RenderRgbRow24(const RowRenderJob& job);
void RenderGreyRow24(const RowRenderJob& job);
void RenderCmykRow24(const RowRenderJob& job);
// 8-bit cube palette indices through the ordered dither tables; equal channels take the greys.
void RenderRgbRow8(const RowRenderJob& job);
void RenderGreyRow8(const RowRenderJob& job);
void RenderCmykRow8(const RowRenderJob& job);
// Each byte through the context's index map.
void RenderIndexRow8(const RowRenderJob& job);
// Through the prepared colour reduction.
void RenderRgbRowReduced(const RowRenderJob& job);
void RenderCmykRowReduced(const RowRenderJob& job);
// 8-bit indices of the grey-and-cube palette.
void RenderRgbRowGreyCube(const RowRenderJob& job);
void RenderCmykRowGreyCube(const RowRenderJob& job);
// 4-bit VGA indices, 16 x 16 ordered.
void RenderRgbRow4(const RowRenderJob& job);
void RenderCmykRow4(const RowRenderJob& job);
// 4-bit black, dark grey, light grey or white.
void RenderGreyRow4(const RowRenderJob& job);
// 4-bit, the eight full colours by error diffusion.
void RenderRgbRow4Diffused(const RowRenderJob& job);
void RenderCmykRow4Diffused(const RowRenderJob& job);
// 4-bit black or white by error diffusion of the grey or the lightness.
void RenderGreyRowMonoDiffused(const RowRenderJob& job);
void RenderRgbRowMonoDiffused(const RowRenderJob& job);
void RenderCmykRowMonoDiffused(const RowRenderJob& job);
// 4-bit black or white through the clustered matrix.
void RenderGreyRowMono(const RowRenderJob& job);
void RenderRgbRowMono(const RowRenderJob& job);
void RenderCmykRowMono(const RowRenderJob& job);

}  // namespace crv
