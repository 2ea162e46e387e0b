// A face that text has needed, open in FreeType, with the design metrics that realised fonts scale
// and caches of its advances and outlines. Faces are opened on first use and kept.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/fonts/engine_export.h"
#include "platform/fonts/faces/font_catalog.h"
#include "platform/fonts/glyphs/design_outline.h"

namespace crv::platform::fonts {

// Design units of the face, y up.
struct FaceDesign {
  double unitsPerEm = 1000;
  double ascent = 0;  // Of the cell: the "win" values where the face has them.
  double descent = 0;
  double externalLeading = 0;
  double averageWidth = 0;
  double maxAdvance = 0;
  double underlinePosition = 0;  // Of the line's middle, negative below the baseline.
  double underlineThickness = 0;
  double strikeoutPosition = 0;  // Of the line's bottom.
  double strikeoutThickness = 0;
  int weight = 400;
  bool italic = false;
  bool fixedPitch = false;
  uint8_t family = 0;   // FF_ROMAN and the rest.
  bool symbol = false;  // Its characters are codes of its own, not of a code page.
  // From the header tables, for enumeration.
  uint32_t cellHeight = 0;
};

class CRV_FONT_ENGINE LoadedFace {
 public:
  // Null when FreeType cannot read the file.
  static std::unique_ptr<LoadedFace> Open(const FaceFile& file);
  ~LoadedFace();
  LoadedFace(const LoadedFace&) = delete;
  LoadedFace& operator=(const LoadedFace&) = delete;

  const FaceFile& File() const { return file_; }
  const FaceDesign& Design() const { return design_; }

  // The glyph of a character of a code page, or of a symbol face's own code; 0 when it has none.
  unsigned GlyphOf(uint16_t code, int codePage) const;
  unsigned GlyphOfCodePoint(uint32_t codePoint) const;

  // Design units; emboldened glyphs are wider by the stroke they gain.
  double Advance(unsigned glyph, bool embolden);
  // Empty for a blank glyph or one that cannot be read.
  const DesignOutline& Outline(unsigned glyph, bool embolden);
  double EmboldenStrength() const { return design_.unitsPerEm / 24; }

 private:
  LoadedFace(const FaceFile& file, FT_Face face);
  void ReadDesign();
  unsigned GlyphIn(FT_CharMap map, uint32_t code) const;

  FaceFile file_;
  FT_Face face_;
  FaceDesign design_;
  FT_CharMap unicode_ = nullptr;
  FT_CharMap symbolCodes_ = nullptr;  // Microsoft's symbol map, or a Type 1 face's own encoding.
  bool symbolCodesArePrivateUse_ = false;
  std::unordered_map<unsigned, double> advances_;
  std::unordered_map<uint64_t, DesignOutline> outlines_;
};

// FreeType, started when first needed and never shut down, like the faces; null if it cannot start.
FT_Library FreeTypeLibrary();

// The open face for the file, opening it if it is not yet; null when it cannot be read.
CRV_FONT_ENGINE LoadedFace* OpenFace(const FaceFile& file);
// The files opened so far, readable or not.
CRV_FONT_ENGINE size_t CountOpenFaces();

}  // namespace crv::platform::fonts
