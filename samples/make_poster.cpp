// Makes samples/poster.kq8, the drawing that the viewer opens by default and the README shows:
// the mountain lake of tests/drawings/poster.kq8 (shapes and gradients) with the bitmap of
// shapes-bitmaps.kq8 and the extruded solid of scene-extruded-faces.kq8 placed into it, and a
// title and a dimension line made here. The library's own writers write the result.
//
//   make_poster DRAWINGS_FOLDER OUT.kq8
#include <cstdio>
#include <memory>
#include <string>

#include "dimension/dimension_text.h"
#include "dimension/linear_dimension.h"
#include "dimension/measure_units.h"
#include "library/page_fit.h"
#include "library/startup.h"
#include "model/property_bag.h"
#include "model/riff/riff_stream.h"
#include "model/section_loader.h"
#include "render/attributes/pens.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace {

using namespace crv;

// The poster is 800 by 600 pixels at 100 world units to a pixel.
constexpr LongRect kBitmapPlace{45000, 4000, 53000, 11200};
constexpr LongRect kSolidPlace{29000, 33000, 40000, 44000};
constexpr LongPoint kTitleAnchor{3000, 8200};
constexpr int32_t kTitleHeight = 3600;
// The boat's hull, and the height of its dimension line below it.
constexpr LongPoint kBoatStern{57000, 48000};
constexpr LongPoint kBoatBow{66800, 48000};
constexpr LongPoint kDimensionAnchor{61900, 52500};
constexpr int32_t kLabelHeight = 1800;
constexpr int32_t kDimensionGap = 800;
constexpr int16_t kLabelAboveTheLine = 0;
constexpr int32_t kDimensionOvershoot = 800;
constexpr uint16_t kFileVersion = 0x0200;
constexpr uint32_t kPropertiesChunk = mmioFOURCC('p', 'r', 'o', 'p');

// A solid fill of 0xRRGGBB, as an attribute record stores it.
AttributeRecord SolidFill(uint32_t rgb) {
  return {.code = kAttributeCodeFill,
          .data = {2, 0, 1, 0, 0, 0, 0, 0, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)}};
}

FontRecord SansFont(int32_t height, int16_t weight) {
  FontRecord font;
  InitFontRecord({0, height}, weight, 0, false, false, false, "Liberation Sans", 0, 0, font);
  return font;
}

struct Library {
  ~Library() { StopLibrary(); }
  const bool started = StartLibrary();
};

std::unique_ptr<CDrawingDocument> Load(const std::string& path) {
  auto document = std::make_unique<CDrawingDocument>();
  document->SetFileName(path);
  if (!LoadDrawingSections(*document, {})) return nullptr;
  return document;
}

// The objects of the current sheet's first or last layer.
CObjectList* LayerObjects(const CDrawingDocument& document, bool last = false) {
  CSheet* sheet = FindCurrentSheet(document);
  if (!sheet || sheet->layers().empty()) return nullptr;
  return &(last ? sheet->layers().back() : sheet->layers().front())->objects();
}

// The first object of `kind` in the drawing's first layer, scaled and moved so that its drawn
// bounds fill `place` at their own proportions; null when there is none.
RefPtr<CDrawingObject> PlacedObject(const CDrawingDocument& document, ObjectKind kind,
                                    const LongRect& place) {
  CObjectList* objects = LayerObjects(document);
  for (size_t i = 0; objects && i < objects->size(); ++i) {
    RefPtr<CDrawingObject> object = (*objects)[i];
    if (!object || object->kind() != kind) continue;
    const LongRect bounds = object->GetDrawnBounds();
    const double scale = std::min(double(place.right - place.left) / (bounds.right - bounds.left),
                                  double(place.bottom - place.top) / (bounds.bottom - bounds.top));
    object->Transform({.a = scale,
                       .d = scale,
                       .tx = place.left - scale * bounds.left,
                       .ty = place.top - scale * bounds.top});
    return object;
  }
  return nullptr;
}

RefPtr<CDrawingObject> Title() {
  const FontRecord font = SansFont(kTitleHeight, 700);
  const AttributeRecord white = SolidFill(0xFFFFFF);
  auto body = MakeRef<CTextBody>("Mountain Lake", &font, &white, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
  body->settings().anchor = kTitleAnchor;
  return MakeRef<CTextObject>(body);
}

// The boat's length, in centimetres.
RefPtr<CDrawingObject> BoatDimension() {
  auto label = MakeRef<CDimensionText>();
  InitFormatFromUnit(kUnitCentimeters, label->format);
  (void)label->SetValue(0);
  const FontRecord font = SansFont(kLabelHeight, 400);
  label->SetFontRecord(&font, 0);
  auto dimension = MakeRef<CLinearDimension>(
      DimensionKind::Horizontal, LinearDimensionSettings{.label = label,
                                                         .first = kBoatStern,
                                                         .second = kBoatBow,
                                                         .anchor = kDimensionAnchor,
                                                         .verticalPlacement = kLabelAboveTheLine,
                                                         .overshoot = kDimensionOvershoot,
                                                         .gap = kDimensionGap});
  // Thin white lines and a white label, whatever the layer around it would give.
  const CDashedLineStyle line(ColorRecord{.data = {0xFF, 0xFF, 0xFF, 0}});
  dimension->SetAttributes({.lineStyle = AttributeRecordOf(&line, kAttributeCodeLineStyle),
                            .fill = SolidFill(0xFFFFFF)});
  if (!dimension->Rebuild()) return nullptr;
  return dimension;
}

// The document's properties in the chunk that follows "itpd", as readers expect, then the
// sheets section.
bool WriteDrawing(const CDrawingDocument& document, CSheetSet& sheets, const std::string& path) {
  CRiffStream writer(kWriteLzw12, 0, 0, 0, kFileVersion);
  if (!writer.AllocateBuffers() || !writer.OpenForWrite(path)) return false;
  bool isList = false;
  uint32_t id = kPropertiesChunk;
  const bool written = writer.NextChunk(isList, id) == ChunkResult::Entered &&
                       WritePropertyBag(writer, document.properties()) &&
                       writer.AscendTo(0, false) && sheets.Write(writer);
  return writer.Close(written, nullptr) && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_poster DRAWINGS_FOLDER OUT.kq8\n", stderr);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const Library library;
  if (!library.started) {
    std::fputs("make_poster: cannot start the library\n", stderr);
    return 1;
  }
  const auto poster = Load(folder + "poster.kq8");
  const auto bitmaps = Load(folder + "shapes-bitmaps.kq8");
  const auto solid = Load(folder + "scene-extruded-faces.kq8");
  CObjectList* objects = poster ? LayerObjects(*poster, true) : nullptr;
  CSheetSet* sheets = poster ? FindSheetsSection(*poster) : nullptr;
  if (!objects || !sheets || !bitmaps || !solid) {
    std::fputs("make_poster: cannot load the drawings\n", stderr);
    return 1;
  }
  const RefPtr<CDrawingObject> added[] = {PlacedObject(*bitmaps, ObjectKind::Bitmap, kBitmapPlace),
                                          PlacedObject(*solid, ObjectKind::Scene, kSolidPlace),
                                          Title(), BoatDimension()};
  for (const auto& object : added) {
    if (!object) {
      std::fputs("make_poster: cannot make the sample's objects\n", stderr);
      return 1;
    }
    objects->AddTail(object);
  }
  if (!WriteDrawing(*poster, *sheets, argv[2])) {
    std::fprintf(stderr, "make_poster: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
