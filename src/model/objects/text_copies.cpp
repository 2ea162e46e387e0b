#include "model/objects/text_copies.h"

#include <algorithm>
#include <vector>

#include "model/objects/group.h"

namespace crv {
namespace {

const CGroupObject* AsGroup(const CDrawingObject* object) {
  return object && object->kind() == ObjectKind::Group ? dynamic_cast<const CGroupObject*>(object)
                                                       : nullptr;
}

// A group's copy copies its text already: the children of the copy stand where the originals
// stood, and are paired with them.
void PairCopiedText(const CObjectList& originals, const CObjectList& copies,
                    std::vector<ObjectCopy>& pairs) {
  for (size_t i = 0; i < originals.size() && i < copies.size(); ++i) {
    const CDrawingObject* original = originals[i].get();
    CDrawingObject* copy = copies[i].get();
    if (!original || !copy || original == copy) continue;
    if (original->kind() == ObjectKind::Text) {
      pairs.push_back({original, copy});
    } else if (const CGroupObject* group = AsGroup(original)) {
      if (const CGroupObject* copied = AsGroup(copy))
        PairCopiedText(group->children(), copied->children(), pairs);
    }
  }
}

}  // namespace

bool CopyListWithTextChains(CObjectList& list) {
  // The originals stay alive until their chains are linked again: the pairs name them.
  std::vector<RefPtr<CDrawingObject>> replaced;
  std::vector<ObjectCopy> pairs;
  for (size_t i = 0; i < list.size(); ++i) {
    RefPtr<CDrawingObject> original = list[i];
    if (!original) continue;
    const CGroupObject* group = AsGroup(original.get());
    if (original->kind() != ObjectKind::Text && !(group && GroupContainsTextObject(*group)))
      continue;
    RefPtr<CDrawingObject> copy = original->CloneObject();
    if (!copy) return false;
    if (group) {
      if (const CGroupObject* copied = AsGroup(copy.get()))
        PairCopiedText(group->children(), copied->children(), pairs);
    } else {
      pairs.push_back({original.get(), copy.get()});
    }
    list.SetAt(i, std::move(copy));
    replaced.push_back(std::move(original));
  }
  // Each chain once, asked through the first of its members met.
  std::vector<const CRefObject*> linked;
  for (const ObjectCopy& pair : pairs) {
    const CRefObject* cell = pair.original->TextChainCell();
    if (!cell || std::find(linked.begin(), linked.end(), cell) != linked.end()) continue;
    linked.push_back(cell);
    if (!pair.original->LinkChainCopies(pairs)) return false;
  }
  return true;
}

}  // namespace crv
