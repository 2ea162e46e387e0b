// Text objects through the drawing stream in tests: written into one chunk, read back from it.
#pragma once

#include <utility>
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
// Every object frame of the first chunk of a file that WriteObjectFile made.
bool ReadObjectFile(const Bytes& file, std::vector<RefPtr<CDrawingObject>>& objects);
// A memory file of `version` whose first chunk holds `objects`.
Bytes WriteObjectFile(const std::vector<RefPtr<CDrawingObject>>& objects, uint16_t version);
// Reads `items` and writes what was read again.
Bytes Rewritten(const Bytes& items, uint16_t version = 0);

// Where the engine images of text records lie: the data of each item 129 that a body group's
// closing tag follows.
std::vector<std::pair<size_t, size_t>> EngineImages(const Bytes& items);

// The text classes are known to the object factory while this lives.
class ScopedTextClasses {
 public:
  ScopedTextClasses();
  ~ScopedTextClasses();
};

}  // namespace crv
