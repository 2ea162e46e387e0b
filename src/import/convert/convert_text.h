// Text records as text bodies: text lines (type 5), with their fonts, colours, line spacing and
// their placement by alignment.
#pragma once

#include "geometry/matrix.h"
#include "import/kqv/legacy_record.h"
#include "model/ref_object.h"

namespace crv {

class CDrawingObject;
class CLegacyReader;
class CTextBody;

// Null without text or when the body cannot be made.
RefPtr<CTextBody> ConvertTextLine(const LegacyRecord& record, CLegacyReader& reader);

// A text block (types 25, 29); null when it holds no text.
RefPtr<CTextBody> ConvertTextBlock(LegacyRecord& record, CLegacyReader& reader);
// A block's anchor: its entries' extent, aligned within the object's drawn bounds.
void PlaceTextBlock(CMatrix& matrix, const LegacyRecord& record, CDrawingObject& object,
                    const CLegacyReader& reader);

// The text's own first steps of its transform: the anchor by the alignment, measured on
// `object`'s drawn bounds when the text is aligned.
void PlaceTextLine(CMatrix& matrix, const LegacyRecord& record, CDrawingObject& object,
                   const CLegacyReader& reader);

}  // namespace crv
