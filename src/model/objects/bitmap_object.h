// Bitmap objects: a source rectangle of a raster image stretched into a destination rectangle
// with a raster operation. The image lives in a shared payload, so that copies of a bitmap share
// one image. A bitmap is never rotated, skewed or mirrored: such transforms are refused or turned
// into a move and a positive scale.
#pragma once

#include "image/image_ref.h"
#include "model/drawing_object.h"

namespace crv {

// The SRCCOPY ternary raster operation.
constexpr uint32_t kRopSourceCopy = 0x00CC0020;

// The image of one or more bitmap objects.
class CBitmapPayload final : public CRefObject {
 public:
  // Empty: the stream reader fills it.
  CBitmapPayload() = default;
  // Takes the image over.
  explicit CBitmapPayload(CCachedImage& image) : image_(image, true) {}
  explicit CBitmapPayload(CDibImage& image) : image_(image, true) {}
  explicit CBitmapPayload(CVbmImage& image) : image_(image, true) {}
  // Copies the image.
  CBitmapPayload(const CBitmapPayload& other) : CRefObject(other), image_(other.image_) {}

  RefPtr<CRefObject> Clone() const override { return MakeRef<CBitmapPayload>(*this); }
  // Called after kTagPayloadFrame.
  [[nodiscard]] bool Read(CRiffStream& stream);
  [[nodiscard]] bool Write(CRiffStream& stream);

  const CImageRef& image() const { return image_; }

 private:
  CImageRef image_;
};

class CBitmapObject final : public CDrawingObject {
 public:
  CBitmapObject(RefPtr<CBitmapPayload> payload, const LongRect& source, const LongRect& destination,
                uint32_t rop);
  // Shares the payload.
  CBitmapObject(const CBitmapObject& other) = default;

  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  bool DrawContent(CRenderContext& context, uint32_t state) override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CBitmapObject>(*this); }
  bool Read(CRiffStream& stream) override;
  bool Write(CRiffStream& stream) override;
  uint32_t GetFlags() const override { return kBitmapFlags; }
  uint32_t CountObjects() const override { return 1; }
  // A mirror moves the image to the mirrored place and keeps it upright.
  void ScaleAbout(DoublePoint centre, double sx, double sy) override;
  // Rotations, skews and envelopes are refused; a mirror becomes a move and a positive scale.
  void SetTransform(const CObjectTransform& transform) override;

  // The fill is the only attribute a bitmap keeps.
  void SetLineStyle(const AttributeRecord*, uint16_t) override {}
  void SetLineEnds(const AttributeRecord*, uint16_t) override {}
  void SetEffect(const AttributeRecord*, uint16_t) override {}
  void SetFontRecord(const FontRecord*, uint16_t) override {}

  CBitmapPayload* payload() const { return payload_.get(); }
  void SetPayload(RefPtr<CBitmapPayload> payload);
  const LongRect& source() const { return source_; }
  const LongRect& destination() const { return destination_; }
  // Each invalidates the bounds.
  void SetSource(const LongRect& source) {
    source_ = source;
    InvalidateBounds();
  }
  void SetDestination(const LongRect& destination) {
    destination_ = destination;
    InvalidateBounds();
  }
  uint32_t rop() const { return rop_; }

 protected:
  // The fill does not change where a bitmap draws, so its bounds stay.
  void AttributesChanged() override {}

 private:
  static constexpr uint32_t kBitmapFlags = 0x00011F1C;
  [[nodiscard]] bool ReadPlacement(CRiffStream& stream);
  [[nodiscard]] bool ReadPayloadFrame(CRiffStream& stream);
  bool DrawFrame(CRenderContext& context) const;
  // Moves and scales the object so that its drawn bounds fill `target`.
  void FitDrawnBounds(const CMatrix& toTarget);

  RefPtr<CBitmapPayload> payload_;
  LongRect source_;
  LongRect destination_;
  uint32_t rop_;
};

// The payload of a bitmap object, or null for another kind.
CBitmapPayload* GetPayload(const CDrawingObject* object);

}  // namespace crv
