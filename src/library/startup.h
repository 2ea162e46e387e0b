// The library's life: the application object that the loading process starts when the library
// is loaded and stops when it is unloaded. Start-up holds the engine, makes the process's service
// registry with every built-in service, and gives the registry its default render context on the
// display.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "render/engine/render_engine.h"

namespace crv {

// What GETCRVRENDERVERSION reports.
constexpr uint32_t kLibraryVersion = 0x00010000;

class CRenderDllApp {
 public:
  // Takes the engine and makes the task's registry with the built-in services.
  CRenderDllApp();
  CRenderDllApp(const CRenderDllApp&) = delete;
  CRenderDllApp& operator=(const CRenderDllApp&) = delete;
  // Destroys the registry, then its default context, then lets go of the engine.
  ~CRenderDllApp();

  // The default render context on the display and the services that need it. True whether or
  // not the context could be made: bounds are then measured on a temporary context.
  bool InitInstance();
  bool ExitInstance() { return true; }

  CServiceRegistry* registry() const { return registry_.get(); }
  CRenderContext* defaultContext() const { return defaultContext_.get(); }

 private:
  RenderEngine engine_;
  std::unique_ptr<CRenderContext> defaultContext_;
  CServiceRegistry::Holder registry_;
};

// Every built-in service, into `registry`.
void RegisterBuiltIns(CServiceRegistry& registry);
// What the engine's start-up and the render contexts take from the floors above them: the
// default attribute objects, the GDI device, the palette, the memory context's state and the
// raster cache; and their removal.
void InstallEngineParts();
void RemoveEngineParts();

// Installs the engine's parts and runs the application object's start-up, once; later calls do
// nothing until StopLibrary.
void StartLibrary();
// Its clean-up, then the parts' removal; nothing when it is not started.
void StopLibrary();
// The running application object, or null.
CRenderDllApp* RunningApp();

}  // namespace crv
