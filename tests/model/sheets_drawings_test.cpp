// The drawings of an independent writer, loaded into documents of sheets, layers and objects.
#include <gtest/gtest.h>

#include <map>

#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/objects/unknown_object.h"
#include "model/section_loader.h"
#include "model/sheets.h"
#include "support/model/scoped_registry.h"
#include "support/test_files.h"

namespace crv {
namespace {

struct Census {
  size_t sheets = 0;
  size_t layers = 0;
  std::map<ObjectKind, size_t> kinds;
  std::map<PrimitiveType, size_t> primitives;
  size_t hidden = 0;
  size_t unknown = 0;
  size_t withFill = 0;

  void Count(const CDrawingObject& object) {
    ++kinds[object.kind()];
    if (dynamic_cast<const CUnknownObject*>(&object)) ++unknown;
    if (!object.IsVisible()) ++hidden;
    if (object.attributes().fill) ++withFill;
    if (const CPathPrimitive* primitive = GetShapePrimitive(&object))
      ++primitives[primitive->type()];
    if (const auto* group = dynamic_cast<const CGroupObject*>(&object))
      for (const auto& child : group->children()) Count(*child);
  }
};

struct LoadedDrawing {
  explicit LoadedDrawing(const char* name) {
    RegisterService(SVC_SHEETS_SECTION, &CreateSheetsSection);
    document.SetFileName(DrawingPath(name));
    loaded = LoadDrawingSections(document, {});
    for (const auto& section : document.sections()) {
      const auto* set = dynamic_cast<const CSheetSet*>(section.get());
      if (!set) continue;
      sheets = set;
      for (const auto& sheet : set->sheets()) {
        ++census.sheets;
        for (const auto& layer : sheet->layers()) {
          ++census.layers;
          for (const auto& object : layer->objects()) census.Count(*object);
        }
      }
    }
  }

  const ScopedRegistry registry;
  CDrawingDocument document;
  const CSheetSet* sheets = nullptr;
  bool loaded = false;
  Census census;
};

// Twelve shapes are described; the file also holds a third regular polygon.
TEST(SheetsDrawings, ThePrimitivesDrawingHoldsItsShapes) {
  const LoadedDrawing drawing("shapes-primitives.kq8");
  ASSERT_TRUE(drawing.loaded);
  ASSERT_TRUE(drawing.sheets);
  EXPECT_EQ(drawing.sheets->currentSheet(), 0);
  const Census& c = drawing.census;
  EXPECT_EQ(c.kinds.at(ObjectKind::PathShape), 13u);
  // Red, green rounded, grey and empty boxes; ellipse, pie, chord and two arcs; diamond and star.
  const std::map<PrimitiveType, size_t> primitives{
      {PRIM_RECT, 4}, {PRIM_ELLIPSE, 5}, {PRIM_POLYGON, 3}, {PRIM_LINE, 1}};
  EXPECT_EQ(c.primitives, primitives);
  EXPECT_EQ(c.unknown, 0u);
}

TEST(SheetsDrawings, EveryShapesDrawingLoadsItsSheetsAndObjects) {
  const struct {
    const char* name;
    size_t minimumObjects;
  } rows[] = {{"poster.kq8", 20},
              {"shapes-current-sheet.kq8", 2},
              {"shapes-fill-rules.kq8", 2},
              {"shapes-hidden-things.kq8", 2},
              {"shapes-inherited-attributes.kq8", 2},
              {"shapes-unknown-records.kq8", 1}};
  for (const auto& [name, minimumObjects] : rows) {
    const LoadedDrawing drawing(name);
    ASSERT_TRUE(drawing.loaded) << name;
    ASSERT_TRUE(drawing.sheets) << name;
    size_t objects = 0;
    for (const auto& [kind, count] : drawing.census.kinds) objects += count;
    EXPECT_GE(objects, minimumObjects) << name;
  }
}

TEST(SheetsDrawings, TheDrawingWithUnknownRecordsKeepsItsShapesAndItsUnknownClasses) {
  const LoadedDrawing drawing("shapes-unknown-records.kq8");
  ASSERT_TRUE(drawing.sheets);
  // A red box, a blue disc, a green box inside an unknown class, an orange disc, and a shape of
  // unknown primitive; the green box again, in the group that names it by back-reference; and a
  // picture holder whose embedded class nothing here knows.
  const Census& c = drawing.census;
  EXPECT_EQ(c.kinds.at(ObjectKind::PathShape), 6u);
  EXPECT_EQ(c.kinds.at(ObjectKind::PictureHolder), 1u);
  EXPECT_EQ(c.unknown, 2u);
  EXPECT_EQ(c.primitives.at(PRIM_UNKNOWN), 1u);
}

TEST(SheetsDrawings, HiddenObjectsAndSheetsLoadAsTheyAre) {
  const LoadedDrawing hidden("shapes-hidden-things.kq8");
  EXPECT_EQ(hidden.census.hidden, 3u);
  const LoadedDrawing sheets("shapes-current-sheet.kq8");
  ASSERT_TRUE(sheets.sheets);
  EXPECT_EQ(sheets.census.sheets, 4u);
}

}  // namespace
}  // namespace crv
