// The library's life: the application object that the loading process starts when the library
// is loaded and stops when it is unloaded. Start-up holds the engine, makes the process's service
// registry with every built-in service, and gives the registry its default render context on the
// display.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/service_registry.h"
#include "render/context/render_context.h"
#include "render/engine/render_engine.h"

namespace crv {

// What GETCRVRENDERVERSION reports.
constexpr uint32_t kLibraryVersion = 0x00010000;

// The application object's life as a loading program drives it: InitInstance after the static
// data is made, ExitInstance before it goes.
class CWinApp {
 public:
  explicit CWinApp(std::string_view name) : name_(name) {}
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp() = default;

  virtual bool InitInstance() { return true; }
  virtual bool ExitInstance() { return true; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class CRenderDllApp final : public CWinApp {
 public:
  // Takes the engine and makes the task's registry with the built-in services.
  CRenderDllApp();
  // Destroys the registry, then its default context, then lets go of the engine.
  ~CRenderDllApp() override;

  // The default render context on the display and the services that need it. True whether or
  // not the context could be made: bounds are then measured on a temporary context.
  bool InitInstance() override;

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
// nothing until StopLibrary and answer true. False when memory ran out on the way: then nothing
// of the start stays, and the library is not running.
[[nodiscard]] bool StartLibrary();
// Its clean-up, then the parts' removal; nothing when it is not started.
void StopLibrary();
// The running application object, or null.
CRenderDllApp* RunningApp();

}  // namespace crv
