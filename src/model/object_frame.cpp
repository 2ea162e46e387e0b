/*
 * Reads and writes the frame shared by stored objects: an index, then a body group, then the
 * closing tags. The index lets an object named several times be stored once, with later frames
 * only referring back to it.
 */
#include "model/object_frame.h"

#include "model/riff/riff_stream.h"

namespace crv {
namespace {

bool ReadBody(CRiffStream& stream, ItemTag body, FunctionRef<bool(ItemTag)> readItem) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (ClosesGroup(body, *tag)) return true;
    if (!readItem(*tag)) return false;
  }
}

}  // namespace

bool ReadFrame(CRiffStream& stream, CRefObject& self, const FrameTags& tags,
               FunctionRef<bool(ItemTag)> readItem) {
  return ReadFrame(stream, self, tags.open, tags.body,
                   [&] { return ReadBody(stream, tags.body, readItem); });
}

bool ReadFrame(CRiffStream& stream, CRefObject& self, ItemTag open, ItemTag body,
               FunctionRef<bool()> readBody) {
  const auto index = stream.ReadInt32();
  if (!index) return false;
  // Registered before the body is read, so the index is already taken while nested frames are
  // read.
  if (*index > 0) stream.AddObject(*index, RefPtr<CRefObject>(&self));
  const ItemTag frameEnd = ClosingTag(open);
  bool bodyRead = false;
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    if (*tag == frameEnd) return true;
    // Only the first body is read; a repeated one is skipped like an unknown item.
    if (*tag == body && !bodyRead) {
      bodyRead = true;
      if (!readBody()) return false;
    } else {
      stream.SkipItem(*tag);
    }
  }
}

bool WriteFrame(CRiffStream& stream, CRefObject& self, const FrameTags& tags,
                FunctionRef<bool()> writeItems) {
  // An object with a single reference gets 0, no index; a negative index names one already
  // written, so its items are left out.
  const int32_t index = self.referenceCount() <= 1 ? 0 : stream.FindOrAddObject(self);
  return stream.WriteFields(tags.open, index, tags.body) && (index < 0 || writeItems()) &&
         stream.WriteFields(tags.close ? tags.close : ClosingTag(tags.body), ClosingTag(tags.open));
}

}  // namespace crv
