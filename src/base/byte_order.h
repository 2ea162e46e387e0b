// Numbers as files hold them, in either byte order and at any alignment.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace crv {

// What can be stored as it is: a fixed-width integer, a float or a double, or an enumeration.
template <class T>
concept Scalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>;

// The bytes of an integer in the other order, as one instruction where there is one.
template <class T>
T SwapBytes(T value) {
  using Unsigned = std::make_unsigned_t<T>;
  const auto bits = static_cast<Unsigned>(value);
  if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(bits));
  if constexpr (sizeof(T) == 4) return static_cast<T>(__builtin_bswap32(bits));
  if constexpr (sizeof(T) == 8) return static_cast<T>(__builtin_bswap64(bits));
}

template <Scalar T, std::endian order>
T LoadScalar(const uint8_t* bytes) {
  if constexpr (order != std::endian::native && std::is_integral_v<T> && sizeof(T) > 1) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return SwapBytes(value);
  } else {
    std::array<uint8_t, sizeof(T)> copy;
    std::memcpy(copy.data(), bytes, sizeof(T));
    if constexpr (order != std::endian::native) std::reverse(copy.begin(), copy.end());
    return std::bit_cast<T>(copy);
  }
}

template <Scalar T, std::endian order>
void StoreScalar(uint8_t* bytes, T value) {
  std::memcpy(bytes, &value, sizeof(T));
  if constexpr (order != std::endian::native) std::reverse(bytes, bytes + sizeof(T));
}

template <Scalar T>
T LoadLittle(const uint8_t* bytes) {
  return LoadScalar<T, std::endian::little>(bytes);
}

template <Scalar T>
T LoadBig(const uint8_t* bytes) {
  return LoadScalar<T, std::endian::big>(bytes);
}

template <Scalar T>
void StoreLittle(uint8_t* bytes, T value) {
  StoreScalar<T, std::endian::little>(bytes, value);
}

template <Scalar T>
void StoreBig(uint8_t* bytes, T value) {
  StoreScalar<T, std::endian::big>(bytes, value);
}

}  // namespace crv
