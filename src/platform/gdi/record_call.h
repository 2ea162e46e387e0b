// Hands a call made on a metafile context to its recorder, with the parameter words in the order
// that a metafile record stores them: the last argument first, a 32-bit one as its low word and
// then its high word.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "platform/gdi/device_context.h"

namespace crv::platform {

// A 32-bit argument of a record.
struct Long {
  uint32_t value;
};

namespace record_detail {

template <class T>
constexpr size_t kWordCount = std::is_same_v<T, Long> ? 2 : 1;

inline uint16_t* Put(uint16_t* end, Long argument) {
  *--end = static_cast<uint16_t>(argument.value >> 16);
  *--end = static_cast<uint16_t>(argument.value);
  return end;
}
inline uint16_t* Put(uint16_t* end, int argument) {
  *--end = static_cast<uint16_t>(argument);
  return end;
}

}  // namespace record_detail

// Fills the words from the back, so that the first argument lands last.
template <class... Args>
bool RecordCall(DeviceContext& dc, uint16_t function, Args... args) {
  constexpr size_t kWords = (size_t{0} + ... + record_detail::kWordCount<Args>);
  std::array<uint16_t, kWords> words{};
  uint16_t* end = words.data() + kWords;
  ((end = record_detail::Put(end, args)), ...);
  return dc.recorder->Record(function, words);
}

}  // namespace crv::platform
