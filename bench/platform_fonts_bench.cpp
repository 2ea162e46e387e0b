// Device text: lines drawn on the screen's context with ExtTextOut, against FreeType rendering
// every glyph afresh, as a device without a cache of glyphs would, and drawing nothing.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>

#include "comparison.h"
#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"

namespace crv {
namespace {

constexpr int kLines = 200;
// A hundred characters.
const std::string kLine =
    "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. "
    "0123456789 ?!+";

LOGFONT ArialAt(int32_t height) {
  LOGFONT font{};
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
  DeleteDC(dc);
  DeleteObject(font);
}

std::string LiberationSans() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  std::string path;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

void RenderEachGlyph(benchmark::State& state) {
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  if (FT_New_Face(library, LiberationSans().c_str(), 0, &face) != 0) {
    state.SkipWithError("no Liberation Sans");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 24);
  for (auto _ : state) {
    size_t ink = 0;
    for (int line = 0; line < kLines; ++line)
      for (const char c : kLine) {
        FT_Load_Char(face, static_cast<unsigned char>(c),
                     FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        ink += face->glyph->bitmap.rows * static_cast<size_t>(face->glyph->bitmap.pitch);
      }
    benchmark::DoNotOptimize(ink);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

const Comparison kDeviceText("20,000 glyphs of device text : FreeType rendering each afresh",
                             DrawLines, RenderEachGlyph, 1.0);

}  // namespace
}  // namespace crv
