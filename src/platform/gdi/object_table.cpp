#include "platform/gdi/object_table.h"

#include "platform/boundary.h"
#include "platform/live_handles.h"

namespace crv::platform {
namespace {

// A handle keeps the slot in its low bits and the generation above it. Slot numbers start at 1
// so that no handle is 0.
constexpr int kSlotBits = 24;
constexpr uintptr_t kSlotMask = (uintptr_t{1} << kSlotBits) - 1;
constexpr size_t kMaxSlots = kSlotMask - 1;

}  // namespace

uintptr_t ObjectTable::Add(std::shared_ptr<HandleObject> object) {
  if (!object) return 0;
  uint32_t index = 0;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    if (slots_.size() >= kMaxSlots) return 0;
    slots_.emplace_back();
    // The free list has room for every slot, so that removing an object never has to allocate:
    // a deletion that failed for want of memory would leave the caller holding a dead object.
    if (free_.capacity() < slots_.size()) {
      try {
        free_.reserve(slots_.capacity());
      } catch (...) {
        slots_.pop_back();
        throw;
      }
    }
    index = static_cast<uint32_t>(slots_.size() - 1);
  }
  Slot& slot = slots_[index];
  ++slot.generation;
  const uintptr_t handle = (uintptr_t{slot.generation} << kSlotBits) | (index + 1);
  object->handle_ = handle;
  slot.object = std::move(object);
  ++count_;
  return handle;
}

const ObjectTable::Slot* ObjectTable::Live(uintptr_t handle) const {
  const uintptr_t index = (handle & kSlotMask) - 1;
  if ((handle & kSlotMask) == 0 || index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[index];
  if ((handle >> kSlotBits) != slot.generation || !slot.object) return nullptr;
  return &slot;
}

std::shared_ptr<HandleObject> ObjectTable::Find(uintptr_t handle) const {
  const Slot* slot = Live(handle);
  return slot ? slot->object : nullptr;
}

std::shared_ptr<HandleObject> ObjectTable::Find(uintptr_t handle, HandleKind kind) const {
  const Slot* slot = Live(handle);
  return slot && slot->object->Kind() == kind ? slot->object : nullptr;
}

bool ObjectTable::Remove(uintptr_t handle) {
  if (!Live(handle)) return false;
  const uintptr_t index = (handle & kSlotMask) - 1;
  free_.push_back(static_cast<uint32_t>(index));  // within the room that Add reserved
  // The table is whole again before the object's destructor runs.
  const std::shared_ptr<HandleObject> object = std::move(slots_[index].object);
  object->handle_ = 0;
  --count_;
  return true;
}

ObjectTable& Objects() { return Immortal<ObjectTable>(); }

LiveHandles CountLiveHandles() {
  return {.objects = Objects().Count(),
          .globalBlocks = CountGlobalBlocks(),
          .files = CountOpenFiles(),
          .mmioFiles = CountMmioFiles()};
}

}  // namespace crv::platform
