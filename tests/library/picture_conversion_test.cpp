// A metafile picture on a device that cannot play metafiles is converted into drawing objects,
// and answers as they draw.
#include <gtest/gtest.h>

#include <memory>

#include "crvrendr/gdi.h"
#include "device/postscript/ps_device.h"
#include "model/objects/metafile_picture.h"
#include "model/objects/picture_holder.h"
#include "render/context/render_context.h"
#include "support/library/library_fixture.h"
#include "support/platform/metafile_scene.h"

namespace crv {
namespace {

constexpr uint16_t kPostScriptContext = 3;

RefPtr<CPictureHolder> RectanglesPicture() {
  // A metafile rectangle record lists its corners backwards, as bottom, right, top, left, so this
  // is the box from (100, 100) to (900, 900).
  const std::vector<uint16_t> rectangle = {META_RECTANGLE, 900, 900, 100, 100};
  // Two records are needed for the abort check below: stopping after the first must leave
  // something undrawn.
  const std::vector<uint8_t> bits = MetafileOf({rectangle, rectangle}, 0);
  auto picture = MakeRef<CMetafilePicture>();
  picture->SetMetafile(SetMetaFileBitsEx(static_cast<uint32_t>(bits.size()), bits.data()),
                       MM_ANISOTROPIC, 1000, 1000);
  picture->SetBounds({0, 0, 10000, 10000});
  return MakeRef<CPictureHolder>(picture);
}

TEST_F(LibraryTest, AConvertedPictureAnswersAsItsObjectsDraw) {
  const TemporaryFolder folder;
  RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
  device->OpenEpsFile((folder / "picture.eps").c_str(), 0, kEpsNoHeader, nullptr, 72,
                      {0, 0, 800, 600});
  // Held by pointer so that it can be destroyed before the document is ended.
  auto context = std::make_unique<CRenderContext>();
  context->Init(kPostScriptContext);
  ASSERT_TRUE(context->AttachDevice(device));
  ASSERT_TRUE(context->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
  ASSERT_TRUE(device->StartDoc("picture", nullptr) && device->StartPage());
  const RefPtr<CPictureHolder> holder = RectanglesPicture();
  // With no abort procedure set, both rectangles are drawn and the holder reports success; this is
  // the baseline for the refused draw that follows.
  EXPECT_TRUE(holder->Draw(*context, 0, 0));
  // Stopped after its first object, the picture is not drawn.
  context->SetAbortProc([](CRenderContext&) { return false; });
  EXPECT_FALSE(holder->Draw(*context, 0, 0));
  context->SetAbortProc(nullptr);
  (void)device->EndPage();
  // The context goes after the page ends and before EndDoc; the device outlives it through the
  // test's own reference.
  context.reset();
  (void)device->EndDoc();
}

}  // namespace
}  // namespace crv
