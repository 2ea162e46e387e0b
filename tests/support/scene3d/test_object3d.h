// 3D classes of the tests' own, registered once in the library's registry under ids that no
// built-in class uses: a record with one 32-bit value, in the image group and in the geometry
// group, and helpers that write and read typed records through a real drawing stream.
#pragma once

#include <functional>

#include "scene3d/records/typed_record.h"
#include "support/model/stream_fixtures.h"

namespace crv {

inline constexpr uint32_t kTestImageType3D = 0x2F00;
inline constexpr uint32_t kTestGeometryType3D = 0x2F02;
// A class whose body is empty.
inline constexpr uint32_t kTestEmptyType3D = 0x2F04;

class CEmptyTestObject3D final : public CObject3D {
 public:
  RefPtr<CRefObject> Clone() const override { return MakeRef<CEmptyTestObject3D>(*this); }
  bool Read(CObjectStream3D&) override { return true; }
  bool Write(CObjectStream3D&) const override { return true; }
  uint32_t TypeId() const override { return kTestEmptyType3D; }
};

class CTestObject3D : public CObject3D {
 public:
  explicit CTestObject3D(uint32_t typeId = kTestImageType3D, int32_t value = 0)
      : typeId_(typeId), value_(value) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CTestObject3D>(*this); }
  bool Read(CObjectStream3D& stream) override { return stream.stream().ReadFields(value_); }
  bool Write(CObjectStream3D& stream) const override { return stream.stream().WriteFields(value_); }
  uint32_t TypeId() const override { return typeId_; }
  int32_t value() const { return value_; }

 private:
  uint32_t typeId_;
  int32_t value_;
};

// Registers the test classes; call before reading them.
void RegisterTestClasses3D();

// The items that `write` leaves in a chunk, through a 3D stream.
Bytes Written3D(const std::function<void(CObjectStream3D&)>& write);
// Runs `read` on a 3D stream over `items`; answers whether the stream was opened.
bool Read3D(const Bytes& items, const std::function<void(CObjectStream3D&)>& read);

}  // namespace crv
