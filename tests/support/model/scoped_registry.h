// The current task's service registry for the length of a test, with nothing registered.
#pragma once

#include "model/service_registry.h"

namespace crv {

class ScopedRegistry {
 public:
  ScopedRegistry() { CServiceRegistry::CreateForCurrentTask(holder_, nullptr); }
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;
  ~ScopedRegistry() { CServiceRegistry::DestroyForTask(holder_); }

  CServiceRegistry& registry() const { return *holder_; }

 private:
  CServiceRegistry::Holder holder_;
};

}  // namespace crv
