// The application object of the shared library: started when the library is loaded, after the
// other static data, and stopped when it is unloaded. Only the shared library links this file.
#include "library/startup.h"

namespace crv {
namespace {

struct LibraryLifetime {
  LibraryLifetime() { StartLibrary(); }
  ~LibraryLifetime() { StopLibrary(); }
};

const LibraryLifetime lifetime;

}  // namespace
}  // namespace crv
