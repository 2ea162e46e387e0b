// The format object behind every run of engine text. The engine keeps, per run, an opaque
// handle: the address of one of these. It owns copies of the run's paragraph format, character
// format and font, its four attribute records, its measures (space width, line height), its tab
// stops in the engine's form and the placement of its paragraph graphic. The settings of a text
// hold their formats counted; the engine's runs name them uncounted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/ref_counted.h"
#include "base/ref_ptr.h"
#include "device/font_record.h"
#include "geometry/point_rect.h"
#include "model/attribute_block.h"
#include "model/drawable.h"
#include "text/engine/engine_types.h"
#include "text/engine/text_host.h"
#include "text/objects/text_formats.h"

namespace crv {

class CDrawingObject;
class CFill;
class CRenderContext;
class CTextBlock;
class CTextBody;
class CTextSettings;

// `CTextFormat::graphicMode`: the inline-graphic mode in bits 0-1, and a bit set while the
// graphic's bounds must be measured again.
inline constexpr uint32_t kGraphicModeMask = 0x03;
inline constexpr uint32_t kGraphicModeBefore = 1;
inline constexpr uint32_t kGraphicModeInline = 2;
inline constexpr uint32_t kGraphicRemeasure = 0x04;

// What a format is built from; every pointer may be null.
struct TextFormatSpec {
  const FontRecord* font = nullptr;
  const ParagraphFormat* paragraphFormat = nullptr;
  const CharFormat* charFormat = nullptr;
  const AttributeRecord* fill = nullptr;
  const AttributeRecord* fourthAttribute = nullptr;  // the background fill
  const AttributeRecord* lineStyle = nullptr;
  const AttributeRecord* effect = nullptr;
};

class CTextFormat final : public RefCounted {
 public:
  // Built from `spec` and measured; entered in the settings of `body` when one is given.
  CTextFormat(const TextFormatSpec& spec, CTextBody* body);
  // A copy of `source`, entered in `settings` when given, or in the settings of `body`.
  CTextFormat(const CTextFormat& source, CTextSettings* settings);
  CTextFormat(const CTextFormat& source, CTextBody& body);
  CTextFormat& operator=(const CTextFormat&) = delete;
  ~CTextFormat() override;

  // The engine's handle of this format, and back. A handle of 0 is no format.
  FormatHandle handle() const { return reinterpret_cast<FormatHandle>(this); }
  static CTextFormat* FromHandle(FormatHandle handle) {
    return reinterpret_cast<CTextFormat*>(handle);  // NOLINT: the engine hands our own back
  }

  // The font the run is drawn and measured in: the character format's own when `ownFont`.
  const FontRecord& RunFont() const;
  // The attribute objects made from the records when first drawn; an empty slot is unset.
  const RealizedAttributes& realized() const;
  // The background fill's object, or null.
  const CFill* realizedBackground() const;
  // Drops the realized objects after a record changed.
  void AttributesChanged();

  // The tab entries from a paragraph format's stops, the old ones dropped.
  void RebuildTabEntries(const ParagraphFormat& format);

  // Mode 1: the graphic stands before the paragraph's first line, whose rectangle is `line`.
  void PlaceGraphicBeforeLine(CTextBlock* holder, const LongRect& line);
  // Mode 2: the graphic stands inline at `rect`; answers how far the text after it moves right.
  int32_t PlaceInlineGraphic(CTextBlock* holder, const LongRect& rect);

  int32_t spaceWidth = 0;  // world units
  int32_t lineHeight = 0;
  int16_t extraMetric = 0;
  std::vector<TabStopEntry> tabEntries;
  uint32_t graphicMode = 0;
  uint16_t graphicPlacement = 0;
  int32_t graphicOffset = 0;
  LongPoint graphicPosition{};
  LongRect graphicBox{};
  RefPtr<CDrawingObject> graphic;
  std::unique_ptr<ParagraphFormat> paragraphFormat;
  std::unique_ptr<CharFormat> charFormat;
  std::unique_ptr<FontRecord> font;
  std::optional<AttributeRecord> fill;
  std::optional<AttributeRecord> fourthAttribute;
  std::optional<AttributeRecord> lineStyle;
  std::optional<AttributeRecord> effect;
  int32_t auxValue = 0;
  // Offsets of the run's glyphs.
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  // The key the format was read under from a format-run group; 0 otherwise.
  uint32_t streamKey = 0;
  uint16_t ownFont = 0;

 private:
  void Measure(CTextBody* body);
  mutable std::unique_ptr<RealizedAttributes> realized_;
  mutable std::unique_ptr<CFill> background_;
  mutable bool backgroundRealized_ = false;
};

// The engine's rescaling of a run: the format's font takes `font`'s height, and the measures and
// formats take the given values.
void UpdateFormatMetrics(const FontRecord& font, const ParagraphFormat& paragraph,
                         const CharFormat& character, CTextFormat& format);
// Replaces the format's graphic by a clone of the paragraph format's, in mode 1; without one the
// placement is cleared.
void SetFormatGraphic(const ParagraphFormat& paragraph, CTextFormat& format);

// The composer's line mode of an alignment code, and the baseline shift kinds that count.
uint16_t HostMapKind(int16_t alignment);
int16_t HostCheckKind(int16_t kind);

}  // namespace crv
