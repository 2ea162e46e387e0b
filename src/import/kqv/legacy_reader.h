// The context of one KQV import or metafile conversion: the input, the record pool, the tables
// that records refer to (fills, patterns, fonts, layers), page geometry, units and the host's
// hooks. Metafile conversion uses a reader without input.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crvrendr/types.h"
#include "import/kqv/kqv_input.h"
#include "import/kqv/legacy_record.h"

namespace crv {

class CDrawingDocument;
class CObjectPattern;
class CLayer;
class CSheet;
class CSheetSet;

constexpr uint16_t kLegacyUnitsPerInch = 480;
constexpr size_t kLegacyLayerCount = 64;
constexpr size_t kFillDefinitionCount = 64;
constexpr uint8_t kFirstPatternIndex = 32;
constexpr size_t kPatternCount = 32;
// The Windows LOGFONT of 16-bit code: the face name starts at byte 18.
constexpr size_t kLogFontSize = 50;
constexpr size_t kLogFontFaceOffset = 18;
constexpr size_t kLogFontFaceSize = 32;

struct LegacyLayerInfo {
  uint16_t flags = 0;
  uint16_t visible = 1;
  uint32_t attributeWord = 0;
  std::optional<std::string> name;
  uint32_t color = 0;
};

// A logical font, or a two-character name from opcode 2.
struct LegacyFont {
  bool logical = false;
  std::array<uint8_t, kLogFontSize> logFont{};
  std::string shortName;
  std::string_view FaceName() const;
};

struct LegacyPageGeometry {
  int16_t tileWidth = 0;
  int16_t tileHeight = 0;
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  uint32_t color = 0xFFFFFFFF;
  int32_t lastColumn = 0;
  int32_t lastRow = 0;
  int16_t divisor = 0;
  bool tilingAsked = false;
  uint16_t tilingAnswer = 0;
};

// The hooks a host may register; the library registers none.
using KqvExtensionHook = uint16_t(class CLegacyReader* reader, uint16_t opcode, uint16_t count);
using KqvTilingHook = uint16_t();
using KqvHostHandler = uint16_t(class CLegacyReader* reader);

// Bits of the tiling hook's answer.
enum TilingAnswer : uint16_t {
  kTileOntoFirstPage = 0x01,
  kTileFirstOnly = 0x02,
};

class CLegacyReader {
 public:
  CLegacyReader();
  CLegacyReader(const CLegacyReader&) = delete;
  CLegacyReader& operator=(const CLegacyReader&) = delete;
  ~CLegacyReader();

  // Opens the file, or with an empty name the block; the result flag.
  bool Open(const std::string& fileName, uint16_t openMode, uint16_t highestVersion,
            HGLOBAL memory);
  // 1 closed, -1 closing failed, 0 nothing was open.
  int Close();
  // The input state alone, for a conversion that reads records from elsewhere.
  bool OpenInputBuffer();
  void CloseInputBuffer();
  KqvInput* input() const { return input_.get(); }

  // Passes over the pending record unless the host's handler takes it.
  bool SkipRecord();

  // The sheets being built; the reader does not own them.
  void SetTarget(CDrawingDocument* document, CSheetSet* sheets);
  CDrawingDocument* document() const { return document_; }
  CSheetSet* sheets() const { return sheets_; }
  CSheet* currentSheet() const { return currentSheet_; }
  // Makes `page` the current sheet and the current layer number its current layer, appending
  // sheets and layers until they exist; null when they cannot be made.
  CLayer* SelectLayer(int32_t page);

  // The index of the first logical font of that face, or -1.
  int16_t FindLegacyFont(std::string_view faceName) const;
  // Appends a logical font unless one of its face is in the table already.
  bool AddLegacyFont(std::span<const uint8_t, kLogFontSize> logFont);
  void SetFont(size_t number, std::span<const uint8_t, kLogFontSize> logFont);
  void AddShortFontName(std::string_view name);
  const std::vector<LegacyFont>& fonts() const { return fonts_; }
  bool fontsAreLogical() const { return fontsAreLogical_; }

  LegacyLayerInfo& CurrentLayerInfo();
  const LegacyLayerInfo* LayerInfo(size_t number) const;
  void FreeLayerInfo();

  // World units per file unit.
  double scale() const { return scale_; }
  void SetUnits(uint16_t unitsPerInch, bool metric);
  void SetMetric(bool metric) { SetUnits(unitsPerInch_, metric); }
  uint16_t unitsPerInch() const { return unitsPerInch_; }
  bool metric() const { return metric_; }

  KqvExtensionHook* extensionHook() const { return extension_; }
  KqvTilingHook* tilingHook() const { return tiling_; }
  void ClearTilingHook() { tiling_ = nullptr; }

  CLegacyRecordPool pool;
  std::array<std::array<uint8_t, 5>, kFillDefinitionCount> fillDefinitions{};
  std::array<std::array<uint8_t, 8>, kPatternCount> patterns{};
  LegacyPageGeometry page;
  bool result = false;
  // The object records read so far, children and embedded objects included.
  size_t objectsRead = 0;
  uint16_t currentLayerNumber = 0;
  // The opcode 16 value.
  int16_t sheetLayerIndex = 0;
  uint16_t nextStringId = 750;
  // Sheets-section values of opcode 26 before it is read.
  int16_t unitValues[3] = {16, 16, 1};
  // Converted objects go into their target list, never onto pages.
  bool keepOffPages = false;
  // The second number of the last font adjustment found, added to line spacing.
  double fontAdjustment = 0.0;
  // The line height the editing-controller insertion added before the last paragraph it typed.
  int32_t rememberedHeight = 0;
  // The pattern of the compound path being converted, from its geometry to its fill.
  std::unique_ptr<CObjectPattern> objectPattern;

 private:
  std::unique_ptr<KqvInput> input_;
  CDrawingDocument* document_ = nullptr;
  CSheetSet* sheets_ = nullptr;
  CSheet* currentSheet_ = nullptr;
  // Indexes the font table.
  void IndexFont(size_t number);
  void ForgetFont(size_t number);

  std::vector<LegacyFont> fonts_;
  // The first logical font of each face, so that a lookup does not walk a table that grows with
  // every font a metafile creates.
  std::unordered_map<std::string, int16_t> firstFontOfFace_;
  bool fontsAreLogical_ = true;
  std::array<std::unique_ptr<LegacyLayerInfo>, kLegacyLayerCount> layers_;
  uint16_t unitsPerInch_ = kLegacyUnitsPerInch;
  bool metric_ = false;
  double scale_ = 25400.0 / kLegacyUnitsPerInch;
  KqvExtensionHook* extension_ = nullptr;
  KqvTilingHook* tiling_ = nullptr;
  ReadProgressHook* progress_ = nullptr;
};

}  // namespace crv
