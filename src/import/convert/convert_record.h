// Turning legacy records into drawing objects: path shapes with their primitives and attributes,
// bitmap objects and groups, placed on the pages of the drawing being imported or appended to a
// container.
#pragma once

#include <cstdint>
#include <optional>

#include "color/color_record.h"
#include "geometry/point_rect.h"
#include "geometry/transforms/object_transform.h"
#include "import/kqv/legacy_record.h"
#include "model/attribute_block.h"
#include "model/primitives/path_primitive.h"
#include "model/ref_object.h"

namespace crv {

class CBitmapObject;
class CBitmapPayload;
class CDrawingObject;
class CLegacyReader;
class CObjectList;
class CPathShape;

// Always true: what cannot be built is left out. Top-level objects go onto pages; the others
// are appended to `target`.
bool ConvertLegacyRecord(CObjectList* target, LegacyRecord& record, bool topLevel,
                         CLegacyReader& reader);

struct ConvertedGeometry {
  RefPtr<CPathPrimitive> primitive;
  bool closed = false;
};
// The shape of the geometry, or the group or bitmap of a record without one; null for what has
// no conversion.
// `second` receives the copy of a shape that carries an object pattern, when there is one.
RefPtr<CDrawingObject> BuildDrawingObject(LegacyRecord& record, ConvertedGeometry geometry,
                                          CLegacyReader& reader,
                                          RefPtr<CDrawingObject>* second = nullptr);
// The record's outline in world units, or no primitive.
ConvertedGeometry ConvertGeometry(LegacyRecord& record, CLegacyReader& reader);

// The shape's line style and fill, from the record's pen and fill byte.
void ApplyLegacyLineStyle(const LegacyRecord& record, CPathShape& shape,
                          const CLegacyReader& reader);
void ApplyLegacyFill(const LegacyRecord& record, CPathShape& shape, const CLegacyReader& reader);

// The payload of a bitmap record (types 22, 26); null when it has no bits.
RefPtr<CBitmapPayload> ConvertLegacyBitmap(const LegacyRecord& record);
void SetBitmapSourceRect(const LongRect& rect, CBitmapObject& bitmap);
void SetBitmapDestRect(const LongRect& rect, CBitmapObject& bitmap);

// A text's anchor by its alignment (measured on `object`), then rotation, offset, stretch and
// origin of the record, in that order.
void BuildLegacyTransform(CObjectTransform& transform, const LegacyRecord& record,
                          CDrawingObject* object, const CLegacyReader& reader);

ColorRecord ColorFromColorRef(uint32_t colorRef);

class CCompoundPrimitive;
class CGroupObject;
class CObjectPattern;
struct AttributeRecord;
// The record of an object pattern as an attribute block keeps it; none when it cannot be made.
std::optional<AttributeRecord> ObjectPatternRecord(const CObjectPattern& pattern);
// The tile, its placement and mode for a type 27 or 28 record.
void SetUpObjectPattern(CObjectPattern& pattern, const LegacyRecord& record,
                        const CCompoundPrimitive& path, CGroupObject& tile,
                        const CLegacyReader& reader);

// File units to world units, truncated toward zero.
int32_t ToWorld(int32_t fileUnits, const CLegacyReader& reader);
LongPoint ToWorld(Point16 point, const CLegacyReader& reader);
LongRect ToWorld(const Rect16& rect, const CLegacyReader& reader);

}  // namespace crv
