// The end of a KQV import: page setups, sheet fills and layer attributes from what the records
// said, and the section put into the document or taken out again.
#include <algorithm>
#include <memory>
#include <string>

#include "base/arithmetic.h"
#include "color/color_record.h"
#include "import/convert/convert_record.h"
#include "import/kqv/kqv_import.h"
#include "import/kqv/legacy_reader.h"
#include "model/attribute_block.h"
#include "model/document.h"
#include "model/sheets.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"

namespace crv {
namespace {

constexpr PropertyKey kPropertyName = 5;
constexpr int16_t kSectionRoleImported = 1;

struct PageBox {
  double width = 0;
  double height = 0;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// An edge outside 0..size is taken from its partner where that one is sound.
void RepairEdges(double size, double& low, double& high) {
  const auto inside = [size](double v) { return v > 0 && v <= size; };
  // High is mirrored only when it lies in the far half; otherwise the new low edge would land
  // beyond it, so 0 is used.
  if (low < 0 || low > size) low = inside(high) && high >= size - high ? size - high : 0;
  if (high < 0 || high > size) high = inside(low) && low <= size / 2 ? size - low : size;
}

// The box spans all tiles, and lastColumn and lastRow count from zero. Margins 10 and 10 around a
// tile of 180, with lastColumn 1 and scale 1, give a width of 400 and a right edge of 390.
PageBox MeasurePage(const CLegacyReader& reader) {
  const LegacyPageGeometry& page = reader.page;
  const double scale = reader.scale();
  PageBox box;
  box.width = (static_cast<double>(page.left) + page.tileWidth + page.right) *
              (page.lastColumn + 1.0) * scale;
  box.height = (static_cast<double>(page.top) + page.tileHeight + page.bottom) *
               (page.lastRow + 1.0) * scale;
  box.left = page.left * scale;
  box.top = page.top * scale;
  box.right = box.width - page.right * scale;
  box.bottom = box.height - page.bottom * scale;
  RepairEdges(box.width, box.left, box.right);
  RepairEdges(box.height, box.top, box.bottom);
  return box;
}

void SetUpLayer(CLayer& layer, const LegacyLayerInfo& info) {
  const ColorRecord color = ColorFromColorRef(info.color);
  const CDashedLineStyle pen(color, 0);
  const CSolidFill solid(color);
  const auto line = AttributeRecordOf<CLineStyle>(&pen, kAttributeCodeLineStyle);
  const auto fill = AttributeRecordOf<CFill>(&solid, kAttributeCodeFill);
  layer.SetLineStyle(line ? &*line : nullptr, 0);
  layer.SetFill(fill ? &*fill : nullptr, 0);
  (void)layer.properties().SetValue(kPropertyFlag, static_cast<int16_t>(info.flags & 1));
  layer.setAttributeFlags(info.attributeWord);
  (void)layer.properties().SetValue(kPropertyVisible, info.visible ? 1 : 0);
  if (info.name) (void)layer.properties().SetString(kPropertyName, *info.name);
}

void BuildDocument(CLegacyReader& reader, CSheetSet& sheets) {
  // A successful import opens on its first sheet, whichever sheet the records selected last.
  if (reader.result && reader.currentSheet()) sheets.setCurrentSheet(0);
  const PageBox box = MeasurePage(reader);
  const auto whole = [](double v) { return Saturate<int32_t>(v); };
  const CSolidFill paperColor(ColorFromColorRef(reader.page.color));
  const auto paper = AttributeRecordOf<CFill>(&paperColor, kAttributeCodeFill);
  for (auto& sheet : sheets.sheets()) {
    // The first argument is 1 only for a page wider than it is tall; a square page gets 0.
    // Saturation keeps oversized measurements within int32_t.
    SetPageSetup(box.height < box.width ? 1 : 0, whole(box.width), whole(box.height),
                 {whole(box.left), whole(box.top), whole(box.right), whole(box.bottom)},
                 kLetterPageSetup, sheet->pageSetup());
    sheet->SetFill(paper ? &*paper : nullptr, 0);
    const auto layers = static_cast<int16_t>(std::min<size_t>(sheet->layers().size(), 0x7FFF));
    // The index is capped at the last layer, so index 5 on a sheet with three layers becomes 2. A
    // sheet without layers gets -1; ImportLegacyFile drops such sheets after a successful read.
    sheet->setCurrentLayer(std::min<int16_t>(reader.sheetLayerIndex, int16_t(layers - 1)));
    for (size_t number = 0; number < sheet->layers().size(); ++number) {
      // Layer information is looked up by position alone, so layer 2 of each sheet gets the same
      // settings. A layer with no entry is left as it was.
      if (const LegacyLayerInfo* info = reader.LayerInfo(number))
        SetUpLayer(*sheet->layers()[number], *info);
    }
  }
  // Freed only after the last sheet, because the loop above asks for the same entries again on
  // each one.
  reader.FreeLayerInfo();
}

void AddFirstPage(CSheetSet& sheets) {
  auto sheet = std::make_unique<CSheet>();
  sheet->layers().push_back(std::make_unique<CLayer>());
  sheet->setCurrentLayer(0);
  sheets.sheets().push_back(std::move(sheet));
  sheets.setCurrentSheet(0);
}

bool ReadDrawing(CLegacyReader& reader, CDrawingDocument& document, CSheetSet& sheets,
                 const std::string& fileName, HGLOBAL memory) {
  if (!reader.Open(fileName, 0x20, 0, memory)) return false;
  reader.SetTarget(&document, &sheets);
  if (!RunRecordLoop(reader)) reader.result = false;
  if (reader.Close() == -1) reader.result = false;
  // A readable drawing that created no sheet still yields one page with one layer, added before
  // BuildDocument so that it gets the page setup too.
  if (reader.result && sheets.sheets().empty()) {
    AddFirstPage(sheets);
    (void)reader.SelectLayer(0);
  }
  // Runs even after a failed read, which also frees the layer information; the caller then
  // discards the section.
  BuildDocument(reader, sheets);
  return reader.result;
}

}  // namespace

bool ImportLegacyFile(CDrawingDocument& document, const char* fileName, HGLOBAL memory) {
  auto owned = std::make_unique<CSheetSet>();
  CSheetSet& sheets = *owned;
  // The section joins the document before reading starts. Moving the unique_ptr does not move the
  // sheet set, so the reference stays valid.
  document.sections().push_back(std::move(owned));
  bool result = false;
  {
    // The inner scope destroys the reader, which was given a pointer to the sheet set, before a
    // failed import deletes that set.
    CLegacyReader reader;
    result = ReadDrawing(reader, document, sheets, fileName ? fileName : "", memory);
  }
  auto& sections = document.sections();
  if (!result) {
    // The section is found by address, so removal does not depend on its still being the last one.
    std::erase_if(sections, [&](const auto& section) { return section.get() == &sheets; });
    return false;
  }
  (void)sheets.properties().SetValue(kPropertySectionRole, kSectionRoleImported);
  std::erase_if(sheets.sheets(), [](const auto& sheet) { return sheet->layers().empty(); });
  return true;
}

}  // namespace crv
