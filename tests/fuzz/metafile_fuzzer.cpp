// A metafile's bits: played on a surface by the platform, and, held by a picture in a drawing,
// drawn to a surface (played again) and through the PostScript device (converted into objects).
#include "crvrendr/gdi.h"
#include "fuzz_drawing.h"
#include "model/objects/metafile_picture.h"
#include "model/objects/picture_holder.h"

namespace {

constexpr int kSide = 64;
constexpr int16_t kExtent = 2000;  // the picture's size in its own units
constexpr crv::LongRect kBounds{0, 0, 25400, 19050};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  crv::fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<uint32_t>(size), data);
  if (!metafile) return 0;
  std::vector<uint32_t> pixels(kSide * kSide, 0x00FFFFFF);
  if (HDC dc = CreateSurfaceDC(pixels.data(), kSide, kSide, kSide * 4)) {
    (void)PlayMetaFile(dc, metafile);
    DeleteDC(dc);
  }
  auto picture = crv::MakeRef<crv::CMetafilePicture>();
  picture->SetMetafile(metafile, MM_ANISOTROPIC, kExtent, kExtent);
  picture->SetBounds(kBounds);
  crv::CObjectList objects;
  objects.AddTail(crv::MakeRef<crv::CPictureHolder>(picture));
  crv::fuzz::DrawObjects(objects);
  return 0;
}
