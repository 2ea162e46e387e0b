// Speed of loading text objects from the drawing stream: many small texts, and one text of many
// runs, each against a tenth of itself.
#include <cstring>
#include <string>

#include "comparison.h"
#include "model/primitives/path_primitive.h"
#include "support/model/scoped_registry.h"
#include "support/text/objects/text_streams.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

FontRecord Font() {
  FontRecord font;
  font.height = 1000;
  std::strcpy(font.face.data(), "Liberation Sans");
  return font;
}

// `count` point texts of engine text, one object each.
Bytes PointTexts(int count) {
  const FontRecord font = Font();
  const ParagraphFormat paragraph;
  std::vector<RefPtr<CDrawingObject>> objects;
  for (int i = 0; i < count; ++i) {
    const std::string text = "Point text " + std::to_string(i);
    objects.push_back(MakeRef<CTextObject>(MakeRef<CTextBody>(
        text.c_str(), &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr)));
  }
  return WriteObjectItems(objects);
}

// One text of `runs` runs, each in a format of its own fill.
Bytes RunText(int runs) {
  const FontRecord font = Font();
  const ParagraphFormat paragraph;
  auto body =
      MakeRef<CTextBody>("", &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr);
  for (int i = 0; i < runs; ++i) {
    const AttributeRecord fill{
        .code = 194, .data = {0, 0, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0}};
    body->AppendText(i % 20 == 19 ? "word\r" : "word ", &fill, nullptr);
  }
  body->FlushAppendedText();
  std::vector<RefPtr<CDrawingObject>> objects;
  objects.push_back(MakeRef<CTextObject>(std::move(body)));
  return WriteObjectItems(objects);
}

void Load(benchmark::State& state, const std::function<Bytes()>& make) {
  const ScopedRegistry registry;
  const ScopedTextClasses classes;
  const Bytes items = make();
  for (auto _ : state) {
    std::vector<RefPtr<CDrawingObject>> objects;
    benchmark::DoNotOptimize(ReadObjectItems(items, objects));
  }
}

const Comparison kPointTexts(
    "Load 2,000 point texts : 200 of them",
    [](benchmark::State& state) { Load(state, [] { return PointTexts(2000); }); },
    [](benchmark::State& state) { Load(state, [] { return PointTexts(200); }); }, 12);

const Comparison kRuns(
    "Load one text of 5,000 runs : of 500 runs",
    [](benchmark::State& state) { Load(state, [] { return RunText(5000); }); },
    [](benchmark::State& state) { Load(state, [] { return RunText(500); }); }, 12);

}  // namespace
}  // namespace crv
