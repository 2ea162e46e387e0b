/*
 * Starts and stops the library around one application object, held in the optional that App
 * returns; a filled optional is the sign that the library runs. StartLibrary first installs the
 * hooks through which the engine and the contexts reach devices, palettes, text and images, then
 * constructs the object, which fills the service registry, and then lets InitInstance hand that
 * registry a display context. TakeDown goes the other way, for StopLibrary as well as for a start
 * that ran short of memory.
 */
#include "library/startup.h"

#include "device/dc_state.h"
#include "device/font_list.h"
#include "device/gdi_device.h"
#include "device/image_brush.h"
#include "device/postscript/ps_device.h"
#include "device/short_points.h"
#include "device/sweeping_palette.h"
#include "dimension/dimension_classes.h"
#include "image/store/raster_image.h"
#include "import/kqv/kqv_import.h"
#include "import/metafile/metafile_to_objects.h"
#include "model/attributes/object_pattern.h"
#include "model/attributes/symbol_line_end.h"
#include "model/objects/metafile_picture.h"
#include "model/service_registry.h"
#include "model/sheets.h"
#include "platform/memory_shortage.h"
#include "render/attributes/image_fill_image.h"
#include "render/clip/device_scan_converter.h"
#include "render/engine/default_objects.h"
#include "render/text/font_metrics_cache.h"
#include "render/text/outline_cache.h"
#include "scene3d/objects/scene_services.h"
#include "text/objects/text_module.h"
#include "text/objects/text_object.h"

namespace crv {

namespace {

// Never destroyed: only StopLibrary ends the application. A program that starts the library from
// its static objects and ends without stopping it must not have the library torn down by a static
// destructor, after the caches and tables that shutting down would still use are gone.
std::optional<CRenderDllApp>& App() {
  // Made at the first call, so static objects of other files can start the library whatever order
  // they are constructed in. The pointer stays; the optional's content comes and goes.
  static auto* const app = new std::optional<CRenderDllApp>();
  return *app;
}

}  // namespace

// The casts drop the factories' signatures, so a lookup has to name the real one again, as
// LookupService<Factory> does for attributes.
void RegisterBuiltIns(CServiceRegistry& registry) {
  CServiceRegistry::SetEntry(registry, SVC_SHEETS_SECTION,
                             reinterpret_cast<ServiceFunction>(&CreateSheetsSection));  // NOLINT
  CServiceRegistry::SetEntry(registry, SVC_KQV_IMPORT,
                             reinterpret_cast<ServiceFunction>(&ImportLegacyFile));  // NOLINT
  CServiceRegistry::SetEntry(registry, SVC_METAFILE_PICTURE,
                             reinterpret_cast<ServiceFunction>(&CreateMetafilePicture));  // NOLINT
  CServiceRegistry::SetEntry(registry, SVC_SYMBOL_LINE_END,
                             reinterpret_cast<ServiceFunction>(&CreateSymbolLineEnd));  // NOLINT
  CServiceRegistry::SetEntry(registry, SVC_OBJECT_PATTERN,
                             reinterpret_cast<ServiceFunction>(&CreateObjectPattern));  // NOLINT
  RegisterSceneServices(registry);
}

CRenderDllApp::CRenderDllApp() : CWinApp("") {
  CServiceRegistry::CreateForCurrentTask(registry_, &RegisterBuiltIns);
}

// The registry lets go of the context before the context is destroyed, so it never holds a
// dangling pointer. engine_ is declared first and therefore goes last, after this body.
CRenderDllApp::~CRenderDllApp() {
  // The registry only borrows the context.
  if (registry_) registry_->setRenderContext(nullptr);
  CServiceRegistry::DestroyForTask(registry_);
  defaultContext_.reset();
}

// A context without a device, or one that refuses the world scale, is dropped whole, so
// defaultContext() is either fully set up or null.
bool CRenderDllApp::InitInstance() {
  defaultContext_ = CRenderContext::CreateForDevice("display", nullptr, nullptr, nullptr);
  if (defaultContext_ && defaultContext_->device &&
      defaultContext_->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false)) {
    registry_->setRenderContext(defaultContext_.get());
  } else {
    defaultContext_.reset();
  }
  RegisterDimensionServices(*registry_);
  return true;
}

namespace {

HPALETTE MakeSweepingPalette(int16_t entries) { return CreateSweepingPalette(entries); }

// Both numbers are cut to 16 bits: 300 passes unchanged, but 40000 would arrive as -25536.
void SetRasterCache(const char* directory, int32_t reserve, int32_t share) {
  SetRasterCacheOptions(directory, int16_t(reserve), int16_t(share));
}

}  // namespace

// Has to run before the application object is constructed, because its engine_ member draws on
// these tables when it starts.
void InstallEngineParts() {
  SetEngineServices({.makeDefaults = &MakeDefaultAttributeObjects,
                     .freeScreenFonts = &FreeScreenFonts,
                     .createSweepingPalette = &MakeSweepingPalette,
                     .initMemoryDcState = &InitMemoryDcState,
                     .freeMemoryDcState = &FreeMemoryDcState,
                     .setRasterCacheOptions = &SetRasterCache});
  SetDeviceMakers({.gdi = &MakeGdiDevice, .postScript = &MakePostScriptDevice});
  SetScanConverterFactory(&MakeDeviceClipConverter);
  SetFillImageMaker(&MakeImageFillImage);
  SetMetafileConverter(&MetafileToObjects);
  SetImageBrushReader(&ReadImageBrush);
  SetTaskRenderContextProvider(&GetTaskRenderContext);
  RegisterTextObjectClasses();
  RegisterDimensionClasses();
  (void)InitTextModule();
}

// TakeDown also comes here when installing broke off midway, so a removal must bear a part that
// was never set up.
void RemoveEngineParts() {
  UnregisterDimensionClasses();
  UnregisterTextObjectClasses();
  TermTextModule();
  SetScanConverterFactory(nullptr);
  SetFillImageMaker(nullptr);
  SetMetafileConverter(nullptr);
  SetImageBrushReader(nullptr);
  FreeFontMetricsCache();
  ClearOutlineCache();
  FreeShortPoints();
  SetTaskRenderContextProvider(nullptr);
  SetDeviceMakers({});
  SetEngineServices({});
}

namespace {

// The object goes first, while the hooks its destructor may need are still in place. It is absent
// when start-up threw before or inside emplace; then just the parts are removed.
void TakeDown(std::optional<CRenderDllApp>& app) {
  if (app) {
    (void)app->ExitInstance();
    app.reset();
  }
  RemoveEngineParts();
}

}  // namespace

bool StartLibrary() {
  auto& app = App();
  if (app) return true;
  // Start-up lets a part that it cannot make go, as the parts' own failures allow; a library
  // started short of memory would stay so for as long as it is loaded.
  const platform::MemoryShortageWatch watch;
  try {
    InstallEngineParts();
    app.emplace();
    (void)app->InitInstance();
    // InitInstance answers true even without a context, so a shortage that a part swallowed shows
    // up here alone and the start is undone.
    if (!watch.ranOut()) return true;
  } catch (const std::bad_alloc&) {
  }
  TakeDown(app);
  return false;
}

void StopLibrary() {
  auto& app = App();
  if (app) TakeDown(app);
}

CRenderDllApp* RunningApp() { return App() ? &*App() : nullptr; }

}  // namespace crv
