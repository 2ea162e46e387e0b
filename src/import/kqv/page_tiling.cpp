/*
 * Spreads a drawing object over the tiles its bounds touch, one layer per tile, moving each copy
 * back by its tile's offset. PlaceOnPages finds the tile range, then hands the object to
 * PlaceOnFirstPage or walks the tiles column by column. The divisor and the tiling answer stay in
 * reader.page, so placing one object affects the next.
 */
#include "import/kqv/page_tiling.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "import/kqv/legacy_reader.h"
#include "model/sheets.h"

namespace crv {
namespace {

constexpr int32_t kDivisorBase = 32768;

// Both ends are inclusive, and the default is the single tile (0, 0).
struct TileRange {
  int32_t firstColumn = 0;
  int32_t lastColumn = 0;
  int32_t firstRow = 0;
  int32_t lastRow = 0;
};

// Tiles only with positive sizes; otherwise everything lies on the first tile.
TileRange TouchedTiles(const LegacyPageGeometry& page, const Rect16& bounds) {
  if (!page.divisor || page.tileWidth <= 0 || page.tileHeight <= 0) return {};
  const int32_t width = page.tileWidth;
  const int32_t height = page.tileHeight;
  // Right and bottom are exclusive: with tiles 100 wide, right = 200 ends in column 1, not 2.
  return {bounds.left / width, (bounds.right - 1) / width, bounds.top / height,
          (bounds.bottom - 1) / height};
}

bool PlaceOnFirstPage(CLegacyReader& reader, RefPtr<CDrawingObject> object,
                      const TileRange& tiles) {
  CLayer* layer = reader.SelectLayer(0);
  if (!layer) return false;
  layer->objects().AddTail(std::move(object));
  reader.page.lastColumn = std::max(reader.page.lastColumn, tiles.lastColumn);
  reader.page.lastRow = std::max(reader.page.lastRow, tiles.lastRow);
  return true;
}

LongPoint TileShift(const CLegacyReader& reader, int32_t column, int32_t row) {
  return {Saturate<int32_t>(-static_cast<double>(reader.page.tileWidth) * column * reader.scale()),
          Saturate<int32_t>(-static_cast<double>(reader.page.tileHeight) * row * reader.scale())};
}

}  // namespace

bool PlaceOnPages(CLegacyReader& reader, const RefPtr<CDrawingObject>& object,
                  const Rect16& bounds) {
  LegacyPageGeometry& page = reader.page;
  // A zero divisor is filled in here and stays for later objects: tiles 1000 high give 32, so
  // column 2, row 3 selects layer 3 + 32 * 2 = 67. A height of 1 gives 32768, which the cap brings
  // within int16_t.
  if (!page.divisor && page.tileHeight > 0)
    page.divisor = static_cast<int16_t>(std::min(kDivisorBase / page.tileHeight, 0x7FFF));
  TileRange tiles = TouchedTiles(page, bounds);
  if (page.tilingAnswer & kTileOntoFirstPage) return PlaceOnFirstPage(reader, object, tiles);
  // Wholly before the first tile.
  if (tiles.lastColumn < 0 || tiles.lastRow < 0) return true;
  tiles.firstColumn = std::max(tiles.firstColumn, 0);
  tiles.firstRow = std::max(tiles.firstRow, 0);
  const bool beyondFirst = tiles.lastColumn > 0 || tiles.lastRow > 0;
  // While tilingAsked stays set the hook is not called again, and its answer holds for later
  // objects.
  if (beyondFirst && !page.tilingAsked) {
    page.tilingAsked = true;
    if (auto* hook = reader.tilingHook()) page.tilingAnswer = hook();
    if (page.tilingAnswer & kTileOntoFirstPage) return PlaceOnFirstPage(reader, object, tiles);
  }
  // Keeps the first tile touched, which need not be tile 0: columns 2 to 4 become column 2.
  if (page.tilingAnswer & kTileFirstOnly) {
    tiles.lastColumn = tiles.firstColumn;
    tiles.lastRow = tiles.firstRow;
  }
  const int64_t count =
      int64_t{tiles.lastColumn - tiles.firstColumn + 1} * (tiles.lastRow - tiles.firstRow + 1);
  // Checked before the loop, so an object over the limit leaves no copies behind.
  if (count > kMaxTilesPerObject) return false;
  RefPtr<CDrawingObject> placed;
  LongPoint shifted{0, 0};
  for (int32_t column = tiles.firstColumn; column <= tiles.lastColumn; ++column) {
    for (int32_t row = tiles.firstRow; row <= tiles.lastRow; ++row) {
      CLayer* layer = reader.SelectLayer(int32_t{row} + int32_t{page.divisor} * column);
      if (!layer) return false;
      RefPtr<CDrawingObject> copy = placed ? placed->CloneObject() : object;
      if (!copy) return false;
      const LongPoint shift = TileShift(reader, column, row);
      // A clone already carries the shift of the copy before it, so only the difference is
      // applied: from -100 to -200 moves it by -100.
      copy->Offset(LongPoint{WrapSub(shift.x, shifted.x), WrapSub(shift.y, shifted.y)});
      shifted = shift;
      layer->objects().AddTail(copy);
      placed = std::move(copy);
    }
  }
  return true;
}

}  // namespace crv
