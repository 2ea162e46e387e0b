#include "base/engine_settings.h"

#include "base/profile.h"

namespace crv {
namespace {

// The buffer the string keys are read into, terminator included.
constexpr size_t kSettingStringSize = 80;
constexpr char kBuiltInFace[] = "Arial";
constexpr int32_t kDefaultMetafileResolution = 300;
// Metafile contexts report their size in 16-bit pixel counts, and a context too large for the
// screen's size is 8 by 6 inches: 8 inches must fit in 32767 pixels.
constexpr int32_t kHighestMetafileResolution = 32767 / 8;

std::string ReadString(const char* key) {
  std::string value = ProfileString(kEngineProfile, kEngineSection, key);
  if (value.size() >= kSettingStringSize) value.resize(kSettingStringSize - 1);
  return value;
}

// Every name between commas, exactly as written.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> names;
  if (text.empty()) return names;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    names.push_back(text.substr(start, comma - start));
  names.push_back(text.substr(start));
  return names;
}

}  // namespace

void ReadEngineSettings(EngineSettings& s) {
  const auto read = [](const char* key, int32_t fallback) {
    return int32_t(ProfileInt(kEngineProfile, kEngineSection, key, fallback));
  };
  s.enableSweepingPalette = read("EnableSweepingPalette", s.enableSweepingPalette);
  s.enablePSAdapt = read("EnablePSAdapt", s.enablePSAdapt);
  s.metafileResolution = read("MetafileResolution", kDefaultMetafileResolution);
  // A resolution that no metafile can have would make every recording fail: like a damaged key
  // (which reads as 0), it gives the default.
  if (s.metafileResolution < 1 || s.metafileResolution > kHighestMetafileResolution)
    s.metafileResolution = kDefaultMetafileResolution;
  s.wmfGradientRes = read("WMFGradientRes", 100);
  s.forceXISClipping = read("ForceXISClipping", s.forceXISClipping);
  s.wmfImageFill = read("WMFImageFill", s.wmfImageFill);
  s.useGDIForBLTPrinting = read("UseGDIForBLTPrinting", s.useGDIForBLTPrinting);
  s.allowVerticalScans = read("AllowVerticalScans", s.allowVerticalScans);
  s.doNotInvertMonoBmps = read("DoNotInvertMonoBmps", s.doNotInvertMonoBmps);
  s.pclBorderTextAsCurves = read("PCLBorderTextAsCurves", s.pclBorderTextAsCurves);
  s.dontFilterDeviceFonts = read("DontFilterDeviceFonts", s.dontFilterDeviceFonts);
  s.useAlternateBlt = read("UseAlternateBlt", s.useAlternateBlt);
  s.psExcludeDrivers = SplitAtCommas(ReadString("PSExcludeDrivers"));
  s.defaultFont = ReadString("DefaultFont");
  if (s.defaultFont.empty()) s.defaultFont = kBuiltInFace;
}

void SetDefaultFaceName(const char* face) {
  Settings().defaultFont = face && *face ? face : kBuiltInFace;
}

EngineSettings& Settings() {
  static EngineSettings settings;
  return settings;
}

}  // namespace crv
