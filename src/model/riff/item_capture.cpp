#include "model/riff/item_capture.h"

#include "base/byte_order.h"
#include "model/riff/riff_stream.h"

namespace crv {
namespace {

void AppendWord(std::vector<uint8_t>& bytes, uint32_t value) {
  uint8_t word[4];
  StoreLittle(word, value);
  bytes.insert(bytes.end(), word, word + 4);
}

bool CaptureWord(CRiffStream& stream, std::vector<uint8_t>& bytes) {
  const auto value = stream.ReadUInt32();
  if (value) AppendWord(bytes, *value);
  return value.has_value();
}

// The data of a plain item grows with what is really read.
bool CapturePlain(CRiffStream& stream, std::vector<uint8_t>& bytes) {
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  AppendWord(bytes, *length);
  auto data = stream.ReadBytes(*length);
  if (!data) return false;
  bytes.insert(bytes.end(), data->begin(), data->end());
  return true;
}

}  // namespace

// Iterative, so that groups nested however deep cost heap, not stack.
bool CaptureItem(CRiffStream& stream, ItemTag tag, std::vector<uint8_t>& bytes) {
  std::vector<ItemTag> open;
  for (;;) {
    AppendWord(bytes, tag);
    if (!IsGroupTag(tag)) {
      if (!CapturePlain(stream, bytes)) return false;
    } else if (IsOpeningTag(tag)) {
      if (CarriesValue(tag) && !CaptureWord(stream, bytes)) return false;
      open.push_back(tag);
    } else if (!open.empty() && ClosesGroup(open.back(), tag)) {
      open.pop_back();
    }
    if (open.empty()) return true;
    const auto next = ReadTagAcrossChunks(stream);
    if (!next) return false;
    tag = *next;
  }
}

std::optional<ItemTag> ReadTagAcrossChunks(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag || IsGroupTag(*tag) || !(*tag & kTagContinuation)) return tag;
    // The record goes on in a later chunk; what lies between belongs to another record.
    stream.SkipItem(*tag);
    if (stream.GetStatusClass() >= kStatusClassError) return std::nullopt;
  }
}

bool CaptureItemsUntil(CRiffStream& stream, ItemTag closing, std::vector<uint8_t>& bytes) {
  for (;;) {
    const auto next = ReadTagAcrossChunks(stream);
    if (!next) return false;
    if (*next == closing) return true;
    if (!CaptureItem(stream, *next, bytes)) return false;
  }
}

}  // namespace crv
