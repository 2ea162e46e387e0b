/*
 * Keeps an object's frame as bytes so that it can be written again. Read splits it into the class
 * tag with its optional value, the body up to the tag that closes the class group, and the trailer
 * up to the frame's end; Write puts the parts out in the same order.
 */
#include "model/raw_frame.h"

#include "model/riff/item_capture.h"
#include "model/riff/riff_stream.h"

namespace crv {

bool RawFrame::Read(CRiffStream& stream, CRefObject& self) {
  const auto index = stream.ReadInt32();
  const auto tag = ReadTagAcrossChunks(stream);
  if (!index || !tag) return false;
  if (*index > 0) stream.AddObject(*index, RefPtr<CRefObject>(&self));
  classTag_ = *tag;
  const ItemTag frameClose = ClosingTag(frameOpen_);
  if (classTag_ == frameClose) return true;
  if (!IsOpeningTag(classTag_)) {
    // Not a class group at all: the frame is kept item by item.
    classTag_ = 0;
    // With classTag_ at 0, Write leaves out the class group and puts out the trailer alone.
    return CaptureItem(stream, *tag, trailer_) && CaptureItemsUntil(stream, frameClose, trailer_);
  }
  if (CarriesValue(classTag_)) {
    const auto value = stream.ReadUInt32();
    if (!value) return false;
    classValue_ = *value;
  }
  for (;;) {
    const auto next = ReadTagAcrossChunks(stream);
    if (!next) return false;
    if (ClosesGroup(classTag_, *next)) {
      classClose_ = *next;
      break;
    }
    if (!CaptureItem(stream, *next, body_)) return false;
  }
  return CaptureItemsUntil(stream, frameClose, trailer_);
}

bool RawFrame::Write(CRiffStream& stream, CRefObject& self) const {
  const int32_t index = self.referenceCount() <= 1 ? 0 : stream.FindOrAddObject(self);
  if (!stream.WriteFields(frameOpen_, index)) return false;
  if (classTag_) {
    if (!stream.WriteFields(classTag_)) return false;
    if (CarriesValue(classTag_) && !stream.WriteFields(classValue_)) return false;
    // A negative index leaves out body and trailer, yet the tags around them are still written, so
    // that the groups stay closed.
    if (index >= 0 && !stream.WriteBytes(body_)) return false;
    if (!stream.WriteFields(classClose_)) return false;
  }
  if (index >= 0 && !stream.WriteBytes(trailer_)) return false;
  return stream.WriteFields(ClosingTag(frameOpen_));
}

}  // namespace crv
