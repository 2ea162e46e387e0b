// The dimension classes as the rest of the library finds them: the object classes of the
// drawing stream's codes 182, 184 and 186, and the two services of the labels.
#pragma once

namespace crv {

class CServiceRegistry;

void RegisterDimensionClasses();
void UnregisterDimensionClasses();
// SVC_DIMENSION_TEXT and SVC_FORMAT_MEASUREMENT.
void RegisterDimensionServices(CServiceRegistry& registry);

}  // namespace crv
