// Drawing objects and path primitives come out of the drawing stream here: a frame's header names
// a built-in class by its code, a registered class by its service id, or neither, and then a
// placeholder keeps what it holds. The factory also bounds how deep objects nest.
#pragma once

#include <cstdint>

#include "base/ref_ptr.h"
#include "model/riff/item_tags.h"

namespace crv {

class CDrawingObject;
class CObjectList;
class CPathPrimitive;
class CRiffStream;

// Objects nested deeper than this, back-references included, fail the read.
constexpr size_t kMaxObjectNesting = 64;

// One level more of nesting, for a reader that nests records of its own; refused beyond the
// bound.
class [[nodiscard]] NestingLevel {
 public:
  NestingLevel();
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  ~NestingLevel();
  bool entered() const { return entered_; }

 private:
  bool entered_;
};
// Whether an object whose contents nest `height` deep can be named at the depth being read.
bool FitsNesting(size_t height);

// The creator of an object class that lives on a higher floor (text, dimension lines): the
// library fills the table once at start-up.
using ObjectCreator = RefPtr<CDrawingObject>();
void SetObjectClass(uint16_t code, ObjectCreator* creator);
// A registered class, found under its ServiceId: it makes an object and reads nothing.
using RegisteredObjectFactory = RefPtr<CDrawingObject>(CRiffStream& stream);
using RegisteredPrimitiveFactory = RefPtr<CPathPrimitive>(CRiffStream& stream);

// Called right after kTagObjectFrame was read; on success `object` holds what the frame made or
// named. A back-reference to an object that is not a finished drawing object adds nothing.
[[nodiscard]] bool ReadDrawingObject(CRiffStream& stream, RefPtr<CDrawingObject>& object);
// The same after kTagPrimitiveFrame.
[[nodiscard]] bool ReadPathPrimitive(CRiffStream& stream, RefPtr<CPathPrimitive>& primitive);
// Reads tags until `closing`: every object frame is read and appended, the rest skipped.
[[nodiscard]] bool ReadObjectFrames(CRiffStream& stream, ItemTag closing, CObjectList& list);

}  // namespace crv
