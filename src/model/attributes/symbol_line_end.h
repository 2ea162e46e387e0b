// Line ends drawn from drawing objects: at each end of an open outline, one of the fourteen
// standard symbols or a custom symbol (a group), sized by the line's width, shifted, turned and
// mirrored as that end's settings say. Registered under SVC_SYMBOL_LINE_END.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/ref_ptr.h"
#include "model/attribute_block.h"
#include "model/drawing_object.h"
#include "paint/line_end.h"

namespace crv {

class CRiffStream;

inline constexpr ItemTag kItemSymbolEnds = 0x000000C6;  // code 198
inline constexpr uint32_t kSymbolEndsWordsSize = 36;
inline constexpr ItemTag kTagStartSymbol = 0x800000C6;
inline constexpr ItemTag kTagStartSymbolEnd = 0x800000C7;
inline constexpr ItemTag kTagEndSymbol = 0x800000C8;
inline constexpr ItemTag kTagEndSymbolEnd = 0x800000C9;

// `SymbolEndSettings::mirror` bits.
inline constexpr uint16_t kSymbolMirrorAcross = 0x0001;  // y factor -1
inline constexpr uint16_t kSymbolMirrorAlong = 0x0002;   // x factor -1
inline constexpr uint16_t kStandardSymbolCount = 14;
// `sizeFactor` value that sizes a symbol by 2 x width + kAutoSizeExtra.
inline constexpr int16_t kAutoSizeFactor = -1;
inline constexpr double kAutoSizeExtra = 2381;

struct SymbolEndSettings {
  // 1..14 a standard symbol, 0 none.
  uint16_t style = 0;
  // A group centred on the origin; drawn instead of the standard symbol.
  RefPtr<CDrawingObject> symbol;
  // Percent.
  uint16_t xScale = 100;
  uint16_t yScale = 100;
  // Percent of the symbol box.
  int16_t xOffset = 0;
  int16_t yOffset = 0;
  AngleTenths rotation = 0;
  uint16_t mirror = 0;
  // Nonzero: the line's style and colour; 0: the default pen and fill.
  uint16_t useLineAttributes = 1;
};

class CSymbolLineEnd final : public CLineEnd {
 public:
  CSymbolLineEnd() : CLineEnd(LE_SYMBOL) {}
  CSymbolLineEnd(uint16_t startStyle, uint16_t endStyle);
  CSymbolLineEnd(uint16_t startStyle, CDrawingObject* endSymbol);
  // Each symbol is cloned.
  CSymbolLineEnd(const CSymbolLineEnd& other);
  CSymbolLineEnd& operator=(const CSymbolLineEnd&) = delete;

  // Store the style and drop that end's custom symbol.
  void SetStartStyle(uint16_t style);
  void SetEndStyle(uint16_t style);
  // Store a clone of `symbol` centred on the origin; null drops the symbol.
  void SetStartSymbol(CDrawingObject* symbol);
  void SetEndSymbol(CDrawingObject* symbol);

  std::unique_ptr<CLineEnd> Clone() const override;
  // Symbols compare by their children's identity.
  bool IsEqual(const CLineEnd& other) const override;
  // Always true: what drawing a symbol answers is not passed on.
  [[nodiscard]] bool Draw(CRenderContext& context, const LineEndGeometry& ends,
                          const CLineStyle* lineStyle) const override;
  uint32_t StreamSize() const override { return 2; }
  // `stream` must be a CRiffStream: the record holds object frames.
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;
  [[nodiscard]] bool Read(CRiffStream& stream);
  [[nodiscard]] bool Write(CRiffStream& stream) const;

  SymbolEndSettings start;
  SymbolEndSettings end;
  // World units a cosmetic line counts as, times sizeFactor.
  uint16_t nominalWidth = 3175;
  // Symbol size in line widths, or kAutoSizeFactor.
  int16_t sizeFactor = 4;
};

// The factory under SVC_SYMBOL_LINE_END: a new object read from the stream, or null.
std::unique_ptr<CLineEnd> CreateSymbolLineEnd(CRiffStream& stream);

// The registered record of line ends that hold no custom symbol, as their factory keeps it; none
// for ends with a custom symbol, whose record needs the drawing stream.
std::optional<AttributeRecord> StandardSymbolLineEndRecord(const CSymbolLineEnd& ends);

// The line width the symbols are sized by, in world units.
double LineWidthForEnds(const CSymbolLineEnd& ends, const CLineStyle* lineStyle,
                        CRenderContext* context);
// How far the standard symbols reach back into a wide geometric line; true when either is
// nonzero.
bool LineEndInsets(const CLineStyle* lineStyle, CRenderContext* context, int32_t& startInset,
                   int32_t& endInset, const CLineEnd* lineEnds);
void ApplyLineEndInsets(LongPoint& first, LongPoint& second, int32_t firstInset,
                        int32_t secondInset);

}  // namespace crv
