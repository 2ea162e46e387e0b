// The frame of a class that nothing here can read, kept as the bytes it was stored as: its class
// group and what follows it, so that the object survives a load and a save.
#pragma once

#include <cstdint>
#include <vector>

#include "model/ref_object.h"
#include "model/riff/item_tags.h"

namespace crv {

class CRiffStream;

class RawFrame {
 public:
  explicit RawFrame(ItemTag frameOpen) : frameOpen_(frameOpen) {}

  // After the frame's opening tag; `self` is registered under a positive index.
  [[nodiscard]] bool Read(CRiffStream& stream, CRefObject& self);
  [[nodiscard]] bool Write(CRiffStream& stream, CRefObject& self) const;

  ItemTag classTag() const { return classTag_; }
  uint32_t classValue() const { return classValue_; }
  const std::vector<uint8_t>& body() const { return body_; }

 private:
  ItemTag frameOpen_;
  ItemTag classTag_ = 0;
  uint32_t classValue_ = 0;
  ItemTag classClose_ = 0;
  std::vector<uint8_t> body_;
  // Items after the class group, before the frame closes.
  std::vector<uint8_t> trailer_;
};

}  // namespace crv
