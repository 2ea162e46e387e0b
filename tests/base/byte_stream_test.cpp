/*
 * Checks that reads from a byte stream are all or nothing: a request is met in full or fails. The
 * first test compares block reads of many sizes with the stored bytes. The second runs the same
 * field reads over a reader that holds its bytes and over a local stream that offers only Read,
 * and expects the same results from both.
 */
#include "base/byte_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <tuple>
#include <vector>

namespace crv {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteStream, ReadBytesTakesWhatItIsAskedOrFailsWhenTheStreamEndsFirst) {
  Bytes stored(10'000);
  // The values wrap after 255, so byte i is i % 256 and most misplaced bytes would show.
  std::iota(stored.begin(), stored.end(), uint8_t{0});
  const struct {
    size_t held, asked;
    bool read;
  } rows[] = {
      {0, 0, true},           {3, 0, true},       {11, 11, true},        {11, 12, false},
      {4096, 4096, true},     {4097, 4097, true}, {10'000, 9'000, true}, {10'000, 10'000, true},
      {9'000, 10'000, false}, {5000, 4097, true},
  };
  for (const auto& [held, asked, read] : rows) {
    ByteReader reader(std::span<const uint8_t>(stored).first(held));
    const auto bytes = reader.ReadBytes(asked);
    // Has to be an ASSERT, as the lines below dereference the result.
    ASSERT_EQ(bytes.has_value(), read) << held << " " << asked;
    if (!read) continue;
    EXPECT_EQ(*bytes, Bytes(stored.begin(), stored.begin() + asked)) << held << " " << asked;
    // Only the bytes asked for are consumed: 4097 of 5000 leave 903.
    EXPECT_EQ(reader.rest().size(), held - asked) << held << " " << asked;
  }
}

// Fields read little-endian in order, from bytes held in place or through Read; a read that the
// stream cannot fill changes no field and consumes nothing.
TEST(ByteStream, FieldsReadAlikeFromHeldBytesAndThroughRead) {
  // Hands out its bytes one call at a time, holding none in place.
  class Trickle final : public ByteStream {
   public:
    explicit Trickle(Bytes bytes) : bytes_(std::move(bytes)) {}
    bool Read(void* buffer, size_t count) override {
      // Subtracting cannot wrap, as next_ never passes the size. Returning before the copy leaves
      // the buffer and the position alone, which the short case below depends on.
      if (count > bytes_.size() - next_) return false;
      std::copy_n(bytes_.begin() + std::ptrdiff_t(next_), count, static_cast<uint8_t*>(buffer));
      next_ += count;
      return true;
    }
    bool Write(const void*, size_t) override { return false; }

   private:
    Bytes bytes_;
    size_t next_ = 0;
  };
  const Bytes stored{0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x80};
  // The fields take 2 + 2 + 4 = 8 bytes, so the lengths leave one byte over, fit exactly and fall
  // one short.
  for (const size_t held : {size_t{9}, size_t{8}, size_t{7}}) {
    ByteReader reader(std::span<const uint8_t>(stored).first(held));
    Trickle trickle(Bytes(stored.begin(), stored.begin() + std::ptrdiff_t(held)));
    for (ByteStream* stream :
         {static_cast<ByteStream*>(&reader), static_cast<ByteStream*>(&trickle)}) {
      // The starting values differ from the decoded ones, so a field written by a failed read
      // would show.
      uint16_t a = 1;
      int16_t b = 2;
      uint32_t c = 3;
      const bool read = stream->ReadFields(a, b, c);
      ASSERT_EQ(read, held >= 8) << held;
      if (read) {
        EXPECT_EQ(a, 0x1234);
        EXPECT_EQ(b, -2);
        EXPECT_EQ(c, 0x12345678u);
        EXPECT_EQ(stream->ReadUInt8(), held == 9 ? std::optional<uint8_t>(0x80) : std::nullopt);
      } else {
        EXPECT_EQ(std::tuple(a, b, c), std::tuple(uint16_t{1}, int16_t{2}, uint32_t{3}));
        // Nothing was taken: a shorter read still finds the first bytes.
        EXPECT_EQ(stream->ReadUInt16(), 0x1234);
      }
    }
    // With 9 bytes the last went to ReadUInt8; with 7 only the two of ReadUInt16 are gone, leaving
    // 5.
    EXPECT_EQ(reader.rest().size(), held >= 8 ? 0u : 5u) << held;
  }
}

}  // namespace
}  // namespace crv
