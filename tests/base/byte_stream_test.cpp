#include "base/byte_stream.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace crv {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteStream, ReadBytesTakesWhatItIsAskedOrFailsWhenTheStreamEndsFirst) {
  Bytes stored(10'000);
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
    ASSERT_EQ(bytes.has_value(), read) << held << " " << asked;
    if (!read) continue;
    EXPECT_EQ(*bytes, Bytes(stored.begin(), stored.begin() + asked)) << held << " " << asked;
    EXPECT_EQ(reader.rest().size(), held - asked) << held << " " << asked;
  }
}

}  // namespace
}  // namespace crv
