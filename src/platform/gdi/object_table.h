// The one table behind every handle of the device-context layer: contexts, drawing objects,
// windows and metafiles. A handle is a slot and the slot's generation, so a stale handle or one
// of another kind finds nothing instead of someone else's object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace crv::platform {

enum class HandleKind : uint8_t {
  Pen,
  Brush,
  Font,
  Region,
  Bitmap,
  Palette,
  DeviceContext,
  Window,
  Metafile,
};

class HandleObject {
 public:
  explicit HandleObject(HandleKind kind) : kind_(kind) {}
  virtual ~HandleObject() = default;
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;

  HandleKind Kind() const { return kind_; }
  // The handle that names the object, 0 once it has none.
  uintptr_t Handle() const { return handle_; }
  // Stock objects outlive DeleteObject.
  bool IsStock() const { return stock_; }
  void MakeStock() { stock_ = true; }

 private:
  friend class ObjectTable;
  HandleKind kind_;
  bool stock_ = false;
  uintptr_t handle_ = 0;
};

class ObjectTable {
 public:
  // Answers the new handle, 0 when the table is full.
  uintptr_t Add(std::shared_ptr<HandleObject> object);
  // Null for a handle that is not alive or names another kind.
  std::shared_ptr<HandleObject> Find(uintptr_t handle, HandleKind kind) const;
  // Any kind.
  std::shared_ptr<HandleObject> Find(uintptr_t handle) const;
  // The object lives on wherever it is still referred to, but its handle is dead.
  bool Remove(uintptr_t handle);
  size_t Count() const { return count_; }

 private:
  struct Slot {
    uint32_t generation = 0;
    std::shared_ptr<HandleObject> object;
  };
  // The slot of a live handle, or null; looked at without taking a share of its object.
  const Slot* Live(uintptr_t handle) const;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t count_ = 0;
};

ObjectTable& Objects();

// The object behind a typed handle, as its own class, or null.
template <class T, class Handle>
std::shared_ptr<T> FindObject(Handle handle) {
  auto object = Objects().Find(reinterpret_cast<uintptr_t>(handle), T::kKind);
  return std::static_pointer_cast<T>(std::move(object));
}

// Enters `object` into the table and answers its handle as `Handle`, null when that fails.
template <class Handle, class T>
Handle AddObject(std::shared_ptr<T> object) {
  return reinterpret_cast<Handle>(Objects().Add(std::move(object)));
}

}  // namespace crv::platform
