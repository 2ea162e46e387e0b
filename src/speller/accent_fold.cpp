/*
 * Replaces accented Latin-1 letters by their base letters, byte for byte, so a word keeps its
 * length and positions.
 */
#include "speller/accent_fold.h"

#include "speller/character_classes.h"

namespace crv {

uint8_t FoldedLetter(uint8_t c) {
  // The lower-case ranges are narrower than the capital ones: 0xE3, 0xE5 and 0xF5 give 0, while
  // 0xC3, 0xC5 and 0xD5 fold.
  if ((c >= 0xE0 && c <= 0xE2) || c == 0xE4) return 'a';
  if (c >= 0xE8 && c <= 0xEB) return 'e';
  if (c >= 0xEC && c <= 0xEF) return 'i';
  if ((c >= 0xF2 && c <= 0xF4) || c == 0xF6) return 'o';
  if (c >= 0xF9 && c <= 0xFC) return 'u';
  if (c >= 0xC0 && c <= 0xC5) return 'A';
  if (c == 0xC7) return 'c';
  if (c >= 0xC8 && c <= 0xCB) return 'E';
  if (c >= 0xCC && c <= 0xCF) return 'I';
  if (c >= 0xD2 && c <= 0xD6) return 'O';
  if (c >= 0xD9 && c <= 0xDC) return 'U';
  return 0;
}

bool FoldAccents(std::string& word, FoldMode mode, size_t position) {
  bool changed = false;
  for (size_t i = 0; i < word.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(word[i]);
    const uint8_t base = FoldedLetter(c);
    // Bytes without a base letter stay as they are in every mode, so kFoldOnePosition on a plain
    // letter, or past the end, answers false.
    if (base == 0) continue;
    bool fold = false;
    switch (mode) {
      case kFoldCapitalsAndCircumflexes:
        fold = IsVowel(c) && (IsUpperLetter(c) || HasClass(c, kCircumflex));
        break;
      case kFoldOnePosition: fold = i == position; break;
      case kFoldGraveAndAcute: fold = HasClass(c, kGraveAccent | kAcuteAccent); break;
      case kFoldAccentedCapitals: fold = IsVowel(c) && IsUpperLetter(c); break;
    }
    if (fold) {
      word[i] = static_cast<char>(base);
      changed = true;
    }
  }
  return changed;
}

}  // namespace crv
