#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "model/primitives/rect_primitive.h"
#include "support/model/scoped_registry.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"
#include "support/text/objects/test_texts.h"
#include "support/text/objects/text_streams.h"
#include "text/engine/text_engine.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

// Engine text writes the same bytes again once read: its format keys and frame record survive.
TEST(FormatKeys, EngineTextInSeveralFormatsWritesBackItsOwnBytes) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const ScopedTextClasses classes;
  const FontRecord font = TestFont(2000);
  const ParagraphFormat paragraph;
  const AttributeRecord red{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 C8 00 00")};
  auto framed = MakeRef<CTextBody>("", &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                                   MakeRef<CRectPrimitive>(LongRect{0, 0, 40000, 20000}, 0));
  framed->AppendText("black words then ", nullptr, nullptr);
  framed->AppendText("red words", &red, nullptr);
  framed->AppendText(" and black again", nullptr, nullptr);
  framed->FlushAppendedText();
  auto point = MakeRef<CTextBody>("point text\rtwo lines", &font, nullptr, nullptr, nullptr,
                                  &paragraph, nullptr, nullptr);
  point->PlaceFrame({1000, 2000}, 0, 1);
  for (const auto& body : {framed, point}) {
    const Bytes written = WriteObjectItems({MakeRef<CTextObject>(body)});
    ASSERT_FALSE(written.empty());
    const Bytes again = Rewritten(written);
    ASSERT_EQ(again.size(), written.size());
    // The object and its body name their shared-table indices first; what follows, the text's
    // settings, formats, frame record and engine image, comes back byte for byte.
    constexpr size_t kIndexWords = 69;
    EXPECT_TRUE(
        std::equal(written.begin() + kIndexWords, written.end(), again.begin() + kIndexWords));
    EXPECT_EQ(Rewritten(again), again);
  }
}

// The fills of a loaded text's runs, in order.
std::vector<std::optional<AttributeRecord>> RunFills(CTextBody& body,
                                                     FormatRunList* runs = nullptr) {
  TextEngine& engine = body.holder()->engine();
  const TextPosition* whole = nullptr;
  const FormatRunList* list = nullptr;
  std::vector<std::optional<AttributeRecord>> fills;
  if (TESelectAtPoint(engine, body.engineFrame(), 0, 0, 6, &whole) != TE_OK ||
      TEGetSelectionFormats(engine, whole, &list) != TE_OK || !list)
    return fills;
  if (runs) *runs = *list;
  for (const FormatRunEntry& entry : *list)
    if (entry.format) fills.push_back(CTextFormat::FromHandle(entry.format)->fill);
  return fills;
}

// A format copied from a loaded one (as a change to part of the text makes it) is stored under a
// key of its own, not the key its source was read under, which would hand its runs the source.
TEST(FormatKeys, ACopyOfALoadedFormatKeepsItsRunsThroughAWrite) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const ScopedTextClasses classes;
  const FontRecord font = TestFont(2000);
  const ParagraphFormat paragraph;
  const AttributeRecord red{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 C8 00 00")};
  const AttributeRecord blue{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 00 00 C8")};
  auto framed = MakeRef<CTextBody>("", &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                                   MakeRef<CRectPrimitive>(LongRect{0, 0, 40000, 20000}, 0));
  framed->AppendText("one ", &red, nullptr);
  framed->AppendText("two ", &blue, nullptr);
  framed->AppendText("three", &red, nullptr);
  framed->FlushAppendedText();
  std::vector<RefPtr<CDrawingObject>> loaded;
  ASSERT_TRUE(ReadObjectItems(WriteObjectItems({MakeRef<CTextObject>(framed)}), loaded));
  ASSERT_EQ(loaded.size(), 1u);
  CTextBody& body = *static_cast<CTextObject&>(*loaded[0]).GetBody();
  FormatRunList runs;
  ASSERT_EQ(RunFills(body, &runs).size(), 3u);

  // The last run takes a copy of the first run's format, with a fill of its own.
  FormatRunEntry* first = nullptr;
  FormatRunEntry* last = nullptr;
  for (FormatRunEntry& entry : runs)
    if (entry.format) (first ? last : first) = &entry;
  ASSERT_NE(last, nullptr);
  auto* copy = new CTextFormat(*CTextFormat::FromHandle(first->format), body);
  const AttributeRecord green{.code = 194, .data = FromHex("02 00 01 00 00 00 00 00 00 C8 00")};
  copy->fill = green;
  last->format = copy->handle();
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TESetSelectionFormats(body.holder()->engine(), runs, &updates), TE_OK);
  const auto fills = RunFills(body);

  std::vector<RefPtr<CDrawingObject>> again;
  ASSERT_TRUE(ReadObjectItems(WriteObjectItems(loaded), again));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(RunFills(*static_cast<CTextObject&>(*again[0]).GetBody()), fills);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[2], green);
  EXPECT_EQ(fills[0], red);
}

}  // namespace
}  // namespace crv
