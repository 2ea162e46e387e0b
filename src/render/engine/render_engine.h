// The engine's shared state and its life: the first user builds it (memory pool, settings, stock
// fonts, default attribute objects, screen objects and capabilities, memory device context) and
// the last one tears it down. Every module that needs the engine holds a `RenderEngine`.
#pragma once

#include <cstdint>
#include <memory>

#include "crvrendr/types.h"
#include "device/font_record.h"
#include "paint/default_attributes.h"

namespace crv {

// The twelve default attribute objects, owned by the engine while it runs.
struct OwnedDefaults {
  std::unique_ptr<CLineStyle> noLine;
  std::unique_ptr<CLineEnd> noLineEnd;
  std::unique_ptr<CFill> noFill;
  std::unique_ptr<CShapeEffect> noEffect;
  std::unique_ptr<CLineStyle> blackPen;
  std::unique_ptr<CLineStyle> whitePen;
  std::unique_ptr<CFill> blackFill;
  std::unique_ptr<CFill> blackWindingFill;
  std::unique_ptr<CFill> darkGreyFill;
  std::unique_ptr<CFill> greyFill;
  std::unique_ptr<CFill> lightGreyFill;
  std::unique_ptr<CFill> whiteFill;
  // A cosmetic pen of a colour and dash style.
  std::unique_ptr<CLineStyle> (*makePen)(const ColorRecord& color, int16_t dash) = nullptr;
};

// The parts of start-up and shut-down that modules above the engine's own provide. Each is
// skipped while it is null.
struct EngineServices {
  // The default attribute objects, created in the order of `OwnedDefaults`.
  OwnedDefaults (*makeDefaults)() = nullptr;
  // The release of the screen's font families, which are enumerated when text first needs them.
  void (*freeScreenFonts)() = nullptr;
  // A palette of `entries` colours for dithered output; null below 236 entries.
  HPALETTE (*createSweepingPalette)(int16_t entries) = nullptr;
  // The state record of the memory device context, and its release.
  void (*initMemoryDcState)(HDC memoryDc) = nullptr;
  void (*freeMemoryDcState)(HDC memoryDc) = nullptr;
  // The raster image cache: no temporary directory, reserve 100, share 256.
  void (*setRasterCacheOptions)(const char* directory, int32_t reserve, int32_t share) = nullptr;
};
// Set before the first `RenderEngine` is made.
void SetEngineServices(const EngineServices& services);

// Holds one use of the engine; the first builds it and the last frees it.
class RenderEngine {
 public:
  RenderEngine();
  RenderEngine(const RenderEngine&) = delete;
  RenderEngine& operator=(const RenderEngine&) = delete;
  ~RenderEngine();

  // The number of uses held.
  static uint16_t UseCount();
};

// The use counter's operations, for modules that hold the engine without an object.
void EngineAddRef();
void EngineRelease();
// A module's initialiser and exit routine: one use each, and the stock fonts' escapements 0.
void InitEngineModule();
void ExitEngineModule();

// The engine's steps, each run once per start-up or shut-down.
void InitEngine();
void FreeEngine();
void CreateStockObjects(HDC screen);
// The font record of stock font `object`; zero when the stock object has no logical font.
FontRecord MeasureStockFonts(int object);

}  // namespace crv
