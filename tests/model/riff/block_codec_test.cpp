/*
 * Pins the byte format of the run-length and LZW block codecs and checks that decoding undoes
 * encoding. Known inputs are compared with literal codes in both directions, so a mistake that
 * encoder and decoder share still shows. The decoders fill a buffer of the caller's and answer an
 * optional length, which Decoded turns into bytes to compare. Damaged streams must be refused, and
 * mutated ones must at least come to an end.
 */
#include "model/riff/block_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "support/test_files.h"

namespace crv {
namespace {

Bytes Repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }

// The standard fixes the output of mt19937, so a seed gives the same bytes on every run and
// platform.
Bytes RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

std::optional<Bytes> Decoded(std::optional<size_t> length, Bytes& buffer) {
  if (!length) return std::nullopt;
  return Bytes(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(*length));
}

// A run is FE, a count and the value, so FE 41 41 41 00 becomes FE 01 FE, FE 03 41 and 00. Two
// equal bytes stay literal, as a run would take three. The count is a single byte, so 256 sevens
// become a run of 255 and one literal 07.
TEST(RunLength, EscapesTheEscapeByteAndRunsOfThreeOrMore) {
  const struct {
    Bytes input;
    Bytes code;
  } cases[] = {
      {FromHex("FE 41 41 41 00"), FromHex("FE 01 FE FE 03 41 00")},
      {FromHex("41 41"), FromHex("41 41")},
      {FromHex("FE FE"), FromHex("FE 02 FE")},
      {Repeat(7, 255), FromHex("FE FF 07")},
      {Repeat(7, 256), FromHex("FE FF 07 07")},
  };
  for (const auto& [input, code] : cases) {
    Bytes encoded;
    RunLengthEncode(input, encoded);
    EXPECT_EQ(encoded, code);
    Bytes buffer(kBlockBufferSize);
    EXPECT_EQ(Decoded(RunLengthDecode(code, buffer), buffer), input);
  }
}

TEST(RunLength, RefusesCutRunsAndDataThatDoesNotFit) {
  Bytes buffer(4);
  EXPECT_EQ(RunLengthDecode(FromHex("41 FE 00 99 42"), buffer), 2u) << "a run of 0 is nothing";
  EXPECT_EQ(RunLengthDecode(FromHex("41 FE 03"), buffer), std::nullopt);
  // Five bytes are one more than the buffer holds, whether they come from one run or, as below,
  // from literals.
  EXPECT_EQ(RunLengthDecode(FromHex("FE 05 41"), buffer), std::nullopt);
  EXPECT_EQ(RunLengthDecode(FromHex("41 42 43 44 45"), buffer), std::nullopt);
}

// In 12-bit codes the first stream is 041 042 100 102 FFF 000. Strings are numbered from 256: AB
// is 256, BA 257 and ABA 258. The decoder meets 258 just before it has defined it, the one
// undefined code it must accept. At 11 bits the end code is 7FF, and six codes take 66 bits, two
// more than the eight bytes hold.
TEST(Lzw, PacksCodesMostSignificantBitFirstAtEitherWidth) {
  // A B AB ABA, the end code, and a code 0 whose last bits are dropped.
  const struct {
    BlockMethod method;
    Bytes code;
  } cases[] = {{BlockMethod::Lzw12, FromHex("04 10 42 10 01 02 FF F0 00")},
               {BlockMethod::Lzw11, FromHex("08 21 08 80 10 2F FE 00")}};
  const Bytes input = {'A', 'B', 'A', 'B', 'A', 'B', 'A'};
  for (const auto& [method, code] : cases) {
    LzwCodec codec;
    codec.SetCompression(MethodValue(method));
    Bytes encoded;
    codec.LzwEncode(input, encoded);
    EXPECT_EQ(encoded, code);
    Bytes buffer(kBlockBufferSize);
    EXPECT_EQ(Decoded(codec.LzwDecode(code, buffer), buffer), input);
  }
}

TEST(Lzw, RoundTripsEqualTextAndRandomBlocksAtBothWidths) {
  const Bytes text = [] {
    const std::string words = "the quick brown fox jumps over the lazy dog; ";
    Bytes bytes;
    while (bytes.size() < kWriteBlockSize) bytes.push_back(words[bytes.size() % words.size()]);
    return bytes;
  }();
  for (const BlockMethod method : {BlockMethod::Lzw12, BlockMethod::Lzw11}) {
    LzwCodec codec;
    codec.SetCompression(MethodValue(method));
    for (const Bytes& input : {Repeat(0x41, kWriteBlockSize), text, RandomBytes(8192, 1),
                               RandomBytes(1, 2), RandomBytes(300, 3)}) {
      Bytes encoded;
      codec.LzwEncode(input, encoded);
      Bytes buffer(kBlockBufferSize);
      EXPECT_EQ(Decoded(codec.LzwDecode(encoded, buffer), buffer), input) << codec.width();
    }
    Bytes encoded;
    codec.LzwEncode(Repeat(0x41, kWriteBlockSize), encoded);
    // Each code covers one byte more than the last, and 1 + 2 + ... + 127 is 8128, so about 128
    // codes of at most 12 bits suffice.
    EXPECT_LT(encoded.size(), 300u) << "8192 equal bytes make a short block";
    codec.LzwEncode(RandomBytes(8192, 4), encoded);
    EXPECT_GE(encoded.size(), 8192u) << "random data does not shrink";
  }
}

TEST(Lzw, RefusesDamagedCodeStreams) {
  LzwCodec codec;
  codec.SetCompression(MethodValue(BlockMethod::Lzw12));
  Bytes buffer(kBlockBufferSize);
  Bytes longStrings;
  // Equal bytes beyond one block build strings longer than the decode stack.
  codec.LzwEncode(Repeat(0, 12000), longStrings);
  const Bytes cases[] = {
      FromHex("04 10 42 10 01"),              // no end code
      FromHex("04 10 42 10 21 02 FF F0 00"),  // 258 where 257 is next
      FromHex("10 00 42 FF F0 00"),           // starts with a code above the bytes
      longStrings,
  };
  for (const Bytes& code : cases) EXPECT_EQ(codec.LzwDecode(code, buffer), std::nullopt);

  Bytes small(6);
  // The stream is a good one, but it decodes to seven bytes.
  EXPECT_EQ(codec.LzwDecode(FromHex("04 10 42 10 01 02 FF F0 00"), small), std::nullopt);

  // Whatever a mutation makes of a good stream, decoding ends inside the buffer.
  Bytes good;
  codec.LzwEncode(RandomBytes(4000, 5), good);
  std::mt19937 random(6);
  // A mutated stream may still decode, so the answer is not checked; the loop passes if each call
  // returns.
  for (int round = 0; round < 500; ++round) {
    Bytes mutated = good;
    for (int flips = 0; flips < 4; ++flips) mutated[random() % mutated.size()] ^= 1 << random() % 8;
    mutated.resize(mutated.size() - random() % 64);
    (void)codec.LzwDecode(mutated, buffer);
  }
}

}  // namespace
}  // namespace crv
