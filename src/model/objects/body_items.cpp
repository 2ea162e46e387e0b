#include "model/objects/body_items.h"

#include "model/riff/riff_stream.h"

namespace crv {

bool ReadCommonBodyItem(CRiffStream& stream, ItemTag tag, CDrawingObject& object, bool& handled) {
  handled = true;
  if (tag == kTagBaseFields) return object.ReadBaseFields(stream);
  if (tag == kTagAttributeBlock)
    return ReadAttributeBlock(stream, kAcceptAllAttributes, object.EditAttributes());
  handled = false;
  return true;
}

bool WriteCommonBodyItems(CRiffStream& stream, const CDrawingObject& object) {
  if (!object.WriteBaseFields(stream)) return false;
  return !object.attributes().any() || WriteAttributeBlock(stream, object.attributes());
}

}  // namespace crv
