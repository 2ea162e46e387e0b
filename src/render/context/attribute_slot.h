// One attribute slot of a rendering context: an object the context owns (a clone it made) or
// borrows (a default, or an object its caller keeps alive), and the scoped override through
// which every temporary change of the slots is made and undone.
#pragma once

#include <memory>
#include <utility>

namespace crv {

template <class T>
class AttributeSlot {
 public:
  // What `Take` removes and `Restore` puts back: the object and, when the slot owned it, the
  // ownership.
  struct Saved {
    const T* object = nullptr;
    std::unique_ptr<T> owned;
  };

  const T* get() const { return object_; }
  const T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool owned() const { return owned_ != nullptr; }

  // Destroys an owned object, which must not be the one borrowed.
  void Borrow(const T* object) {
    owned_.reset();
    object_ = object;
  }
  void Own(std::unique_ptr<T> object) {
    owned_ = std::move(object);
    object_ = owned_.get();
  }
  Saved Take() {
    Saved saved{object_, std::move(owned_)};
    object_ = nullptr;
    return saved;
  }
  // An object owned at this point is destroyed first.
  void Restore(Saved saved) {
    owned_ = std::move(saved.owned);
    object_ = saved.object;
  }

 private:
  const T* object_ = nullptr;
  std::unique_ptr<T> owned_;
};

}  // namespace crv
