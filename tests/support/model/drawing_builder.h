// Drawings written out item by item, to read as the library reads files: frames, groups, path
// shapes with their primitives, layers and sheets, without the library's writers.
//   SheetsFile({Layer({Shape(Rect({0, 0, 100, 50}))})})
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/model/riff_builder.h"

namespace crv {

// Tags `open` and open + 1 around the parts.
Bytes Group(uint32_t open, std::initializer_list<Bytes> parts);
// A frame: its opening tag, the index, the class group of `classTag` around `items`, the close.
Bytes Frame(uint32_t open, int32_t index, uint32_t classTag, const Bytes& items);
// A back-reference frame naming index -`index`.
Bytes BackReference(uint32_t open, int32_t index, uint32_t classTag);

struct Rect32 {
  int32_t left, top, right, bottom;
};

// Primitive frames, unshared unless `index` says otherwise.
Bytes RectPrimitive(Rect32 rect, int32_t corner = 0, int32_t index = 0);
Bytes EllipsePrimitive(Rect32 rect, int16_t subtype = 0, int32_t index = 0);
Bytes LinePrimitive(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
Bytes PolyPrimitive(const std::vector<std::pair<int32_t, int32_t>>& points, const Bytes& types);

// A path shape holding `primitive` and further body items.
Bytes Shape(const Bytes& primitive, const Bytes& more = {}, int32_t index = 0);
Bytes GroupObject(std::initializer_list<Bytes> children, int32_t index = 0);
Bytes ObjectList(std::initializer_list<Bytes> objects);
Bytes Layer(std::initializer_list<Bytes> objects);
Bytes Sheet(std::initializer_list<Bytes> layers);
// A KQ8 file whose one sheets section holds the sheets, the first current.
Bytes SheetsFile(std::initializer_list<Bytes> sheets);
// The same for one sheet with one layer of `objects`, behind the chunk of the document's
// properties that LOADDRAWING takes first whatever it is: a file as the drawing exports read it.
Bytes OneSheetDrawing(const Bytes& objects);

}  // namespace crv
