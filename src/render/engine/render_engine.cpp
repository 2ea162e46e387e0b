/*
 * Builds the shared engine state for its first user and takes it down with the last. EngineAddRef
 * and EngineRelease keep the count, and InitEngine and FreeEngine do the work at its two ends.
 * State is split between the local Engine, which holds the count, services and default objects,
 * and the global Screen(), which holds the GDI handles. Services have to be set beforehand, since
 * start-up skips those that are null.
 */
#include "render/engine/render_engine.h"

#include "base/engine_settings.h"
#include "base/memory_pool.h"
#include "base/scope_guard.h"
#include "crvrendr/gdi.h"
#include "crvrendr/window.h"
#include "device/device_caps.h"
#include "device/screen_state.h"
#include "device/type_manager.h"

namespace crv {
namespace {

// The smallest palette worth sweeping through.
constexpr int16_t kSweepingPaletteMinimum = 236;
constexpr int kScreenRegionExtent = 32767;

struct Engine {
  uint16_t uses = 0;
  EngineServices services;
  OwnedDefaults defaults;
};

// A static inside the function is built on the first call, so other modules' static objects can
// use the engine while they are being initialised.
Engine& State() {
  static Engine engine;
  return engine;
}

void InstallDefaults() {
  Engine& engine = State();
  if (engine.services.makeDefaults) engine.defaults = engine.services.makeDefaults();
  const OwnedDefaults& d = engine.defaults;
  // SetDefaults gets bare pointers while engine.defaults keeps the objects, so they must be
  // withdrawn before the objects are destroyed. Without a makeDefaults service these are all null
  // at first start.
  SetDefaults({.noLine = d.noLine.get(),
               .noLineEnd = d.noLineEnd.get(),
               .noFill = d.noFill.get(),
               .noEffect = d.noEffect.get(),
               .blackPen = d.blackPen.get(),
               .whitePen = d.whitePen.get(),
               .blackFill = d.blackFill.get(),
               .blackWindingFill = d.blackWindingFill.get(),
               .darkGreyFill = d.darkGreyFill.get(),
               .greyFill = d.greyFill.get(),
               .lightGreyFill = d.lightGreyFill.get(),
               .whiteFill = d.whiteFill.get(),
               .makePen = d.makePen});
}

}  // namespace

void SetEngineServices(const EngineServices& services) { State().services = services; }

FontRecord MeasureStockFonts(int object) {
  LOGFONT logFont{};
  // GetObject answers 0 when it fails, which gives the zero record.
  if (GetObject(GetStockObject(object), int(sizeof logFont), &logFont) <= 0) return {};
  FontRecord record;
  FontRecordFromLogFont(logFont, record);
  return record;
}

void CreateStockObjects(HDC screen) {
  ScreenState& s = Screen();
  const EngineServices& services = State().services;
  s.screenBitmap = CreateCompatibleBitmap(screen, 1, 1);
  s.monoBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
  // Stock objects belong to the system, so FreeEngine deletes the bitmaps, palette and region made
  // here but not these.
  s.whiteBrush = GetStockObject(WHITE_BRUSH);
  s.blackPen = GetStockObject(BLACK_PEN);
  s.wideRegion = CreateRectRgn(0, 0, kScreenRegionExtent, kScreenRegionExtent);
  s.systemFont = GetStockObject(SYSTEM_FONT);
  (void)QueryDeviceCaps(screen, DT_RASDISPLAY, s.screenCaps, nullptr);
  s.sweepingPalette = nullptr;
  // Entries left after the system's reserved ones: 256 less 20 gives 236, which just reaches the
  // minimum.
  const int16_t entries = int16_t(s.screenCaps.paletteSize - s.screenCaps.reservedPalette);
  if (Settings().enableSweepingPalette && (s.screenCaps.textCaps & DCAPS_PALETTE) &&
      entries >= kSweepingPaletteMinimum && services.createSweepingPalette)
    s.sweepingPalette = services.createSweepingPalette(entries);
  s.sixteenColors = s.screenCaps.colors == 16;
}

void InitEngine() {
  const EngineServices& services = State().services;
  (void)CreateEnginePool();  // without it, pool allocations fail and say so
  {
    // Released however the steps on it end: the tear-down of a start cut short does not know it.
    HDC screen = GetDC(nullptr);
    const ScopeExit release([screen] { ReleaseDC(nullptr, screen); });
    // Settings come first because CreateStockObjects consults enableSweepingPalette.
    ReadEngineSettings(Settings());
    ScreenState& s = Screen();
    for (size_t i = 0; i < kStockFontObjects.size(); ++i)
      s.stockFonts[i] = MeasureStockFonts(kStockFontObjects[i]);
    InstallDefaults();
    s.atmBound = BindAtmEntryPoints();
    CreateStockObjects(screen);
    s.memoryDc = CreateCompatibleDC(screen);
    if (s.memoryDc && services.initMemoryDcState) services.initMemoryDcState(s.memoryDc);
  }
  if (services.setRasterCacheOptions) services.setRasterCacheOptions(nullptr, 100, 256);
}

void FreeEngine() {
  Engine& engine = State();
  const EngineServices& services = engine.services;
  // The shared pointers are cleared before the objects behind them are destroyed.
  SetDefaults({});
  engine.defaults = {};
  if (services.freeScreenFonts) services.freeScreenFonts();
  Settings().psExcludeDrivers.clear();
  ScreenState& s = Screen();
  // Also runs after a start that was cut short, so each handle is tested before use. The state
  // record goes before the device context it belongs to.
  if (s.memoryDc && services.freeMemoryDcState) services.freeMemoryDcState(s.memoryDc);
  for (HGDIOBJ owned : {s.screenBitmap, s.monoBitmap, s.sweepingPalette})
    if (owned) DeleteObject(owned);
  if (s.memoryDc) DeleteDC(s.memoryDc);
  if (s.wideRegion) DeleteObject(s.wideRegion);
  ReleaseAtmEntryPoints();
  // Clears the deleted handles, so a later start does not find stale ones.
  s = ScreenState{};
  DestroyEnginePool();
}

void EngineAddRef() {
  // A start-up cut short by a failure takes down what it built, so that the next use starts
  // afresh instead of finding a half-built engine counted as running.
  if (State().uses == 0) {
    try {
      InitEngine();
    } catch (...) {
      FreeEngine();
      throw;
    }
  }
  // Counted only after InitEngine has returned, so a start that throws leaves the count at 0.
  ++State().uses;
}

void EngineRelease() {
  Engine& engine = State();
  // An unmatched release is ignored; decrementing would wrap the unsigned count to 65535.
  if (engine.uses == 0) return;
  if (--engine.uses == 0) FreeEngine();
}

void InitEngineModule() {
  EngineAddRef();
  // Runs for each module that starts, not only for the first.
  for (FontRecord& font : Screen().stockFonts) font.escapement = 0;
}

void ExitEngineModule() { EngineRelease(); }

// If start-up throws, the constructor does not complete and the destructor never runs, which
// matches the use that was not counted.
RenderEngine::RenderEngine() { InitEngineModule(); }
RenderEngine::~RenderEngine() { ExitEngineModule(); }
uint16_t RenderEngine::UseCount() { return State().uses; }

}  // namespace crv
