// The text module's start-up and shut-down, around the library's life. The engine keeps its
// tables per instance, so that these have nothing to make or free today; they stay the places
// where module-wide text state would begin and end.
#pragma once

namespace crv {

// True on success.
bool InitTextModule();
void TermTextModule();

}  // namespace crv
