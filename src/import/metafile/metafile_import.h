// Playing a metafile into legacy records: state records are replayed on a reference context or
// tracked here, drawing records become records with coordinates in the reference context's
// device units, carrying the pen, brush and font selected when they were drawn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "image/dib_image.h"
#include "import/kqv/legacy_reader.h"
#include "import/kqv/legacy_record.h"

namespace crv {

// What a slot of the metafile's object table holds.
enum MetafileObjectType : uint8_t {
  MOT_NONE = 0,
  MOT_PEN = 1,
  MOT_BRUSH = 2,
  MOT_FONT = 3,
  MOT_REGION = 4,
  MOT_PATTERN_BRUSH = 5,
  MOT_PALETTE = 6,
};

// The tile of a pattern brush. A monochrome tile's image is black and white, and takes the
// colours in force where it paints: the text colour for black, the background colour for white.
struct PatternTile {
  std::shared_ptr<const CDibImage> image;
  bool monochrome = false;
};

struct MetafileImportContext {
  CLegacyReader* reader = nullptr;
  LegacyRecordChain* output = nullptr;
  Rect16* bounds = nullptr;
  std::vector<uint8_t> handleTypes;
  bool tableMade = false;
  bool lastResult = true;
  LOGFONT font{};
  LOGPEN pen{};
  LOGBRUSH brush{};
  int objectCount = 0;
  COLORREF patternBrushColor = 0;
  bool patternBrush = false;
  // The tiles of the pattern brushes by slot, and that of the one selected; none for a brush
  // whose pattern is not read.
  std::vector<PatternTile> patterns;
  PatternTile pattern;
  HDC textContext = nullptr;
  uint16_t metafileVersion = 0;
  uint16_t headerObjects = 0;
  // How many times wider than on the reference context the pens are drawn.
  double penScale = 1.0;
  // The cells behind the texts of the record being handled, in device units, when the background
  // mode is opaque: they are painted in the background colour before the texts.
  std::vector<Rect16> textBackgrounds;
};

// Plays `metafile` on `reference` into records appended to `output`; true when every record was
// played and the last one succeeded. Records built before a failure are freed. The pens are made
// `penScale` times as wide as on `reference`.
[[nodiscard]] bool PlayMetafileToRecords(HMETAFILE metafile, HDC reference, HDC textContext,
                                         LegacyRecordChain& output, Rect16* outputBounds,
                                         CLegacyReader& reader, double penScale = 1.0);

// The enumeration's callback: false stops the enumeration.
bool PROCESS_META_REC(HDC dc, HANDLETABLE* objects, const METARECORD* record, int objectCount,
                      void* context);

// Sizes from logical to device units, without the origins.
void ExtentToDevice(HDC dc, std::span<POINT> points);

// The record's parameters, read only where they are present.
class MetaParameters {
 public:
  explicit MetaParameters(const METARECORD& record);
  size_t count() const { return count_; }
  bool Has(size_t words) const { return count_ >= words; }
  uint16_t Word(size_t index) const;
  int16_t Int(size_t index) const { return static_cast<int16_t>(Word(index)); }
  uint32_t Long(size_t index) const { return Word(index) | uint32_t{Word(index + 1)} << 16; }
  // The bytes from parameter `index` on; empty past the end.
  std::span<const uint8_t> BytesFrom(size_t index) const;

 private:
  const uint8_t* bytes_;
  size_t count_;
};

// Strip bitmap records of the blit records; null when a record holds no usable bitmap.
std::unique_ptr<LegacyRecord> BuildDeviceBitmapRecord(MetafileImportContext& context, HDC dc,
                                                      const MetaParameters& p, uint16_t function);
std::unique_ptr<LegacyRecord> BuildDibRecord(MetafileImportContext& context, HDC dc,
                                             const MetaParameters& p, uint16_t function);
// The packed DIB of a DibCreatePatternBrush record as an image; null when it is none we read.
std::shared_ptr<const CDibImage> ReadPatternDib(std::span<const uint8_t> dib);
// The tile of a CreatePatternBrush record's bitmap, as it paints: its top left 8 x 8 pixels,
// repeated when it is smaller. No image when the bitmap is damaged.
PatternTile ReadPatternBitmap(std::span<const uint8_t> record);
// The tile of a DibCreatePatternBrush record's parameters; no image when it is none we read.
PatternTile ReadDibPatternBrush(std::span<const uint8_t> record);
// Device point of a logical point, saturated to 16 bits.
Point16 ToDevice(HDC dc, int x, int y);

}  // namespace crv
