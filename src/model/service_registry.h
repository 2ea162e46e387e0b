// The table through which the library's parts find each other's factories, importers and hooks,
// and a host its callbacks: one registry for each task, keyed by 32-bit service ids. The registry
// also carries the task's render context and its table of property names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/property_names.h"

namespace crv {

class CRenderContext;

// By convention kind << 16 | operation; the registry does not interpret it.
using ServiceId = uint32_t;

constexpr ServiceId SVC_METAFILE_PICTURE = 0x00010001;
constexpr ServiceId SVC_SHEETS_SECTION = 0x000A0001;
constexpr ServiceId SVC_KQV_EXTENSION = 0x000D0004;
constexpr ServiceId SVC_KQV_HOST_HANDLER = 0x000E0000;
constexpr ServiceId SVC_KQV_IMPORT = 0x000F0003;
constexpr ServiceId SVC_KQV_TILING = 0x00110004;
constexpr ServiceId SVC_STREAM_POLL = 0x00120004;
constexpr ServiceId SVC_STREAM_ERROR = 0x00130005;
constexpr ServiceId SVC_OBJECT_PATTERN = 0x00170008;
constexpr ServiceId SVC_SYMBOL_LINE_END = 0x00180007;
constexpr ServiceId SVC_DRAW_PROGRESS = 0x001A0005;
constexpr ServiceId SVC_SCENE_OBJECT = 0x001B0001;
constexpr ServiceId SVC_FORMAT_MEASUREMENT = 0x001D0004;
constexpr ServiceId SVC_DIMENSION_TEXT = 0x001F0004;
constexpr ServiceId SVC_WRITE_PROGRESS = 0x00200005;
constexpr ServiceId SVC_STREAM_PROGRESS = 0x00210005;

// The factory of a section kind that is read after it is made, and of one that comes complete.
constexpr ServiceId SectionFactoryId(uint16_t kind) { return uint32_t{kind} << 16 | 1; }
constexpr ServiceId SelfReadingSectionFactoryId(uint16_t kind) { return uint32_t{kind} << 16 | 2; }

// SVC_FORMAT_MEASUREMENT: a world length as a scale label of `type` (1-28), times `multiplier`,
// in centimetres or inches by `metric`; false when no text was produced.
using MeasurementFormatter = bool(std::string& out, int32_t value, int16_t multiplier, int16_t type,
                                  int16_t, int16_t, double divisor, int16_t metric);

// The signatures of the stream's hooks.
using StreamPollHook = uint16_t();          // nonzero cancels reading
using StreamErrorHook = void(uint32_t);     // the status just recorded
using StreamProgressHook = void(uint32_t);  // the bytes just read from the file

// Any function; each service's users know its real signature.
using ServiceFunction = void (*)();

class CServiceRegistry {
 public:
  using Holder = std::unique_ptr<CServiceRegistry>;
  using Registration = void (*)(CServiceRegistry&);

  explicit CServiceRegistry(uint16_t task) : task_(task) {}
  CServiceRegistry(const CServiceRegistry&) = delete;
  CServiceRegistry& operator=(const CServiceRegistry&) = delete;

  // Makes the current task's registry, enters it in the task map, and runs `builtIns` into it.
  static void CreateForCurrentTask(Holder& holder, Registration builtIns);
  // Withdraws the holder's task from the task map and destroys its registry.
  static void DestroyForTask(Holder& holder);
  // The current task's registry, or null.
  static CServiceRegistry* ForCurrentTask();
  // The current task's id for `name`, or 0 without a registry.
  static PropertyKey FindOrAddPropertyName(std::string_view name, bool create);

  static void SetEntry(CServiceRegistry& registry, ServiceId id, ServiceFunction function);
  static ServiceFunction GetEntry(const CServiceRegistry& registry, ServiceId id);

  uint16_t task() const { return task_; }
  CRenderContext* renderContext() const { return renderContext_; }
  void setRenderContext(CRenderContext* context) { renderContext_ = context; }
  CPropertyNameTable& propertyNames() { return propertyNames_; }

 private:
  uint16_t task_;
  // Not owned.
  CRenderContext* renderContext_ = nullptr;
  std::unordered_map<ServiceId, ServiceFunction> services_;
  CPropertyNameTable propertyNames_;
};

// The current task's entry, null without a registry, an entry, or with a null one.
ServiceFunction LookupService(ServiceId id);
// Replaces the current task's entry; nothing without a registry. Null makes the id look absent.
void RegisterService(ServiceId id, ServiceFunction function);

// The same, for a service of signature `Function`.
template <class Function>
Function* LookupService(ServiceId id) {
  return reinterpret_cast<Function*>(LookupService(id));  // NOLINT: stored as ServiceFunction
}
template <class Function>
void RegisterService(ServiceId id, Function* function) {
  RegisterService(id, reinterpret_cast<ServiceFunction>(function));  // NOLINT
}

// The current task's render context, which the registry neither owns nor frees.
void SetTaskRenderContext(CRenderContext* context);
CRenderContext* GetTaskRenderContext();

}  // namespace crv
