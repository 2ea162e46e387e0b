/*
 * Copies, writes and reads one raster image row by row through the raster library. Write and Read
 * must agree on field order, on rows running from the last to the first, and on the row length,
 * which is not stored but asked of the image on both sides. An object without an image is still
 * written, as fields with no rows.
 */
#include "scene3d/records/image3d.h"

#include "base/arithmetic.h"

namespace crv {

namespace {

// What the raster library answers for a missing image.
constexpr int32_t kNoImage = -1;

int32_t TypeOf(const RasterImage* image) { return image ? GetRasterType(image) : kNoImage; }
int32_t WidthOf(const RasterImage* image) { return image ? GetRasterWidth(image) : kNoImage; }
int32_t HeightOf(const RasterImage* image) { return image ? GetRasterHeight(image) : kNoImage; }
int32_t RowBytesOf(const RasterImage* image) { return image ? GetRasterRowBytes(image) : 0; }

}  // namespace

// The base copy takes the name along. If the new raster cannot be made, the copy simply holds no
// image, so callers must check for null.
CImage3D::CImage3D(const CImage3D& source) : CObject3D(source) {
  RasterImage* from = source.image.get();
  if (!from) return;
  RasterImagePtr copy =
      CreateRasterImage(static_cast<int16_t>(GetRasterType(from)), GetRasterWidth(from),
                        GetRasterHeight(from), static_cast<int16_t>(GetRasterResolution(from)));
  if (!copy) return;
  for (int32_t row = GetRasterHeight(from); row-- > 0;) CopyRasterRow(from, copy.get(), row);
  image = std::move(copy);
}

uint32_t CImage3D::StatedSize() const {
  // The product wraps at 16 bits: 300 row bytes by 300 rows is 90000, stated as 24464 + 14 =
  // 24478. Read skips the header, so large images still load. Without an image the product is 0 x
  // -1 and the size 14.
  const auto rows = static_cast<uint16_t>(WrapMul(RowBytesOf(image.get()), HeightOf(image.get())));
  return uint32_t{rows} + kImage3DFieldBytes;
}

bool CImage3D::Write(CObjectStream3D& stream) const {
  RasterImage* raster = image.get();
  const auto type = static_cast<int16_t>(TypeOf(raster));
  // The raster library's 16-bit values, sign-extended.
  const int32_t width = static_cast<int16_t>(WidthOf(raster));
  const int32_t height = static_cast<int16_t>(HeightOf(raster));
  // The last field is the resolution, written as 0 whatever the image has; Read hands that stored
  // value to the new image.
  if (!stream.BeginWrite(kImage3DTypeId, StatedSize()) ||
      !stream.stream().WriteFields(type, width, height, int32_t{0}))
    return false;
  // The rows as the image keeps them (packed for one bit a pixel), the last first.
  const auto rowBytes = static_cast<size_t>(RowBytesOf(raster));
  for (int32_t row = height; raster && row-- > 0;) {
    const uint8_t* bytes = GetRasterRow(raster, 0, row, false);
    if (!bytes || !stream.stream().Write(bytes, rowBytes)) return false;
  }
  return stream.EndWrite(kImage3DTypeId);
}

bool CImage3D::Read(CObjectStream3D& stream) {
  int16_t type = 0;
  int32_t width = 0, height = 0, resolution = 0;
  if (!stream.SkipHeader() || !stream.stream().ReadFields(type, width, height, resolution))
    return false;
  // The old image goes before the new one is made. From here a failure leaves the object with no
  // image or a partly filled one, so a caller must drop it, as ReadObject3D does.
  image.reset();
  image = CreateRasterImage(type, Wrap<int16_t>(width), Wrap<int16_t>(height),
                            Wrap<int16_t>(resolution));
  if (!image) return false;
  const auto rowBytes = static_cast<size_t>(GetRasterRowBytes(image.get()));
  for (int32_t row = GetRasterHeight(image.get()); row-- > 0;) {
    uint8_t* bytes = GetRasterRow(image.get(), 0, row, true);
    if (!bytes || !stream.stream().Read(bytes, rowBytes)) return false;
  }
  uint32_t end = 0;
  return stream.EndRead(end);
}

}  // namespace crv
