// The drawing object that places an embedded foreign object in a drawing: a metafile picture, or
// the kept bytes of a class this library does not know. The embedded object lives in a chunk of
// its own ("drbb"), between the chunks of the object stream, and is made by a factory that the
// service registry names, so that hosts can supply embedded classes.
#pragma once

#include <cstdint>

#include "crvrendr/mmio.h"
#include "model/drawing_object.h"
#include "model/objects/data_blob.h"

namespace crv {

constexpr ItemTag kTagPictureHolder = 0x8000005A;
constexpr ItemTag kTagPictureHolderEnd = 0x8000005B;
// The last item of a chunk before the embedded object's own; with the token flag the object is
// kept as raw tokens when its class is missing.
constexpr ItemTag kTagEmbeddedObject = 0x20000052;
constexpr ItemTag kTagEmbeddedTokens = 0x28000052;
constexpr FOURCC kEmbeddedChunk = mmioFOURCC('d', 'r', 'b', 'b');
constexpr FOURCC kResumedObjectsChunk = mmioFOURCC('d', 'r', 'a', 'd');
// Draw flag: a picture holder draws the rectangle of its bounds only.
constexpr uint32_t kDrawPictureFrame = 0x2000;

// A registered embedded class whose service operation is 2 reads itself while it is made.
using EmbeddedObjectReader = RefPtr<CDataBlob>(CRiffStream& stream);

class CPictureHolder final : public CDrawingObject {
 public:
  explicit CPictureHolder(RefPtr<CDataBlob> inner = nullptr)
      : CDrawingObject(ObjectKind::PictureHolder), inner_(std::move(inner)) {}
  // Shares the inner object.
  CPictureHolder(const CPictureHolder& other) = default;

  // The inner object's bounds under the holder's transform; empty without one.
  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  bool DrawContent(CRenderContext& context, uint32_t state) override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CPictureHolder>(*this); }
  bool Read(CRiffStream& stream) override;
  bool Write(CRiffStream& stream) override;
  uint32_t GetFlags() const override;
  uint32_t CountObjects() const override;

  // Drops the bounds: they were the old object's.
  void SetInner(RefPtr<CDataBlob> inner);
  CDataBlob* GetInner() const { return inner_.get(); }

 private:
  static constexpr uint32_t kEmptyHolderFlags = 28;
  bool DrawFrame(CRenderContext& context);
  // After the marker: the "drbb" chunk, then on in "drad".
  bool ReadEmbedded(CRiffStream& stream, ItemTag marker);
  RefPtr<CDataBlob> MakeEmbedded(CRiffStream& stream, ItemTag marker, bool& failed);
  bool WriteEmbedded(CRiffStream& stream);

  RefPtr<CDataBlob> inner_;
};

}  // namespace crv
