/*
 * Enters the dimension code in the two tables through which it is found: factories by object code,
 * and label functions by service number.
 */
#include "dimension/dimension_classes.h"

#include "dimension/dimension_text.h"
#include "dimension/linear_dimension.h"
#include "dimension/scale_label.h"
#include "model/object_factory.h"
#include "model/service_registry.h"

namespace crv {
namespace {

// As the reader makes them: no label until the record names one, every setting its default.
template <DimensionKind kind>
RefPtr<CDrawingObject> MakeDimension() {
  // The factory is called without arguments, so the kind is fixed as a template argument, one
  // instantiation for each code.
  return MakeRef<CLinearDimension>(kind);
}

}  // namespace

void RegisterDimensionServices(CServiceRegistry& registry) {
  CServiceRegistry::SetEntry(registry, SVC_DIMENSION_TEXT,
                             reinterpret_cast<ServiceFunction>(&CreateDimensionText));  // NOLINT
  // The typed pointer makes the compiler check the function's signature before the cast erases it.
  MeasurementFormatter* formatter = &FormatScaleLabel;
  CServiceRegistry::SetEntry(registry, SVC_FORMAT_MEASUREMENT,
                             reinterpret_cast<ServiceFunction>(formatter));  // NOLINT
}

void RegisterDimensionClasses() {
  SetObjectClass(kCodeHorizontalDimension, &MakeDimension<DimensionKind::Horizontal>);
  SetObjectClass(kCodeVerticalDimension, &MakeDimension<DimensionKind::Vertical>);
  SetObjectClass(kCodeAlignedDimension, &MakeDimension<DimensionKind::Aligned>);
}

// Clears the codes that RegisterDimensionClasses sets; a code added there needs its line here.
void UnregisterDimensionClasses() {
  SetObjectClass(kCodeHorizontalDimension, nullptr);
  SetObjectClass(kCodeVerticalDimension, nullptr);
  SetObjectClass(kCodeAlignedDimension, nullptr);
}

}  // namespace crv
