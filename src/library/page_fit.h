// What the drawing exports and the import filter share: finding the sheet to draw and the
// background sheet behind it, measuring their visible content, and fitting that content into a
// destination rectangle of a device.
#pragma once

#include <cstdint>

#include "geometry/matrix.h"
#include "geometry/point_rect.h"
#include "model/document.h"
#include "model/sheets.h"

namespace crv {

class CRenderContext;

// Property 113 of the sheets section that holds the background sheet.
constexpr int16_t kSectionRoleBackground = 3;

// The first section of kind 10, or null.
CSheetSet* FindSheetsSection(const CDrawingDocument& document);
// The first sheet of the first sheets section whose role is the background, provided that sheet
// is visible; null otherwise. Later sections are not looked at.
CSheet* FindBackgroundSheet(const CDrawingDocument& document);
// The sheet that the sheets section's current index names, or null.
CSheet* FindCurrentSheet(const CDrawingDocument& document);

// The union of the drawn bounds of every object of every visible layer, in world units; the
// empty rectangle when there is none. `background` may be null.
void GetPageContentBounds(const CSheet& sheet, const CSheet* background, LongRect& bounds);
// Adds one sheet's visible objects to `bounds`; nothing for a null sheet.
void AddSheetContentBounds(const CSheet* sheet, LongRect& bounds);

// The view matrix that shows `content` (world units) centred in `destination` (device units) at
// one scale for both axes, never more than one device unit to a world unit. False, with the
// identity, for a destination not more than 1 unit wide or high; otherwise whether the mapped
// content fits the destination within one unit.
bool FitBoundsToRect(CRenderContext& context, const LongRect& content, const LongRect& destination,
                     CMatrix& matrix);

}  // namespace crv
