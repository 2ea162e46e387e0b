// The 3D object that owns one raster image and carries it through a scene's stream: a header,
// the raster type and size, then the rows raw in the image's own layout from the bottom row up.
#pragma once

#include <cstdint>

#include "image/store/raster_image.h"
#include "scene3d/records/object3d.h"

namespace crv {

inline constexpr uint32_t kImage3DTypeId = 0x1310;
// The header's stated size beyond the rows: type, width, height, resolution.
inline constexpr uint32_t kImage3DFieldBytes = 14;

class CImage3D final : public CObject3D {
 public:
  CImage3D() = default;
  // Copies every row into an image of its own; without one when it cannot be made.
  CImage3D(const CImage3D& source);
  CImage3D& operator=(const CImage3D&) = delete;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CImage3D>(*this); }
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  uint32_t TypeId() const override { return kImage3DTypeId; }

  // What the header states: the 16-bit product of row bytes and height, and 14.
  uint32_t StatedSize() const;

  RasterImagePtr image;
};

}  // namespace crv
