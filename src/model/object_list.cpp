#include "model/object_list.h"

#include <algorithm>

#include "model/drawing_object.h"
#include "model/object_factory.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"

namespace crv {

// Called after each object written.
using WriteProgressHook = void();

CObjectList::CObjectList() = default;
CObjectList::CObjectList(const CObjectList& other) = default;
CObjectList& CObjectList::operator=(const CObjectList& other) = default;
CObjectList::~CObjectList() = default;

void CObjectList::AddTail(Element object) { objects_.push_back(std::move(object)); }

void CObjectList::RemoveAll() { objects_.clear(); }

void CObjectList::RemoveAt(size_t position) {
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(position));
}

void CObjectList::SetAt(size_t position, Element object) { objects_[position] = std::move(object); }

size_t CObjectList::InsertBefore(size_t position, Element object) {
  position = std::min(position, objects_.size());
  objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(position), std::move(object));
  return position;
}

size_t CObjectList::Find(const CDrawingObject* object) const {
  const auto found = std::find(objects_.begin(), objects_.end(), object);
  return static_cast<size_t>(found - objects_.begin());
}

bool ReadObjectList(CRiffStream& stream, CObjectList& list) {
  return ReadObjectFrames(stream, kTagObjectListEnd, list);
}

bool WriteObjectList(CRiffStream& stream, const CObjectList& list) {
  auto* progress = LookupService<WriteProgressHook>(SVC_WRITE_PROGRESS);
  if (!stream.WriteFields(kTagObjectList)) return false;
  for (const auto& object : list) {
    if (!object) continue;
    if (!object->Write(stream)) return false;
    if (progress) progress();
  }
  return stream.WriteFields(kTagObjectListEnd);
}

}  // namespace crv
