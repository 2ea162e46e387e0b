// Text records as text bodies: text lines (type 5), with their fonts, colours, line spacing and
// their placement by alignment.
#pragma once

#include "geometry/matrix.h"
#include "import/kqv/legacy_record.h"
#include "model/ref_object.h"

namespace crv {

class CDrawingObject;
class CLegacyReader;
class CLinePrimitive;
class CTextBody;

// Null without text or when the body cannot be made.
RefPtr<CTextBody> ConvertTextLine(const LegacyRecord& record, CLegacyReader& reader);

// A text block (types 25, 29); null when it holds no text.
RefPtr<CTextBody> ConvertTextBlock(LegacyRecord& record, CLegacyReader& reader);
// A block's anchor: its entries' extent, aligned within the object's drawn bounds.
void PlaceTextBlock(CMatrix& matrix, const LegacyRecord& record, CDrawingObject& object,
                    const CLegacyReader& reader);

// The group of a placed line (type 6 with byte 42 set), its label box and its label text; null
// when no label can be made, and the line then stands alone.
RefPtr<CDrawingObject> ConvertLabelledLine(CLegacyReader& reader, const CLinePrimitive& line,
                                           const RefPtr<CDrawingObject>& lineObject,
                                           const LegacyRecord& record);

// The text's own first steps of its transform: the anchor by the alignment, measured on
// `object`'s drawn bounds when the text is aligned.
void PlaceTextLine(CMatrix& matrix, const LegacyRecord& record, CDrawingObject& object,
                   const CLegacyReader& reader);

}  // namespace crv
