// The font objects behind HFONT: the logical font a caller made, which a device context realises
// when text needs it. The stock fonts are such objects too.
#pragma once

#include "crvrendr/fonts.h"
#include "platform/gdi/gdi_objects.h"

namespace crv::platform::fonts {

class LogicalFont final : public Font {
 public:
  explicit LogicalFont(const LOGFONT& font) : logical(font) {}
  size_t Describe(std::span<uint8_t> out) const override { return DescribeAs(logical, out); }

  LOGFONT logical;
};

// The logical font of a selected font object; the system font for one that is not ours.
[[nodiscard]] LOGFONT LogicalFontOf(const Font* font);

}  // namespace crv::platform::fonts
