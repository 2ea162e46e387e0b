// Copying the text of an object list: copies of linked frames form a new chain of their own.
#include "model/objects/text_copies.h"

#include <gtest/gtest.h>

#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/rect_primitive.h"
#include "support/model/scoped_registry.h"
#include "text/objects/frame_chain.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

RefPtr<CTextBody> FramedBody(const char* text, const LongRect& frame) {
  FontRecord font;
  font.height = 500;
  const ParagraphFormat paragraph;
  return MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                            MakeRef<CRectPrimitive>(frame, 0));
}

// The cast relies on the object holding a CTextBody. A null result stays null through it, which
// the test below checks before using the pointer.
const CTextBody* BodyOf(const CDrawingObject* object) {
  return static_cast<const CTextBody*>(GetTextBody(object));
}

TEST(TextCopies, LinkedFramesAreCopiedAsANewChainInTheirOrderAndShapesStayShared) {
  const ScopedRegistry registry;
  const auto firstBody = FramedBody("flowing text", {0, 0, 5000, 2000});
  const auto secondBody = FramedBody("", {0, 3000, 5000, 5000});
  ASSERT_TRUE(firstBody->LinkTo(*secondBody));
  const auto first = MakeRef<CTextObject>(firstBody);
  const auto second = MakeRef<CTextObject>(secondBody);
  const auto shape = MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, 10, 10}, 0));
  auto group = MakeRef<CGroupObject>();
  // The second frame sits inside a group and comes before the first in the list. Copying in list
  // order would reverse the chain, so the order has to come from the original chain.
  group->AddChild(second);
  CObjectList list;
  list.AddTail(group);
  list.AddTail(shape);
  list.AddTail(first);

  // The list is changed in place: entries that contain linked text are replaced by copies, while
  // the path shape keeps its pointer.
  ASSERT_TRUE(CopyListWithTextChains(list));
  EXPECT_EQ(list[1], shape);
  // The group is replaced because a linked frame lies inside it, although it is no text object
  // itself.
  EXPECT_NE(list[0], group);
  EXPECT_NE(list[2], first);
  const auto* copiedGroup = dynamic_cast<const CGroupObject*>(list[0].get());
  ASSERT_NE(copiedGroup, nullptr);
  const CTextBody* copyOfFirst = BodyOf(list[2].get());
  const CTextBody* copyOfSecond = BodyOf(copiedGroup->children()[0].get());
  ASSERT_NE(copyOfFirst, nullptr);
  ASSERT_NE(copyOfSecond, nullptr);
  // A chain of the copies, in the originals' order, apart from the original chain.
  ASSERT_NE(copyOfFirst->GetChain(), nullptr);
  EXPECT_EQ(copyOfFirst->GetChain(), copyOfSecond->GetChain());
  EXPECT_NE(copyOfFirst->GetChain(), firstBody->GetChain());
  EXPECT_EQ(copyOfFirst->FirstInChain(), copyOfFirst);
  // First to second, as in the originals, although the list visits the second one earlier.
  EXPECT_EQ(copyOfFirst->NextInChain(copyOfFirst), copyOfSecond);
  // Copying only reads the original chain, which still has its two bodies in order.
  EXPECT_EQ(firstBody->GetChainLength(), 2u);
  EXPECT_EQ(firstBody->NextInChain(firstBody.get()), secondBody.get());
}

}  // namespace
}  // namespace crv
