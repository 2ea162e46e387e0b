/* Preloaded, it makes the library report a version other than the one that callers require. */
#include "crvrendr/crvrendr.h"

uint32_t GETCRVRENDERVERSION(void) { return CRVRENDR_VERSION + 1; }
