// The binding of Adobe Type Manager's entry points, used only when its module is already in the
// process; the library never loads or frees it.
#pragma once

#include <array>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"

namespace crv {

inline constexpr char kAtmModule[] = "ATM";
inline constexpr std::array<const char*, 10> kAtmEntryNames = {
    "ATMGetVersion", "ATMFontAvailable", "ATMXYShowText",  "ATMGetOutline",    "ATMFillStart",
    "ATMFillMoveTo", "ATMFillLineTo",    "ATMFillCurveTo", "ATMFillClosePath", "ATMFillEnd"};

// Found in the order of `kAtmEntryNames`; all null unless every one was found.
struct AtmEntryPoints {
  std::array<FARPROC, kAtmEntryNames.size()> entries{};
};
AtmEntryPoints& AtmEntries();

// True when the module is loaded and all ten entry points were found; false as soon as one is
// missing, with none kept.
bool BindAtmEntryPoints();
// Forgets the entry points, so that nothing points into a module that may go.
void ReleaseAtmEntryPoints();
// Whether the bound type manager has the face in the font's weight and style; false unbound.
bool IsAtmFace(const LOGFONT& font);

// Indexes into `AtmEntryPoints::entries`.
inline constexpr size_t kAtmFontAvailable = 1;
inline constexpr size_t kAtmGetOutline = 3;

}  // namespace crv
