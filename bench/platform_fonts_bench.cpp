// Device text: lines drawn on the screen's context with ExtTextOut, against FreeType rendering
// every glyph afresh, as a device without a cache of glyphs would, and drawing nothing.

#include <cstring>
#include <string>

#include "comparison.h"
#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"

namespace crv {
namespace {

// Both benchmark bodies handle the same number of glyphs per iteration, 200 lines of 100
// characters, and kDeviceText pairs them as one comparison. DrawLines creates its context and font
// before the timed loop, so only the ExtTextOut calls are measured; RenderEachGlyph likewise opens
// its face first, then loads and rasterises each character in turn.
constexpr int kLines = 200;
// A hundred characters.
const std::string kLine =
    "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. "
    "0123456789 ?!+";

LOGFONT ArialAt(int32_t height) {
  LOGFONT font{};
  // A negative height asks for character height rather than cell height, so 24 is stored as -24.
  font.lfHeight = -height;
  font.lfWeight = FW_NORMAL;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

void DrawLines(benchmark::State& state) {
  const HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  const LOGFONT logical = ArialAt(24);
  const HFONT font = CreateFontIndirect(&logical);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (auto _ : state)
    for (int line = 0; line < kLines; ++line)
      ExtTextOut(dc, 10, 3 * line, 0, nullptr, kLine.data(), static_cast<unsigned>(kLine.size()),
                 nullptr);
  // The font is still selected here, and GDI forbids deleting a selected object, so the context
  // goes first.
  DeleteDC(dc);
  DeleteObject(font);
}

void RenderEachGlyph(benchmark::State& state) {
  const FreeTypeFace sans("Liberation Sans", 24);
  const FT_Face face = sans.face();
  if (!face) {
    state.SkipWithError("no Liberation Sans");
    return;
  }
  for (auto _ : state) {
    size_t ink = 0;
    for (int line = 0; line < kLines; ++line)
      for (const char c : kLine) {
        FT_Load_Char(face, static_cast<unsigned char>(c),
                     FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        // Summing the bitmap bytes gives DoNotOptimize a result that depends on each render.
        ink += face->glyph->bitmap.rows * static_cast<size_t>(face->glyph->bitmap.pitch);
      }
    benchmark::DoNotOptimize(ink);
  }
}

const Comparison kDeviceText("20,000 glyphs of device text : FreeType rendering each afresh",
                             DrawLines, RenderEachGlyph, 1.0);

}  // namespace
}  // namespace crv
