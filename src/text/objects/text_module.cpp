#include "text/objects/text_module.h"

#include "text/objects/measuring_guard.h"

namespace crv {

bool InitTextModule() { return true; }

void TermTextModule() { FreeSharedMeasuringContext(); }

}  // namespace crv
