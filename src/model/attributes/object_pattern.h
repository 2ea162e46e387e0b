// The fill whose tile is a drawing object: a group repeated across the filled figure in rows, in
// columns or once, scaled, spaced, shifted from row to row, offset, turned as a whole or tile by
// tile, and mirrored all over or in alternation, over an optional background and optionally
// recoloured. The figure's outline clips the tiles. Registered under SVC_OBJECT_PATTERN.
#pragma once

#include <cstdint>
#include <memory>

#include "base/ref_ptr.h"
#include "color/color_record.h"
#include "model/drawing_object.h"
#include "paint/fill.h"

namespace crv {

class CRiffStream;

inline constexpr ItemTag kItemObjectPattern = 0x000000C5;  // code 197
inline constexpr uint32_t kObjectPatternWordsSize = 28;
inline constexpr ItemTag kTagPatternColors = 0x800000C4;
inline constexpr ItemTag kTagPatternColorsEnd = 0x800000C5;

// `CObjectPattern::recolourMode` bits.
inline constexpr uint16_t kRecolourOutlines = 0x0001;
inline constexpr uint16_t kRecolourFills = 0x0002;
// `CObjectPattern::mirrorAxes` bits.
inline constexpr uint16_t kMirrorAcrossY = 0x0001;  // y factor -1
inline constexpr uint16_t kMirrorAcrossX = 0x0002;  // x factor -1
// A tile side of no length is laid out this long, in world units.
inline constexpr int32_t kEmptyTileSide = 352;
// The most tiles one render places, each counted with the objects its tile stands for (as many
// as a whole drawing may); a pattern that would need more fails the render.
inline constexpr int64_t kMaxPatternTiles = int64_t{1} << 20;

enum PatternTileMode : uint16_t { kTileRows = 0, kTileColumns = 1, kTileOnce = 2 };
enum PatternRotationMode : uint16_t { kTurnPattern = 0, kTurnEachTile = 1 };
enum PatternMirrorMode : uint16_t {
  kMirrorNone = 0,
  kMirrorEveryTile = 1,
  kMirrorAlternateTiles = 2,
  kMirrorAlternateLines = 3,
};

class CObjectPattern final : public CFill {
 public:
  CObjectPattern();
  // The tile is cloned.
  CObjectPattern(const CObjectPattern& other);
  CObjectPattern& operator=(const CObjectPattern&) = delete;

  // Stores a clone of `tile` centred on the origin; null leaves no tile.
  void SetObject(CDrawingObject* tile);
  const RefPtr<CDrawingObject>& tile() const { return tile_; }
  void SetForeColor(const ColorRecord& color) { foreColor = color; }
  void SetStyle(uint16_t mode) { recolourMode = mode; }
  void SetBackColorOn(uint16_t on) { backColorOn = on; }
  void SetTileMode(uint16_t mode) { tileMode = mode; }
  void SetTileOffset(int16_t x, int16_t y) {
    xOffset = x;
    yOffset = y;
  }

  // Clips to the figure, lays the background and the tiles; answers the last tile's drawing
  // result (true when none was drawn).
  [[nodiscard]] bool Render(CRenderContext& context, CElementList& list) const override;
  std::unique_ptr<CFill> Clone() const override;
  // Every setting and both colours agree, and the tiles hold the same children.
  bool IsEqual(const CFill& other) const override;
  void DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const override;
  // The foreground colour, and the background colour.
  const ColorRecord& GetColor() const override { return foreColor; }
  const ColorRecord& GetBackColor() const override { return backColor; }
  bool SetColor(const ColorRecord& color) override;
  bool SetBackColor(const ColorRecord& color) override;
  // `stream` must be a CRiffStream: the record holds an object frame.
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;
  // The class data after the service id, up to its closing tag; and the whole record.
  [[nodiscard]] bool Read(CRiffStream& stream);
  [[nodiscard]] bool Write(CRiffStream& stream) const;

  ColorRecord foreColor = kBlackColor;
  uint16_t recolourMode = kRecolourOutlines | kRecolourFills;
  ColorRecord backColor = kWhiteColor;
  uint16_t backColorOn = 1;
  uint16_t useBoundsStack = 1;
  uint16_t tileMode = kTileOnce;
  // Percent.
  uint16_t xScale = 100;
  uint16_t yScale = 100;
  // Percent of the tile's width and height.
  int16_t xSpacing = 0;
  int16_t ySpacing = 0;
  // Percent of a tile side, from one row (or column) to the next.
  int16_t shift = 0;
  // Percent of the tile size in rows and columns, of the area in one tile.
  int16_t xOffset = 0;
  int16_t yOffset = 0;
  AngleTenths angle = 0;
  uint16_t rotationMode = kTurnEachTile;
  uint16_t mirrorMode = kMirrorNone;
  uint16_t mirrorAxes = 0;

 private:
  RefPtr<CDrawingObject> tile_;
};

// The factory under SVC_OBJECT_PATTERN: a new pattern read from the stream, or null.
std::unique_ptr<CFill> CreateObjectPattern(CRiffStream& stream);

}  // namespace crv
