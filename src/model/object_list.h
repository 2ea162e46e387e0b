// The ordered containers of drawing objects (layers, groups, attached objects, compounds): one
// counted reference on each object, the same object possibly more than once.
#pragma once

#include <cstddef>
#include <vector>

#include "base/ref_ptr.h"
#include "model/riff/item_tags.h"

namespace crv {

class CDrawingObject;
class CRiffStream;

class CObjectList {
 public:
  using Element = RefPtr<CDrawingObject>;

  CObjectList();
  // A new list holding the same objects.
  CObjectList(const CObjectList& other);
  CObjectList& operator=(const CObjectList& other);
  // Releases every object.
  ~CObjectList();

  void AddTail(Element object);
  // Appends when `position` is at or past the end; answers the new element's position.
  size_t InsertBefore(size_t position, Element object);
  void RemoveAll();
  void RemoveAt(size_t position);
  void SetAt(size_t position, Element object);

  size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }
  const Element& operator[](size_t position) const { return objects_[position]; }
  auto begin() const { return objects_.begin(); }
  auto end() const { return objects_.end(); }
  // The position of the first element holding `object`, or size().
  size_t Find(const CDrawingObject* object) const;

 private:
  std::vector<Element> objects_;
};

// Called after kTagObjectList was read: appends every object read.
[[nodiscard]] bool ReadObjectList(CRiffStream& stream, CObjectList& list);
// From kTagObjectList to its end, each object through its Write.
[[nodiscard]] bool WriteObjectList(CRiffStream& stream, const CObjectList& list);

}  // namespace crv
