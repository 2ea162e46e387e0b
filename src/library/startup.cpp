#include "library/startup.h"

#include "model/sheets.h"

namespace crv {

namespace {

std::optional<CRenderDllApp>& App() {
  static std::optional<CRenderDllApp> app;
  return app;
}

}  // namespace

void RegisterBuiltIns(CServiceRegistry& registry) {
  CServiceRegistry::SetEntry(registry, SVC_SHEETS_SECTION,
                             reinterpret_cast<ServiceFunction>(&CreateSheetsSection));  // NOLINT
}

CRenderDllApp::CRenderDllApp() {
  CServiceRegistry::CreateForCurrentTask(registry_, &RegisterBuiltIns);
}

CRenderDllApp::~CRenderDllApp() {
  // The registry only borrows the context.
  if (registry_) registry_->setRenderContext(nullptr);
  CServiceRegistry::DestroyForTask(registry_);
  defaultContext_.reset();
}

bool CRenderDllApp::InitInstance() {
  defaultContext_ = CRenderContext::CreateForDevice("display", nullptr, nullptr, nullptr);
  if (defaultContext_ && defaultContext_->device &&
      defaultContext_->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false)) {
    registry_->setRenderContext(defaultContext_.get());
  } else {
    defaultContext_.reset();
  }
  return true;
}

void StartLibrary() {
  auto& app = App();
  if (app) return;
  app.emplace();
  (void)app->InitInstance();
}

void StopLibrary() {
  auto& app = App();
  if (!app) return;
  (void)app->ExitInstance();
  app.reset();
}

CRenderDllApp* RunningApp() { return App() ? &*App() : nullptr; }

}  // namespace crv

namespace crv {

namespace {
FillReader* fillReader = nullptr;
}  // namespace

void SetFillReader(FillReader* reader) { fillReader = reader; }
FillReader* GetFillReader() { return fillReader; }

}  // namespace crv
