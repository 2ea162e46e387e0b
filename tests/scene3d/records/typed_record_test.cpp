/*
 * Checks how scene objects are stored as tagged records and how their classes are registered. The
 * record tests write objects through Written3D, compare the bytes with hex text and hand bytes to
 * Read3D, where a number lets a later record refer back to an earlier object. The test classes
 * must be registered first, since reading creates an object by the class its tag names. The
 * registry tests use a registry of their own and need no such setup.
 */
#include "scene3d/records/typed_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

class TypedRecord : public testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses3D(); }
};

TEST_F(TypedRecord, SharedObjectIsWrittenOnceThenReferenced) {
  // Three pointers hold this object and one holds `single`: the first gets a number that later
  // records can refer to, the other is written with 0.
  const auto shared = MakeRef<CTestObject3D>(kTestImageType3D, 77);
  const RefPtr<CTestObject3D> owners[] = {shared, shared};
  const auto single = MakeRef<CTestObject3D>(kTestImageType3D, 5);
  int32_t numbers[3] = {};
  const Bytes items = Written3D([&](CObjectStream3D& stream) {
    EXPECT_TRUE(WriteObject3D(*single, numbers[0], stream));
    EXPECT_TRUE(WriteObject3D(*owners[0], numbers[1], stream));
    EXPECT_TRUE(WriteObject3D(*owners[1], numbers[2], stream));
  });
  EXPECT_EQ(numbers[0], 0);
  // The drawing stream keeps number 1 for itself.
  EXPECT_EQ(numbers[1], 2);
  EXPECT_EQ(numbers[2], -2);
  // Each record is a little-endian tag, a number, an optional body and an end tag one above the
  // tag: 0xC0002F00 opens, 0xC0002F01 closes. 4d is the value 77. The third record holds feffffff,
  // which is -2, and no body.
  EXPECT_EQ(items, FromHex("002f00c0 00000000 05000000 012f00c0"
                           "002f00c0 02000000 4d000000 012f00c0"
                           "002f00c0 feffffff 012f00c0"));

  RefPtr<CObject3D> read[3];
  ASSERT_TRUE(Read3D(items, [&](CObjectStream3D& stream) {
    for (auto& object : read) EXPECT_TRUE(ReadObject3D(stream, object, Class3DGroup::Image));
  }));
  ASSERT_TRUE(read[1]);
  // Compares pointers: the reference must give back the very object of the second record, not an
  // equal copy.
  EXPECT_EQ(read[1], read[2]);
  EXPECT_EQ(DynamicRefCast<CTestObject3D>(read[1])->value(), 77);
  EXPECT_EQ(DynamicRefCast<CTestObject3D>(read[0])->value(), 5);
}

TEST_F(TypedRecord, NamesTravelWithTheirObject) {
  const struct {
    std::optional<std::string_view> set;
    std::optional<std::string> kept;
  } cases[] = {{std::nullopt, std::nullopt}, {"", std::nullopt}, {"lamp", "lamp"}};
  for (const auto& [set, kept] : cases) {
    CTestObject3D object(kTestImageType3D, 1);
    object.SetName(set);
    EXPECT_EQ(object.name(), kept);
    // The size counts a four-byte length before the characters, so "lamp" gives 4 + 4 = 8.
    EXPECT_EQ(object.NameRecordSize(), kept ? kept->size() + 4 : 0u);
  }
  CTestObject3D named(kTestImageType3D, 9);
  named.SetName("lamp");
  int32_t number = 0;
  const Bytes items =
      Written3D([&](auto& stream) { EXPECT_TRUE(WriteObject3D(named, number, stream)); });
  // The name stands between the number and the body: tag 0x107E, size 8, length 4, four
  // characters, then the value 9.
  EXPECT_EQ(items, FromHex("002f00c0 00000000 7e100000 08000000 04000000 6c616d70"
                           "09000000 012f00c0"));
  RefPtr<CObject3D> read;
  ASSERT_TRUE(Read3D(
      items, [&](auto& stream) { EXPECT_TRUE(ReadObject3D(stream, read, Class3DGroup::Any)); }));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name(), "lamp");

  // A stored name of no characters stays, and is written again.
  const Bytes empty = FromHex("002f00c0 00000000 7e100000 04000000 00000000 09000000 012f00c0");
  ASSERT_TRUE(Read3D(
      empty, [&](auto& stream) { EXPECT_TRUE(ReadObject3D(stream, read, Class3DGroup::Any)); }));
  ASSERT_TRUE(read);
  // Reading keeps an empty name apart from no name, though SetName("") stores none. Without that,
  // the bytes written below could not match.
  EXPECT_EQ(read->name(), "");
  EXPECT_EQ(Written3D([&](auto& stream) { EXPECT_TRUE(WriteObject3D(*read, number, stream)); }),
            empty);
}

TEST_F(TypedRecord, DamagedOrMisplacedRecordsFail) {
  // As a name length ffffffff is -1, and ffffff7f is 2147483647 with a single character behind it.
  // The number 00000080 is -2147483648, which has no positive counterpart in int32_t and so cannot
  // be negated into an object's number.
  const struct {
    const char* what;
    const char* items;
    Class3DGroup group;
    // False where the record is refused at its tag, so that its bytes must still be there to peek
    // at.
    bool consumed;
  } cases[] = {
      {"a geometry where an image belongs", "022f00c0 00000000 05000000 032f00c0",
       Class3DGroup::Image, false},
      {"an unregistered class", "fe2e00c0 00000000 05000000 ff2e00c0", Class3DGroup::Any, false},
      {"a tag without its bits", "002f0000 00000000 05000000 012f00c0", Class3DGroup::Any, false},
      {"a wrong end tag", "002f00c0 00000000 05000000 032f00c0", Class3DGroup::Any, true},
      {"a short body", "002f00c0 00000000 0500", Class3DGroup::Any, true},
      {"a negative name length", "002f00c0 00000000 7e100000 00000000 ffffffff", Class3DGroup::Any,
       true},
      {"a name longer than the stream", "002f00c0 00000000 7e100000 00000000 ffffff7f 41",
       Class3DGroup::Any, true},
      {"the lowest number", "002f00c0 00000080 012f00c0", Class3DGroup::Any, true},
  };
  for (const auto& [what, items, group, consumed] : cases) {
    ASSERT_TRUE(Read3D(FromHex(items), [&what = what, group = group,
                                        consumed = consumed](CObjectStream3D& stream) {
      RefPtr<CObject3D> object;
      const bool read = ReadObject3D(stream, object, group);
      if (consumed && !read) return;  // some of these fail, some read a null reference
      EXPECT_FALSE(read && object) << what;
      if (!consumed) {
        EXPECT_TRUE(stream.stream().Peek(4)) << what;
      }
    })) << what;
  }
}

TEST_F(TypedRecord, ReferencesResolveOnlyToFinishedObjectsOfTheirClass) {
  // A reference before its object, one to an unknown number, and one that names the number of
  // an image under the tag of a geometry.
  const Bytes items = FromHex(
      "002f00c0 ffffffff 012f00c0"
      "002f00c0 01000000 07000000 012f00c0"
      "002f00c0 f9ffffff 012f00c0"
      "022f00c0 ffffffff 032f00c0");
  ASSERT_TRUE(Read3D(items, [&](CObjectStream3D& stream) {
    RefPtr<CObject3D> objects[3];
    // -1 comes before the record that defines number 1, and f9ffffff is -7, which no record
    // defines. Both reads succeed with a null object, and the first is not filled in later. Only
    // the reference whose tag disagrees with its object's class fails.
    for (auto& object : objects) ASSERT_TRUE(ReadObject3D(stream, object, Class3DGroup::Any));
    EXPECT_FALSE(objects[0]);
    EXPECT_TRUE(objects[1]);
    EXPECT_FALSE(objects[2]);
    RefPtr<CObject3D> misnamed;
    EXPECT_FALSE(ReadObject3D(stream, misnamed, Class3DGroup::Any));
  }));
}

TEST_F(TypedRecord, ABodylessRecordMayEndTheStream) {
  // Twelve bytes: tag, number 0 and end tag. With no body and nothing behind the end tag, running
  // out of bytes there must not count as a failure.
  ASSERT_TRUE(Read3D(FromHex("042f00c0 00000000 052f00c0"), [&](CObjectStream3D& stream) {
    RefPtr<CObject3D> object;
    EXPECT_TRUE(ReadObject3D(stream, object, Class3DGroup::Image));
    EXPECT_TRUE(object);
  }));
}

TEST(ClassRegistry3D, IndicesCountPairsAndTheFirstRegistrationWins) {
  Class3DRegistry registry;
  const auto first = []() -> RefPtr<CObject3D> { return MakeRef<CTestObject3D>(1); };
  const auto second = []() -> RefPtr<CObject3D> { return MakeRef<CTestObject3D>(2); };
  EXPECT_EQ(registry.RegisterClass3D(0x1000, Class3DGroup::Camera, first), 1);
  EXPECT_EQ(registry.RegisterClass3D(0x1002, Class3DGroup::Geometry, first), 3);
  // A repeated type still uses up an index: 1, 3, 5 is one plus two for each earlier registration.
  EXPECT_EQ(registry.RegisterClass3D(0x1000, Class3DGroup::Camera, second), 5);
  // The lookup ignores the top bits 0xC0000000 that stored tags carry. Type 1 shows that `first`
  // is still the creator.
  EXPECT_EQ(registry.FindCreateFunction3D(0xC0001000)()->TypeId(), 1u);
  EXPECT_EQ(registry.FindCreateFunction3D(0x1004), nullptr);
  EXPECT_TRUE(registry.Accepts(Class3DGroup::Node, 0x1002));
  EXPECT_FALSE(registry.Accepts(Class3DGroup::Geometry, 0x1000));
  EXPECT_TRUE(registry.Accepts(Class3DGroup::Any, 0x1000));
}

TEST(ClassRegistry3D, BuiltinsRegisterInTheirStoredOrder) {
  Class3DRegistry registry;
  RegisterBuiltinClasses3D(registry);
  // The order is not ascending, since 0x1032 follows 0x103E, so sorting the registrations would
  // break this.
  const std::vector<uint32_t> nodes{0x1004, 0x1008, 0x100E, 0x101A, 0x101E,
                                    0x102C, 0x103A, 0x103E, 0x1032, 0x1036};
  const std::vector<uint32_t> geometry{0x1002, 0x1006, 0x100C, 0x1016, 0x1018,
                                       0x102A, 0x1070, 0x1038, 0x1030, 0x1034};
  const std::vector<uint32_t> lights{0x1012, 0x1010, 0x1026, 0x1042};
  EXPECT_EQ(registry.GroupTypes(Class3DGroup::Node), nodes);
  EXPECT_EQ(registry.GroupTypes(Class3DGroup::Geometry), geometry);
  EXPECT_EQ(registry.GroupTypes(Class3DGroup::Light), lights);
  // The next registration follows the 30 pairs.
  const auto make = []() -> RefPtr<CObject3D> { return MakeRef<CTestObject3D>(1); };
  // 1 + 2 x 30 = 61. The three lists above hold 24 types, so six of the pairs lie outside them.
  EXPECT_EQ(registry.RegisterClass3D(0x1110, Class3DGroup::Light, make), 61);
}

}  // namespace
}  // namespace crv
