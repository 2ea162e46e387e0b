#include <gtest/gtest.h>

#include <algorithm>

#include "model/primitives/rect_primitive.h"
#include "support/model/scoped_registry.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"
#include "support/text/objects/test_texts.h"
#include "support/text/objects/text_streams.h"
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

}  // namespace
}  // namespace crv
