// The application object of the shared library: started when the library is loaded, after the
// other static data, and stopped when it is unloaded. Only the shared library links this file.
#include "library/filter_resources.h"
#include "library/startup.h"

namespace crv {
namespace {

struct LibraryLifetime {
  // A library that could not start runs as a task without a registry does: its drawings load
  // without their sheets, and nothing draws.
  LibraryLifetime() {
    (void)CarryFilterResources();
    (void)StartLibrary();
  }
  ~LibraryLifetime() { StopLibrary(); }
};

const LibraryLifetime lifetime;

}  // namespace
}  // namespace crv
