// A Windows metafile embedded in a drawing with its picture size and the world rectangle it is
// drawn into. Raster devices play it; other devices draw it as drawing objects converted from it.
#pragma once

#include <cstdint>
#include <vector>

#include "crvrendr/gdi.h"
#include "model/objects/data_blob.h"
#include "model/objects/group.h"

namespace crv {

constexpr ItemTag kTagMetafilePicture = 0x800000A0;
constexpr ItemTag kTagMetafilePictureEnd = 0x800000A1;

// The picture size and its metafile; no metafile when `metafile` is null.
struct MetafilePict {
  int16_t mapMode = 0;
  int16_t xExtent = 0;
  int16_t yExtent = 0;
  HMETAFILE metafile = nullptr;
};

// Turns a metafile into a group of drawing objects; the importer installs it at start-up. The
// group is laid out from the origin at ten world units to the unit of the picture's size, times
// `sx` across and `sy` down (both positive): stretched as the picture plays when placed, its pens
// and texts sized as they play there.
using MetafileConverter = RefPtr<CGroupObject>(HMETAFILE metafile, int16_t xExtent, int16_t yExtent,
                                               double sx, double sy);
void SetMetafileConverter(MetafileConverter* converter);

class CMetafilePicture final : public CDataBlob {
 public:
  CMetafilePicture() : CDataBlob(1, 0, 0) {}
  CMetafilePicture(const CMetafilePicture&) = delete;
  ~CMetafilePicture() override;

  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t flags) override;
  // A metafile picture cannot be copied.
  RefPtr<CDataBlob> Copy() const override { return nullptr; }
  uint32_t GetFlags() const override { return kPictureFlags; }
  // After the holder has read the service id.
  [[nodiscard]] bool Read(CRiffStream& stream) override;
  bool DrawContent(CRenderContext& context, uint32_t flags) override;
  [[nodiscard]] bool Write(CRiffStream& stream) override;

  // Takes the metafile over; its bytes are what the picture stores.
  void SetMetafile(HMETAFILE metafile, int16_t mapMode, int16_t xExtent, int16_t yExtent);
  void SetBounds(const LongRect& bounds) { bounds_ = bounds; }
  const MetafilePict& picture() const { return picture_; }
  const LongRect& bounds() const { return bounds_; }

 private:
  static constexpr uint32_t kPictureFlags = 0x00001F1C;
  bool MeasureBounds(CRenderContext& context);

  MetafilePict picture_;
  // The stored bytes, kept so that the picture writes back what it read.
  std::vector<uint8_t> bits_;
  LongRect bounds_ = kEmptyLongRect;
  uint16_t resolution_ = 0;
};

// The factory under SVC_METAFILE_PICTURE: a new picture, not yet read.
RefPtr<CDataBlob> CreateMetafilePicture();
// Its contents as drawing objects stretched over its bounds, where it plays, owned by the caller;
// null without a metafile or a converter.
RefPtr<CGroupObject> ConvertMetafileToObjects(const CMetafilePicture& picture);

}  // namespace crv
