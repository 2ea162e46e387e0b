/*
 * Puts the test classes into the shared 3D registry and runs the caller's functions on a 3D stream
 * over memory, so that records can be written to bytes and read back.
 */
#include "support/scene3d/test_object3d.h"

#include <gtest/gtest.h>

namespace crv {

void RegisterTestClasses3D() {
  static const bool registered = [] {
    auto& registry = ClassRegistry3D();
    registry.RegisterClass3D(kTestImageType3D, Class3DGroup::Image,
                             []() -> RefPtr<CObject3D> { return MakeRef<CTestObject3D>(); });
    // The type id is passed here because a read fills only the value, and the default argument is
    // the image id.
    registry.RegisterClass3D(
        kTestGeometryType3D, Class3DGroup::Geometry,
        []() -> RefPtr<CObject3D> { return MakeRef<CTestObject3D>(kTestGeometryType3D); });
    registry.RegisterClass3D(kTestEmptyType3D, Class3DGroup::Image,
                             []() -> RefPtr<CObject3D> { return MakeRef<CEmptyTestObject3D>(); });
    return true;
  }();
  static_cast<void>(registered);
}

Bytes Written3D(const std::function<void(CObjectStream3D&)>& write) {
  return WrittenItems([&](CRiffStream& riff) {
    CObjectStream3D stream(riff);
    write(stream);
  });
}

bool Read3D(const Bytes& items, const std::function<void(CObjectStream3D&)>& read) {
  MemoryStreamReader reader(ItemFile(items));
  // Without a first chunk the callback never runs; true says nothing of whether its own reads
  // succeeded.
  if (!reader.EnterFirstChunk()) return false;
  CObjectStream3D stream(reader.stream());
  read(stream);
  return true;
}

}  // namespace crv
