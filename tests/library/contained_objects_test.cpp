// Text, dimension lines and 3D scenes are drawing objects like any other: inside a group, a
// clipped group or the tile of an object pattern, and after a memory transfer through the 3D
// conversion export, each must show on the surface, in the metafile the filter records and in an
// EPS file what it shows standing alone on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/postscript/ps_device.h"
#include "library/page_drawing.h"
#include "model/attributes/object_pattern.h"
#include "model/memory_transfer.h"
#include "model/object_list.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/rect_primitive.h"
#include "model/section_loader.h"
#include "paint/default_attributes.h"
#include "support/library/library_fixture.h"
#include "support/library/page_outputs.h"
#include "support/library/sample_objects.h"
#include "support/model/stream_fixtures.h"
#include "support/png_file.h"

namespace crv {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint32_t kPaper = 0x00FFFFFF;
// Every drawing lies on this white page, so that each fits the destination alike.
constexpr LongRect kPage{0, 0, 60000, 45000};

// Where a picture has ink, and how much.
struct Ink {
  size_t count = 0;
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
};

Ink InkOf(const Picture& picture) {
  Ink ink;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      // Near-white is paper: anti-aliased edges of the page do not count.
      const uint32_t pixel = picture.At(x, y);
      if ((pixel & 0xF0F0F0) == 0xF0F0F0) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x);
      ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}

std::ostream& operator<<(std::ostream& out, const Ink& ink) {
  return out << ink.count << " pixels in (" << ink.left << ", " << ink.top << ")-(" << ink.right
             << ", " << ink.bottom << ")";
}

// The label with dashes for spaces.
std::string FileNameOf(std::string label) {
  std::replace(label.begin(), label.end(), ' ', '-');
  return label;
}

RefPtr<CDrawingObject> WhitePage() {
  auto page = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(kPage, 0));
  const auto fill = AttributeRecordOf<CFill>(Defaults().whiteFill, kAttributeCodeFill);
  const auto line = AttributeRecordOf<CLineStyle>(Defaults().noLine, kAttributeCodeLineStyle);
  page->SetFill(&*fill, 0);
  page->SetLineStyle(&*line, 0);
  return page;
}

// Draws the file's current sheet as a caller of each output sees it.
using Output = std::function<std::optional<Picture>(const std::string& path)>;

// Puts `kind`, whose drawn bounds are `bounds`, into a container; the objects to store.
using Container = std::function<std::vector<RefPtr<CDrawingObject>>(RefPtr<CDrawingObject> kind,
                                                                    const LongRect& bounds)>;

std::vector<RefPtr<CDrawingObject>> Alone(RefPtr<CDrawingObject> kind, const LongRect&) {
  return {kind};
}

std::vector<RefPtr<CDrawingObject>> InGroup(RefPtr<CDrawingObject> kind, const LongRect&) {
  auto inner = MakeRef<CGroupObject>();
  inner->AddChild(kind);
  auto outer = MakeRef<CGroupObject>();
  outer->AddChild(inner);
  return {outer};
}

// The clip keeps the left half of the object.
std::vector<RefPtr<CDrawingObject>> InClippedGroup(RefPtr<CDrawingObject> kind,
                                                   const LongRect& bounds) {
  const LongRect clip{bounds.left - 2000, bounds.top - 2000, (bounds.left + bounds.right) / 2,
                      bounds.bottom + 2000};
  auto group = MakeRef<CGroupObjectVariant>(&clip);
  group->AddChild(kind);
  return {group};
}

// One tile, in its own colours, in the middle of a box about the object: where the object
// stood.
std::vector<RefPtr<CDrawingObject>> AsPatternTile(RefPtr<CDrawingObject> kind,
                                                  const LongRect& bounds) {
  auto tile = MakeRef<CGroupObject>();
  tile->AddChild(kind);
  CObjectPattern pattern;
  pattern.SetObject(tile.get());
  pattern.recolourMode = 0;
  pattern.backColorOn = 0;
  pattern.tileMode = kTileOnce;
  const Bytes items = WrittenItems([&](CRiffStream& s) { EXPECT_TRUE(pattern.Write(s)); });
  // The record after its code and size.
  const AttributeRecord fill{.service = SVC_OBJECT_PATTERN,
                             .data = Bytes(items.begin() + 8, items.end())};
  const LongRect box{bounds.left - 3000, bounds.top - 3000, bounds.right + 3000,
                     bounds.bottom + 3000};
  auto shape = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(box, 0));
  const auto line = AttributeRecordOf<CLineStyle>(Defaults().noLine, kAttributeCodeLineStyle);
  shape->SetFill(&fill, 0);
  shape->SetLineStyle(&*line, 0);
  return {shape};
}

// Through a memory block and READANDCONVERT3DSCENE, which turns scenes into path shapes.
std::vector<RefPtr<CDrawingObject>> Transferred(RefPtr<CDrawingObject> kind, const LongRect&) {
  CObjectList sent;
  sent.AddTail(kind);
  HGLOBAL block = 0;
  EXPECT_TRUE(WriteObjectsToMemory(block, 0x3000, 0, 0, sent));
  const HGLOBAL converted = READANDCONVERT3DSCENE(block);
  GlobalFree(block);
  EXPECT_NE(converted, 0);
  CObjectList received;
  EXPECT_TRUE(ReadObjectsFromMemory(converted, received));
  GlobalFree(converted);
  std::vector<RefPtr<CDrawingObject>> objects;
  for (size_t i = 0; i < received.size(); ++i) objects.push_back(received[i]);
  EXPECT_FALSE(objects.empty());
  return objects;
}

TEST_F(LibraryTest, TextDimensionsAndScenesDrawInEveryContainerOnEveryOutput) {
  const struct {
    const char* name;
    std::function<RefPtr<CDrawingObject>()> make;
  } kinds[] = {
      {"text",
       [] {
         return SamplePointText("Joints", 6000, {21000, 17000});
       }},
      {"dimension",
       [] {
         return SampleDimension(DimensionKind::Horizontal, {15000, 26000}, {45000, 26000},
                                {15000, 19000});
       }},
      {"scene",
       [] {
         return SampleCubeScene({30000, 22500});
       }},
  };
  const struct {
    const char* name;
    Container wrap;
    bool clips;
  } containers[] = {
      {"group", &InGroup, false},
      {"clipped group", &InClippedGroup, true},
      {"pattern", &AsPatternTile, false},
      {"transfer", &Transferred, false},
  };
  const struct {
    const char* name;
    Output draw;
  } outputs[] = {{"surface", &OnSurface},
                 {"metafile", [](const std::string& path) { return ThroughMetafile(path); }},
                 {"eps", &InEps}};

  for (const auto& kind : kinds) {
    const LongRect bounds = kind.make()->GetDrawnBounds(GetTaskRenderContext());
    const auto fileOf = [&](const Container& wrap, const std::string& name) {
      Bytes objects = ItemsOf(*WhitePage());
      for (const auto& object : wrap(kind.make(), bounds)) {
        const Bytes items = ItemsOf(*object);
        objects.insert(objects.end(), items.begin(), items.end());
      }
      return OneSheetFile({objects}, name + ".kq8");
    };
    const std::string alone = fileOf(&Alone, std::string(kind.name) + "-alone");
    std::optional<Ink> onSurface;
    for (const auto& output : outputs) {
      const std::optional<Picture> expected = output.draw(alone);
      ASSERT_TRUE(expected) << kind.name << " on " << output.name;
      const Ink standing = InkOf(*expected);
      ASSERT_GT(standing.count, 500u) << kind.name << " on " << output.name;
      // Every output places the object where the surface does.
      if (!onSurface) onSurface = standing;
      EXPECT_NEAR(standing.left, onSurface->left, 4) << kind.name << " on " << output.name;
      EXPECT_NEAR(standing.top, onSurface->top, 4) << kind.name << " on " << output.name;
      EXPECT_NEAR(standing.right, onSurface->right, 4) << kind.name << " on " << output.name;
      EXPECT_NEAR(standing.bottom, onSurface->bottom, 4) << kind.name << " on " << output.name;
      for (const auto& container : containers) {
        const std::string label =
            std::string(kind.name) + " in " + container.name + " on " + output.name;
        const std::optional<Picture> picture =
            output.draw(fileOf(container.wrap, FileNameOf(label)));
        if (!picture) {
          ADD_FAILURE() << label << " does not draw";
          continue;
        }
        (void)WritePng(PicturePath("contained-" + FileNameOf(label) + ".png"), picture->pixels,
                       kWidth, kHeight);
        const Ink ink = InkOf(*picture);
        if (container.clips) {
          // The left half stays as it was, the right half goes.
          EXPECT_NEAR(ink.left, standing.left, 2) << label << ": " << ink;
          EXPECT_LT(ink.right, (standing.left + standing.right) / 2 + 4) << label << ": " << ink;
          EXPECT_GT(ink.count, standing.count / 5) << label << ": " << ink;
          EXPECT_LT(ink.count, standing.count * 4 / 5) << label << ": " << ink;
          continue;
        }
        EXPECT_NEAR(ink.left, standing.left, 2) << label << ": " << ink << " for " << standing;
        EXPECT_NEAR(ink.top, standing.top, 2) << label << ": " << ink << " for " << standing;
        EXPECT_NEAR(ink.right, standing.right, 2) << label << ": " << ink << " for " << standing;
        EXPECT_NEAR(ink.bottom, standing.bottom, 2) << label << ": " << ink << " for " << standing;
        // Text clipped in software on a metafile comes out a little bolder.
        EXPECT_NEAR(double(ink.count), double(standing.count), standing.count / 4.0)
            << label << ": " << ink << " for " << standing;
      }
    }
  }
}

}  // namespace
}  // namespace crv
