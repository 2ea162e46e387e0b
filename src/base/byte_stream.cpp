#include "base/byte_stream.h"

namespace crv {

std::optional<std::vector<uint8_t>> ByteStream::ReadBytes(size_t count) {
  // A count that the stream does not hold is found out before more than the read-ahead is made;
  // most counts are smaller, and take one block of their size.
  std::vector<uint8_t> bytes(std::min(count, kReadAhead));
  if (!bytes.empty() && !Read(bytes.data(), bytes.size())) return std::nullopt;
  while (bytes.size() < count) {
    const size_t have = bytes.size();
    const size_t step = std::min(count - have, std::max(have, kReadAhead));
    bytes.resize(have + step);
    if (!Read(bytes.data() + have, step)) return std::nullopt;
  }
  return bytes;
}

std::optional<std::span<const uint8_t>> ByteStream::ReadView(size_t count,
                                                             std::vector<uint8_t>& spare) {
  auto bytes = ReadBytes(count);
  if (!bytes) return std::nullopt;
  spare = std::move(*bytes);
  return std::span<const uint8_t>(spare);
}

bool ByteReader::Read(void* buffer, size_t count) {
  const auto bytes = Take(count);
  if (bytes) std::copy(bytes->begin(), bytes->end(), static_cast<uint8_t*>(buffer));
  return bytes.has_value();
}

std::optional<std::span<const uint8_t>> ByteReader::Take(size_t count) {
  if (count > size_t(lentEnd_ - lent_)) return std::nullopt;
  const std::span<const uint8_t> bytes(lent_, count);
  lent_ += count;
  return bytes;
}

bool ByteWriter::Write(const void* buffer, size_t count) {
  const auto* first = static_cast<const uint8_t*>(buffer);
  bytes_.insert(bytes_.end(), first, first + count);
  return true;
}

}  // namespace crv
