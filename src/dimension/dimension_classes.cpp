#include "dimension/dimension_classes.h"

#include "dimension/dimension_text.h"
#include "dimension/scale_label.h"
#include "model/service_registry.h"

namespace crv {

void RegisterDimensionServices(CServiceRegistry& registry) {
  CServiceRegistry::SetEntry(registry, SVC_DIMENSION_TEXT,
                             reinterpret_cast<ServiceFunction>(&CreateDimensionText));  // NOLINT
  MeasurementFormatter* formatter = &FormatScaleLabel;
  CServiceRegistry::SetEntry(registry, SVC_FORMAT_MEASUREMENT,
                             reinterpret_cast<ServiceFunction>(formatter));  // NOLINT
}

void RegisterDimensionClasses() {}
void UnregisterDimensionClasses() {}

}  // namespace crv
