// The drawing object that places a text body in a drawing. It holds one counted reference to its
// body, forwards attributes, bounds and drawing to it, and frames it in the drawing stream; the
// body points back at the object that installed it, uncounted. The variant is the same object
// under another stream code.
#pragma once

#include <cstdint>

#include "model/drawing_object.h"
#include "text/objects/text_body.h"

namespace crv {

constexpr uint16_t kCodeTextObject = 0x5E;
constexpr uint16_t kCodeTextObjectVariant = 0x64;
// What GetFlags answers for framed text, and always for the variant.
constexpr uint32_t kFramedTextFlags = 16;
constexpr uint32_t kTextVariantFlags = 28;
// Bit of the draw state that asks for the frame instead of the text.
constexpr uint32_t kDrawTextFrame = 0x80;

class CTextObject : public CDrawingObject {
 public:
  // A non-null body is held and owned by the new object.
  explicit CTextObject(RefPtr<CTextBody> body = nullptr);
  // The copy has a copy of the body.
  CTextObject(const CTextObject& other);
  ~CTextObject() override;

  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  bool DrawContent(CRenderContext& context, uint32_t state) override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CTextObject>(*this); }
  bool Read(CRiffStream& stream) override;
  bool Write(CRiffStream& stream) override;
  uint32_t GetFlags() const override;
  uint32_t CountObjects() const override { return 1; }

  // The attributes live in the body; line ends are not kept.
  void SetLineStyle(const AttributeRecord* style, uint16_t flags) override;
  void SetLineEnds(const AttributeRecord*, uint16_t) override {}
  void SetFill(const AttributeRecord* fill, uint16_t flags) override;
  void SetEffect(const AttributeRecord* effect, uint16_t flags) override;
  void SetFontRecord(const FontRecord* font, uint16_t flags) override;
  const AttributeRecord* GetLineStyle() const;
  const AttributeRecord* GetLineEnds() const { return nullptr; }
  const AttributeRecord* GetFill() const;
  const AttributeRecord* GetEffect() const;
  const FontRecord* GetFontRecord() const;

  // False, changing nothing, for a null body.
  bool SetBody(RefPtr<CTextBody> body);
  CTextBody* GetBody() const { return body_.get(); }
  // Each installs a changed copy of the body when the value differs.
  void SetTextAlignment(int16_t alignment);
  void SetTextVerticalAlignment(int16_t code);
  const CRefObject* TextChainCell() const override;
  bool LinkChainCopies(std::span<const ObjectCopy> copies) const override;

 protected:
  CTextObject(RefPtr<CTextBody> body, uint16_t code);
  CTextObject(const CTextObject& other, bool variant);
  uint16_t code() const { return code_; }
  bool StoresIdentityTransformIn0100() const override;
  CRefObject* TextBody() const override { return body_.get(); }

 private:
  // The body is this object's own: a shared one is copied first.
  void CopyOnWrite();
  void TakeFlags(uint16_t mask, uint16_t flags);
  bool ReadBody(CRiffStream& stream);
  bool WriteBody(CRiffStream& stream);
  bool DrawFrame(CRenderContext& context, uint32_t state);

  RefPtr<CTextBody> body_;
  uint16_t code_ = kCodeTextObject;
};

class CTextObjectVariant final : public CTextObject {
 public:
  explicit CTextObjectVariant(RefPtr<CTextBody> body = nullptr);
  CTextObjectVariant(const CTextObjectVariant& other) : CTextObject(other, true) {}

  RefPtr<CRefObject> Clone() const override { return MakeRef<CTextObjectVariant>(*this); }
  uint32_t GetFlags() const override { return kTextVariantFlags; }
};

// Makes the object classes that the drawing stream names by their codes, and forgets them.
void RegisterTextObjectClasses();
void UnregisterTextObjectClasses();

}  // namespace crv
