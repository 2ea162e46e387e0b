/*
 * Finds the registry of the running task and answers service, property name and render context
 * lookups from it. These go through ForCurrentTask, which keeps the last registry found beside the
 * task map, so repeated lookups from one task skip the map. The holder owns the registry while the
 * map and the cache hold plain pointers, so a registry has to be ended through DestroyForTask,
 * which withdraws it from both.
 */
#include "model/service_registry.h"

#include "crvrendr/system.h"

namespace crv {
namespace {

// Module state shared by all tasks: the task map, and the last task found in it.
struct TaskRegistries {
  std::unordered_map<uint16_t, CServiceRegistry*> byTask;
  uint16_t cachedTask = 0;
  CServiceRegistry* cached = nullptr;
};

TaskRegistries& Registries() {
  static TaskRegistries registries;
  return registries;
}

}  // namespace

void CServiceRegistry::CreateForCurrentTask(Holder& holder, Registration builtIns) {
  holder = std::make_unique<CServiceRegistry>(GetCurrentTask());
  Registries().byTask[holder->task_] = holder.get();
  if (builtIns) builtIns(*holder);
}

void CServiceRegistry::DestroyForTask(Holder& holder) {
  if (!holder) return;
  TaskRegistries& registries = Registries();
  // A later CreateForCurrentTask may have put another registry in this task's entry, so the entry
  // is erased only when it is the holder's own.
  if (const auto found = registries.byTask.find(holder->task_);
      found != registries.byTask.end() && found->second == holder.get()) {
    registries.byTask.erase(found);
  }
  if (registries.cached == holder.get()) {
    registries.cachedTask = 0;
    registries.cached = nullptr;
  }
  holder.reset();
}

CServiceRegistry* CServiceRegistry::ForCurrentTask() {
  TaskRegistries& registries = Registries();
  const uint16_t task = GetCurrentTask();
  // The pointer is tested too, because an empty cache has task 0, which alone would match a task
  // id of 0.
  if (registries.cached && task == registries.cachedTask) return registries.cached;
  const auto found = registries.byTask.find(task);
  // A miss is not cached, so a registry created later is found.
  if (found == registries.byTask.end()) return nullptr;
  registries.cachedTask = task;
  registries.cached = found->second;
  return found->second;
}

PropertyKey CServiceRegistry::FindOrAddPropertyName(std::string_view name, bool create) {
  CServiceRegistry* registry = ForCurrentTask();
  return registry ? registry->propertyNames_.FindOrAdd(name, create) : 0;
}

void CServiceRegistry::SetEntry(CServiceRegistry& registry, ServiceId id,
                                ServiceFunction function) {
  registry.services_[id] = function;
}

ServiceFunction CServiceRegistry::GetEntry(const CServiceRegistry& registry, ServiceId id) {
  // Unlike operator[], find adds no entry for an unknown id and works on a const registry.
  const auto found = registry.services_.find(id);
  return found == registry.services_.end() ? nullptr : found->second;
}

ServiceFunction LookupService(ServiceId id) {
  const CServiceRegistry* registry = CServiceRegistry::ForCurrentTask();
  return registry ? CServiceRegistry::GetEntry(*registry, id) : nullptr;
}

void RegisterService(ServiceId id, ServiceFunction function) {
  if (CServiceRegistry* registry = CServiceRegistry::ForCurrentTask())
    CServiceRegistry::SetEntry(*registry, id, function);
}

void SetTaskRenderContext(CRenderContext* context) {
  if (CServiceRegistry* registry = CServiceRegistry::ForCurrentTask())
    registry->setRenderContext(context);
}

CRenderContext* GetTaskRenderContext() {
  const CServiceRegistry* registry = CServiceRegistry::ForCurrentTask();
  return registry ? registry->renderContext() : nullptr;
}

}  // namespace crv
