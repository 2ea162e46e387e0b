// The engine's settings, read once at start-up from crv.ini [Crvgre]. Missing keys give the
// defaults; nothing writes the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crv {

inline constexpr char kEngineSection[] = "Crvgre";

struct EngineSettings {
  int32_t enableSweepingPalette = 1;
  int32_t enablePSAdapt = 1;
  int32_t metafileResolution = 300;  // pixels per inch of metafile device contexts
  int32_t wmfGradientRes = 100;      // gradient band width on metafiles; its low byte is used
  int32_t forceXISClipping = 0;
  int32_t wmfImageFill = 1;
  int32_t useGDIForBLTPrinting = 0;
  int32_t allowVerticalScans = 0;
  int32_t doNotInvertMonoBmps = 0;
  int32_t pclBorderTextAsCurves = 1;
  int32_t dontFilterDeviceFonts = 0;
  int32_t useAlternateBlt = 1;
  // The PSExcludeDrivers names, split at commas and kept exactly as written; empty names stay.
  std::vector<std::string> psExcludeDrivers;
  // DefaultFont, "Arial" when empty.
  std::string defaultFont = "Arial";
};

// Reads every key into `settings`. The integer keys keep the value already held when missing,
// except MetafileResolution and WMFGradientRes, which fall back to 300 and 100; a
// MetafileResolution outside 1 to 4095 is taken as 300.
void ReadEngineSettings(EngineSettings& settings);
// The default face of text output: a copy of `face`, or "Arial" when it is null or empty.
void SetDefaultFaceName(const char* face);

// The engine's settings: the defaults until the start-up reads them.
EngineSettings& Settings();

}  // namespace crv
