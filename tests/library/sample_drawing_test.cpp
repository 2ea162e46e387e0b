// The default sample, which the viewer opens and the README shows, holds every kind of drawing
// object and draws.
#include <gtest/gtest.h>

#include <set>

#include "library/page_fit.h"
#include "model/objects/group.h"
#include "support/library/library_fixture.h"

namespace crv {
namespace {

// The object's own kind goes in before the descent, so a group counts as well as what it holds,
// and the recursion reaches children at any depth. A kind met twice leaves the set as it is.
void CollectKinds(const CDrawingObject& object, std::set<ObjectKind>& kinds) {
  kinds.insert(object.kind());
  if (const auto* group = dynamic_cast<const CGroupObject*>(&object))
    for (const auto& child : group->children()) CollectKinds(*child, kinds);
}

TEST_F(LibraryTest, TheDefaultSampleHoldsEveryKindOfObjectAndDraws) {
  void* drawing = LOADDRAWING(SourcePath("samples/poster.kq8").c_str());
  ASSERT_NE(drawing, nullptr);
  std::set<ObjectKind> kinds;
  const CSheet* sheet = FindCurrentSheet(*static_cast<CDrawingDocument*>(drawing));
  ASSERT_NE(sheet, nullptr);
  for (const auto& layer : sheet->layers())
    for (const auto& object : layer->objects()) CollectKinds(*object, kinds);
  // Other kinds may turn up as well; only the lack of one of these five fails, and the message
  // gives its number.
  for (const ObjectKind kind : {ObjectKind::PathShape, ObjectKind::Text, ObjectKind::Bitmap,
                                ObjectKind::Scene, ObjectKind::Dimension})
    EXPECT_TRUE(kinds.contains(kind)) << int(kind);

  std::vector<uint32_t> pixels(800 * 600, 0x00FFFFFF);
  // The surface is laid over `pixels` at 3200 bytes to the row, so the vector has to outlive it.
  HDC surface = CreateSurfaceDC(pixels.data(), 800, 600, 800 * 4);
  const RECT whole{0, 0, 800, 600};
  EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0);
  DeleteDC(surface);
  EXPECT_EQ(FREEDRAWING(drawing), 1);
}

}  // namespace
}  // namespace crv
