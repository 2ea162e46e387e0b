// The seeds of the fuzz program writer, one file to a subsystem whose headers keep apart.
#pragma once

#include <span>
#include <string>

namespace crv {

// Writes tests/fuzz/corpus/<target>/<name>.
void Write(const std::string& target, const std::string& name, std::span<const uint8_t> bytes);

// The text engine's seed: linked frames saved to its stream.
void WriteTextStreamSeed();

}  // namespace crv
