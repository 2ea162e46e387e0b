// The label of a dimension line: a text object whose text is a measured length, expressed in a
// unit of measure between a prefix and a suffix. The label is stored inside its dimension line's
// record only, never as an object frame of its own.
#pragma once

#include <cstdint>
#include <string>

#include "dimension/measure_units.h"
#include "text/objects/text_object.h"

namespace crv {

constexpr ItemTag kTagDimensionText = 0x800000B4;
constexpr ItemTag kTagDimensionTextEnd = 0x800000B5;
constexpr ItemTag kItemDimensionFormat = 176;

// The label classes: text objects that show a value. A body given at construction is centred
// on the label's origin.
class CDimensionBase : public CTextObject {
 public:
  explicit CDimensionBase(RefPtr<CTextBody> body = nullptr);
  CDimensionBase(const CDimensionBase& other) = default;

  bool Read(CRiffStream& stream) override = 0;
  bool Write(CRiffStream& stream) override = 0;
  uint32_t CountObjects() const override { return 1; }
  // The measured length, in world units.
  virtual bool SetValue(int32_t length) = 0;
};

class CDimensionText final : public CDimensionBase {
 public:
  // No body, a fresh format, no prefix or suffix.
  CDimensionText();
  CDimensionText(const CDimensionText& other) = default;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CDimensionText>(*this); }
  // The whole record, from its opening tag through the text object's frame.
  bool Read(CRiffStream& stream) override;
  bool Write(CRiffStream& stream) override;
  // The text becomes prefix, measurement and suffix, in a new copy of the body.
  bool SetValue(int32_t length) override;

  DimensionFormat format;
  std::string prefix;
  std::string suffix;
  // The index with which the text object's frame was read: negative for a label written before
  // in the same chunk, whose frame holds nothing more.
  int32_t readIndex() const { return readIndex_; }

 private:
  int32_t readIndex_ = 0;
};

// SVC_DIMENSION_TEXT: a new label in `out`; 0, with `out` null, when none could be made.
using DimensionTextFactory = int16_t(RefPtr<CDimensionText>& out);
int16_t CreateDimensionText(RefPtr<CDimensionText>& out);

// The text object's body, or null for a null object.
CTextBody* GetTextBody(const CTextObject* object);
// The alignment codes of the object's body; the object must have one.
int16_t GetBodyAlignment(const CTextObject& object);
int16_t GetBodyVerticalAlignment(const CTextObject& object);
// Sets the body's paragraph alignment code, in its engine when it has one.
void SetTextBodySetting(CTextBody& body, int16_t alignment);

}  // namespace crv
