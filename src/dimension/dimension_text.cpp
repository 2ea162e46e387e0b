/*
 * Turns a measured length into label text and stores the label as a tagged record wrapped round a
 * text object's own frame. SetValue joins prefix, formatted measurement and suffix and installs
 * them in a fresh body. Read and Write mirror each other field by field: format, prefix, suffix,
 * closing tag, then the inherited text object record. A change to the order in one must be made in
 * the other.
 */
#include "dimension/dimension_text.h"

#include <cstring>

#include "dimension/format_record.h"
#include "model/riff/riff_stream.h"

namespace crv {
namespace {

// Label text is centred on the label's origin, horizontally and vertically.
constexpr int16_t kLabelAlignment = 0;
constexpr int16_t kLabelVerticalAlignment = 1;

// A length and that many bytes; the storage grows with the bytes really read.
bool ReadCountedText(CRiffStream& stream, std::string& text) {
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  // A record that ends early fails here, before the assignment, so the caller's text keeps its old
  // content.
  auto bytes = stream.ReadBytes(*length);
  if (!bytes) return false;
  text.assign(bytes->begin(), bytes->end());
  return true;
}

bool WriteCountedText(CRiffStream& stream, const std::string& text) {
  // The text "cm" goes out as the length 2 and two bytes; an empty text is a zero length with
  // nothing after it.
  return stream.WriteFields(static_cast<uint32_t>(text.size())) &&
         stream.WriteBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

bool ExpectTag(CRiffStream& stream, ItemTag expected) {
  const auto tag = stream.ReadTag();
  return tag && *tag == expected;
}

}  // namespace

CDimensionBase::CDimensionBase(RefPtr<CTextBody> body) : CTextObject(std::move(body)) {
  // Without a body there is nothing to align yet; SetValue gives the same two codes to the body it
  // makes.
  if (!GetBody()) return;
  SetTextAlignment(kLabelAlignment);
  SetTextVerticalAlignment(kLabelVerticalAlignment);
}

CDimensionText::CDimensionText() { InitDimensionFormat(format); }

bool CDimensionText::SetValue(int32_t length) {
  const std::string text = prefix + FormatMeasurement(length, true, format) + suffix;
  RefPtr<CTextBody> body;
  if (GetBody()) {
    // The present body is cloned, not edited, so another holder of it keeps the former text.
    body = CTextBody::Clone(*GetBody());
  } else {
    // A label made without a body gets a plain one, placed as every label is.
    body = MakeRef<CTextBody>();
    body->settings().alignment = kLabelAlignment;
    body->settings().verticalAlignment = kLabelVerticalAlignment;
  }
  body->settings().SetText(body->holder(), text);
  (void)SetBody(body);
  return true;
}

bool CDimensionText::Read(CRiffStream& stream) {
  std::string formatText;
  // The checks stop at the first mismatch, but fields already read stay changed: a bad suffix
  // still leaves the new format and prefix in place. A label whose Read failed should not be used
  // further.
  if (!ExpectTag(stream, kTagDimensionText) || !ExpectTag(stream, kItemDimensionFormat) ||
      !ReadCountedText(stream, formatText) || !ParseFormatText(formatText, format) ||
      !ReadCountedText(stream, prefix) || !ReadCountedText(stream, suffix) ||
      !ExpectTag(stream, kTagDimensionTextEnd) || !ExpectTag(stream, kTagObjectFrame))
    return false;
  // Peeking leaves the four bytes in the stream, because CTextObject::Read must find its frame's
  // index there again.
  const auto index = stream.Peek(sizeof(int32_t));
  if (!index) return false;
  std::memcpy(&readIndex_, index->data(), sizeof readIndex_);
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): the text object's record follows the label's
  return CTextObject::Read(stream);
}

bool CDimensionText::Write(CRiffStream& stream) {
  return stream.WriteFields(kTagDimensionText, kItemDimensionFormat) &&
         WriteCountedText(stream, FormatToText(format)) && WriteCountedText(stream, prefix) &&
         WriteCountedText(stream, suffix) && stream.WriteFields(kTagDimensionTextEnd) &&
         CTextObject::Write(stream);  // NOLINT(bugprone-parent-virtual-call): as in Read
}

int16_t CreateDimensionText(RefPtr<CDimensionText>& out) {
  out = MakeRef<CDimensionText>();
  return out ? 1 : 0;
}

CTextBody* GetTextBody(const CTextObject* object) { return object ? object->GetBody() : nullptr; }

int16_t GetBodyAlignment(const CTextObject& object) {
  return object.GetBody()->settings().GetAlignment();
}

int16_t GetBodyVerticalAlignment(const CTextObject& object) {
  return object.GetBody()->settings().GetVerticalAlignment();
}

void SetTextBodySetting(CTextBody& body, int16_t alignment) {
  body.settings().SetAlignment(body.holder(), alignment);
}

}  // namespace crv
