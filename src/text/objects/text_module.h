// The text module's start-up and shut-down, around the library's life. The engine keeps its
// tables per instance; the module keeps the measuring context that texts share when the task
// has none of its own.
#pragma once

namespace crv {

// True on success.
bool InitTextModule();
void TermTextModule();

}  // namespace crv
