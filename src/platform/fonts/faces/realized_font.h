// A logical font realised at a device: the face chosen for it, its scale in device units, its
// metrics, and the advances, outlines and masks of its characters, each made once and kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crvrendr/fonts.h"
#include "platform/fonts/engine_export.h"
#include "platform/fonts/faces/loaded_face.h"
#include "platform/fonts/glyphs/design_outline.h"
#include "platform/fonts/glyphs/glyph_mask.h"

namespace crv::platform::fonts {

// Dots per inch across and down. Fonts are sized in device units; the resolution gives the
// default height, the aspect and what text metrics report.
struct DeviceResolution {
  int32_t dpiX = 96;
  int32_t dpiY = 96;

  bool operator==(const DeviceResolution&) const = default;
};

// One character of a text: a byte, or a lead byte << 8 | its trail byte.
struct TextCharacter {
  uint16_t code = 0;
  uint8_t bytes = 1;
};

struct GlyphRef {
  LoadedFace* face = nullptr;
  unsigned glyph = 0;
};

// A bar across the text, in device units from the baseline, y up.
struct TextBar {
  double position = 0;  // Of its top edge.
  double thickness = 1;
};

class CRV_FONT_ENGINE RealizedFont {
 public:
  // The font for `font` (sizes in device units) at `resolution`, made once for each such pair
  // while it stays among the recently used. Null only when the system has no usable face.
  static std::shared_ptr<RealizedFont> Realize(const LOGFONT& font, DeviceResolution resolution);

  ~RealizedFont();
  RealizedFont(const RealizedFont&) = delete;
  RealizedFont& operator=(const RealizedFont&) = delete;

  const LOGFONT& Request() const { return request_; }
  const TEXTMETRIC& Metrics() const { return metrics_; }
  // The face asked for when it exists (under a classic name too), else the one used in its place.
  const std::string& FaceName() const { return faceName_; }
  const LoadedFace& Face() const { return *face_; }
  bool DoubleByte() const { return metrics_.tmCharSet == SHIFTJIS_CHARSET; }
  // The escapement, radians anticlockwise.
  double Angle() const { return angle_; }

  // The characters of a text, its double-byte ones whole; a lone lead byte at the end is a byte.
  std::vector<TextCharacter> Decode(std::string_view text) const;

  // The distance to the next character in device units, rounded: unhinted, as designed.
  int32_t Advance(uint16_t code);
  // The sum of the advances across and tmHeight down.
  SIZEL Extent(std::string_view text);

  // The glyph that shows the character: the face's own, another face's that has the character,
  // or the face's sign for a missing character.
  GlyphRef Glyph(uint16_t code);
  // The character's outline in device units, y up from the pen position, upright.
  DesignOutline Outline(uint16_t code);
  // The character as drawn, turned by the escapement; made once while the font's masks stay
  // within their budget.
  std::shared_ptr<const GlyphMask> Mask(uint16_t code);

  TextBar Underline() const { return underline_; }
  TextBar Strikeout() const { return strikeout_; }

 private:
  RealizedFont(const LOGFONT& font, DeviceResolution resolution, LoadedFace& face,
               std::string faceName);
  void Scale();
  void FillMetrics();
  void PlaceBars();
  int CodePage() const;
  void DropMasks();
  // Design units of `face` to device units, y up.
  Affine DesignToDevice(const LoadedFace& face) const;

  LOGFONT request_;
  DeviceResolution resolution_;
  LoadedFace* face_;
  std::string faceName_;
  int32_t height_ = 0;  // As asked, or the default for 0.
  double em_ = 0;       // Device units.
  double scaleX_ = 0;   // Device units per design unit of the face.
  double scaleY_ = 0;
  double shear_ = 0;  // Slant that stands in for an italic the face lacks.
  bool embolden_ = false;
  double angle_ = 0;
  TEXTMETRIC metrics_{};
  TextBar underline_, strikeout_;
  std::unordered_map<uint16_t, GlyphRef> glyphs_;
  std::unordered_map<uint16_t, int32_t> advances_;
  std::unordered_map<uint16_t, std::shared_ptr<const GlyphMask>> masks_;
  size_t maskBytes_ = 0;
};

// What matching and realising a font need of a logical one: its face name up to 32 bytes.
CRV_FONT_ENGINE std::string FaceNameOf(const LOGFONT& font);

}  // namespace crv::platform::fonts
