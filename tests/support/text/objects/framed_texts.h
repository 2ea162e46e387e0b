// Framed engine texts that the editing tests type into, and the characters they hold.
#pragma once

#include <string>

#include "model/primitives/rect_primitive.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"

namespace crv {

// Engine text in the default paragraph format, in a rectangular frame.
inline RefPtr<CTextBody> TestFramedText(const char* text, int32_t height, const LongRect& frame) {
  const FontRecord font = TestFont(height);
  const ParagraphFormat paragraph;
  return MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                            MakeRef<CRectPrimitive>(frame, 0));
}

// The characters of an engine text, paragraph ends as 18.
inline std::string EngineTextOf(CTextBody& body) {
  if (body.settings().ExportText(*body.holder()) < 0) return "<none>";
  return body.settings().text;
}

}  // namespace crv
