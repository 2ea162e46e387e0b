/*
 * Holds the one process-wide table of shared attribute objects, and makes pens through the
 * function pointer stored there, answering null while that pointer is unset.
 */
#include "paint/default_attributes.h"

namespace crv {
namespace {

DefaultAttributes& Table() {
  static DefaultAttributes table;
  return table;
}

}  // namespace

const DefaultAttributes& Defaults() { return Table(); }

void SetDefaults(const DefaultAttributes& defaults) { Table() = defaults; }

std::unique_ptr<CLineStyle> MakePen(const ColorRecord& color, int16_t dash) {
  const auto make = Defaults().makePen;
  return make ? make(color, dash) : nullptr;
}

}  // namespace crv
