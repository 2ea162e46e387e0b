// The clitics of Spanish and Portuguese: pronouns joined to a verb, whose stem may need its accent
// or its ending letter changed.
#pragma once

#include <cstdint>
#include <string>

namespace crv {

struct SpellRequest;

struct EndingFlags {
  bool plural = false;
  bool appendedS = false;
  bool throughAnalysis = false;  // the stem was found through the accent analysis
};

int16_t CheckClitic8(std::string stem, uint8_t entryByte, EndingFlags flags, SpellRequest& request);
int16_t RestoreAccent8(std::string stem, EndingFlags flags, SpellRequest& request);

int16_t CheckClitic12(std::string stem, std::string ending, SpellRequest& request);
// The Portuguese rules for a stem that was not found.
int16_t PortugueseFallback(std::string stem, SpellRequest& request);
// Marks the accent of a final vowel; answers whether it did.
bool MarkAccent12(std::string& stem, SpellRequest& request);
void WriteCorrection(const std::string& stem, const std::string& ending, SpellRequest& request);
void StoreClitic(const std::string& ending, SpellRequest& request);
int16_t ExpandClitic12A(const std::string& stem, const std::string& ending, SpellRequest& request);
int16_t ExpandClitic12B(const std::string& stem, const std::string& ending, SpellRequest& request);

}  // namespace crv
