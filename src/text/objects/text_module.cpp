#include "text/objects/text_module.h"

namespace crv {

// The engine makes its tables with each instance, and the text module keeps nothing of its own
// beyond what its objects own.
bool InitTextModule() { return true; }

void TermTextModule() {}

}  // namespace crv
