// Text objects: engine text drawn glyph run by glyph run, against FreeType loading and rendering
// the same glyphs; and point texts and a text of many runs loaded from the drawing stream, against
// a tenth of them.

#include <string>
#include <vector>

#include "comparison.h"
#include "model/primitives/rect_primitive.h"
#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"
#include "support/text/objects/test_texts.h"
#include "support/text/objects/text_streams.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

constexpr size_t kGlyphs = 5000;
// 12 pixels at 100 world units a pixel.
constexpr int32_t kHeight = 1200;

void DrawEngineText(benchmark::State& state) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  Canvas canvas(800, 600);
  CRenderContext context(canvas.dc());
  context.SetViewMatrix({0.01, 0, 0, 0.01, 0, 0});
  const FontRecord font = TestFont(kHeight);
  const ParagraphFormat paragraph;
  const AttributeRecord black{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 00 00 00")};
  const auto body =
      MakeRef<CTextBody>(Words(kGlyphs).c_str(), &font, &black, nullptr, nullptr, &paragraph,
                         nullptr, MakeRef<CRectPrimitive>(LongRect{0, 0, 78000, 58000}, 0));
  for (auto _ : state) benchmark::DoNotOptimize(body->Draw(context, 0, 1));
}

void RenderGlyphs(benchmark::State& state) {
  const FreeTypeFace sans("Liberation Sans", 12);
  const FT_Face face = sans.face();
  if (!face) {
    state.SkipWithError("no Liberation Sans");
    return;
  }
  const std::string text = Words(kGlyphs);
  for (auto _ : state) {
    size_t ink = 0;
    for (const char c : text) {
      FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      ink += face->glyph->bitmap.rows * static_cast<size_t>(face->glyph->bitmap.pitch);
    }
    benchmark::DoNotOptimize(ink);
  }
}

// The stream bytes of `count` point texts.
Bytes PointTexts(size_t count) {
  std::vector<RefPtr<CDrawingObject>> objects;
  for (size_t i = 0; i < count; ++i) {
    const auto body = TestPointText(("label " + std::to_string(i)).c_str(), 1000);
    body->PlaceFrame({static_cast<int32_t>(i * 10), 0}, 5, 2);
    objects.push_back(MakeRef<CTextObject>(body));
  }
  return WriteObjectItems(objects);
}

// Loads the drawing of the objects that `items` makes, again and again.
void LoadItems(benchmark::State& state, Bytes (*items)(size_t), size_t count) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const ScopedTextClasses classes;
  // The task measures with its own context, as the library's does.
  Canvas canvas(8, 8);
  CRenderContext context(canvas.dc());
  SetTaskRenderContext(&context);
  // The drawing is made once: only its loading is measured.
  const Bytes file = ItemFile(items(count));
  for (auto _ : state) {
    std::vector<RefPtr<CDrawingObject>> objects;
    benchmark::DoNotOptimize(ReadObjectFile(file, objects));
  }
  SetTaskRenderContext(nullptr);
}

// One text of `runs` runs, each in a format of its own fill.
Bytes RunText(size_t runs) {
  const FontRecord font = TestFont(1000);
  const ParagraphFormat paragraph;
  auto body =
      MakeRef<CTextBody>("", &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr);
  for (size_t i = 0; i < runs; ++i) {
    const AttributeRecord fill{
        .code = 194, .data = {0, 0, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0}};
    body->AppendText(i % 20 == 19 ? "word\r" : "word ", &fill, nullptr);
  }
  body->FlushAppendedText();
  std::vector<RefPtr<CDrawingObject>> objects;
  objects.push_back(MakeRef<CTextObject>(std::move(body)));
  return WriteObjectItems(objects);
}

void LoadAll(benchmark::State& state) { LoadItems(state, PointTexts, 2000); }
void LoadTenth(benchmark::State& state) { LoadItems(state, PointTexts, 200); }

const Comparison kDraw(
    "5,000 glyphs of engine text at 12 pixels : FreeType loading and rendering them",
    DrawEngineText, RenderGlyphs, 10.0);
// Linear loading takes ten times a tenth; the target allows a little more.
const Comparison kLoad("Load 2,000 point texts : 200 of them", LoadAll, LoadTenth, 12.0);
const Comparison kRuns(
    "Load one text of 5,000 runs : of 500 runs",
    [](benchmark::State& state) { LoadItems(state, RunText, 5000); },
    [](benchmark::State& state) { LoadItems(state, RunText, 500); }, 12.0);

}  // namespace
}  // namespace crv
