/*
 * Builds record streams with KqvBuilder, opens them from global memory through KqvInput and checks
 * what is read back. Tests that read records go through OpenInput, then take opcode and body in
 * turn until kOpcodeEnd. The refusal tests alter or lay out the block by hand and expect the open
 * itself to fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "import/kqv/kqv_input.h"
#include "support/import/kqv_builder.h"

namespace crv {
namespace {

// A constructor cannot hold gtest's fatal assertions, so the result is kept in opened for the test
// to assert. The destructor closes the input before it frees the block the input was opened on.
struct OpenInput {
  explicit OpenInput(const KqvBuilder& builder) : block(builder.ToMemoryBlock()) {
    opened = input.OpenInput("", block, 0);
  }
  ~OpenInput() {
    input.Close();
    GlobalFree(block);
  }
  HGLOBAL block;
  KqvInput input;
  bool opened = false;
};

// The opcode has to be taken first, as the body read belongs to that record. A mismatch is
// reported without ending the test.
std::vector<uint8_t> BodyOf(KqvInput& input, uint8_t opcode) {
  EXPECT_EQ(input.NextOpcode(), opcode);
  bool ok = false;
  auto body = input.ReadRecordBody(ok);
  EXPECT_TRUE(ok);
  return body;
}

TEST(KqvInput, RunsUnpackOnlyOutsideThePlainOpcodes) {
  // Unpacked, 0xFF 3 7 is a run of three sevens and the 1 stands for itself, giving 7 7 7 1. Both
  // forms are four bytes long, so one length suits both records.
  const uint8_t stored[] = {0xFF, 0x03, 0x07, 0x01};
  KqvBuilder builder;
  builder.Raw(0x60, stored, 4).Raw(7, stored, 4);
  OpenInput open(builder);
  ASSERT_TRUE(open.opened);
  EXPECT_EQ(open.input.version(), 2);
  EXPECT_EQ(BodyOf(open.input, 0x60), (std::vector<uint8_t>{0xFF, 0x03, 0x07, 0x01}));
  EXPECT_EQ(BodyOf(open.input, 7), (std::vector<uint8_t>{7, 7, 7, 1}));
  EXPECT_EQ(open.input.NextOpcode(), kOpcodeEnd);
}

TEST(KqvInput, ExtendedLengthsAreTwoBytesInVersion2AndFourInVersion1) {
  for (const uint8_t version : {1, 2}) {
    // 258 does not fit in one byte, which forces the extended length.
    std::vector<uint8_t> body(258, 0x11);
    KqvBuilder builder(version);
    builder.Raw(0x70, body, 258);
    OpenInput open(builder);
    ASSERT_TRUE(open.opened) << int(version);
    EXPECT_EQ(BodyOf(open.input, 0x70).size(), 258u) << int(version);
    EXPECT_EQ(open.input.NextOpcode(), kOpcodeEnd);
  }
}

TEST(KqvInput, ReadsAcrossTheBufferRefill) {
  KqvBuilder builder;
  std::vector<uint8_t> body(1000);
  // The pattern repeats every 251 bytes, so data displaced by 256 would be 5 places off and show.
  for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i % 251);
  for (int i = 0; i < 40; ++i) builder.Raw(0x61, body, 1000);
  ASSERT_GT(builder.bytes().size(), KqvInput::kBufferSize);
  OpenInput open(builder);
  ASSERT_TRUE(open.opened);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(BodyOf(open.input, 0x61), body) << i;
  EXPECT_EQ(open.input.NextOpcode(), kOpcodeEnd);
}

TEST(KqvInput, RefusesBadStartsOnce) {
  const std::vector<uint8_t> starts[] = {{0x01, 0xFF},              // the version byte is missing
                                         {0x01, 0xFF, 0x03},        // a later version
                                         {0x01, 0xFF, 0x00},        // no version
                                         {0x02, 0xFF, 0x02, 0x00},  // the wrong length
                                         {0x01, 0x07, 0x02},        // not the version record
                                         {}};
  for (const auto& start : starts) {
    HGLOBAL block = GlobalAlloc(9 + start.size());
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    // The length goes into byte 1 and the stream starts at byte 9.
    bytes[1] = uint8_t(start.size());
    std::copy(start.begin(), start.end(), bytes + 9);
    GlobalUnlock(block);
    KqvInput input;
    EXPECT_FALSE(input.OpenInput("", block, 0)) << start.size();
    GlobalFree(block);
  }
}

TEST(KqvInput, AMemoryHeaderPointingPastTheBlockFails) {
  KqvBuilder builder;
  HGLOBAL block = builder.ToMemoryBlock();
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  bytes[1] = 0xFF;  // longer than the block
  GlobalUnlock(block);
  KqvInput input;
  EXPECT_FALSE(input.OpenInput("", block, 0));
  GlobalFree(block);
}

TEST(KqvInput, ACutBodyFailsAndTheEndFollows) {
  const uint8_t three[] = {1, 2, 3};
  KqvBuilder cut;
  // The record announces four bytes but only three follow.
  cut.Raw(0x70, three, 4);
  OpenInput open(cut);
  ASSERT_TRUE(open.opened);
  EXPECT_EQ(open.input.NextOpcode(), 0x70);
  uint8_t body[4];
  EXPECT_FALSE(open.input.ReadRecordBody(body));
  EXPECT_EQ(open.input.NextOpcode(), kOpcodeEnd);
}

}  // namespace
}  // namespace crv
