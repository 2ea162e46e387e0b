// Text objects through the drawing stream in tests: written into one chunk, read back from it.
#pragma once

#include <vector>

#include "base/ref_ptr.h"
#include "model/drawing_object.h"
#include "support/test_files.h"

namespace crv {

class CTextObject;

// The item bytes of `objects` written in order into one chunk of a stream of `version`.
Bytes WriteObjectItems(const std::vector<RefPtr<CDrawingObject>>& objects, uint16_t version = 0);
// Every object frame of `items`, read in order; false when a read failed.
bool ReadObjectItems(const Bytes& items, std::vector<RefPtr<CDrawingObject>>& objects);
// Reads `items` and writes what was read again.
Bytes Rewritten(const Bytes& items, uint16_t version = 0);

// The text classes are known to the object factory while this lives.
class ScopedTextClasses {
 public:
  ScopedTextClasses();
  ~ScopedTextClasses();
};

}  // namespace crv
