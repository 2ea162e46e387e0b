/*
 * Finds the sheets that make up a page, measures their visible content and computes the matrix
 * that fits it into a destination. The sheets come from the document's sections, and the drawn
 * bounds of their objects are united into one rectangle. The fit takes its destination in device
 * units, works in world units through the inverse of the context's device matrix, and maps the
 * result back to judge it.
 */
#include "library/page_fit.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "model/drawing_object.h"
#include "render/context/render_context.h"

namespace crv {

namespace {

CSheetSet* AsSheetSet(const std::unique_ptr<CSection>& section) {
  if (!section || section->kind() != kSectionSheets) return nullptr;
  return dynamic_cast<CSheetSet*>(section.get());
}

// Sizes as signed 32-bit differences; a wrap (the empty rectangle's) is the stored arithmetic.
int32_t Width(const LongRect& r) { return WrapSub(r.right, r.left); }
int32_t Height(const LongRect& r) { return WrapSub(r.bottom, r.top); }

}  // namespace

CSheetSet* FindSheetsSection(const CDrawingDocument& document) {
  // The first sheet section in document order wins, whatever its role.
  for (const auto& section : document.sections())
    if (auto* sheets = AsSheetSet(section)) return sheets;
  return nullptr;
}

CSheet* FindBackgroundSheet(const CDrawingDocument& document) {
  for (const auto& section : document.sections()) {
    auto* sheets = AsSheetSet(section);
    int16_t role = 0;
    if (!sheets || !sheets->properties().GetValue(kPropertySectionRole, role) ||
        role != kSectionRoleBackground)
      continue;
    CSheet* first = sheets->sheets().empty() ? nullptr : sheets->sheets().front().get();
    // The first section with the background role decides: when it is empty or its first sheet is
    // hidden, no later one is tried.
    return first && first->IsVisible() ? first : nullptr;
  }
  return nullptr;
}

CSheet* FindCurrentSheet(const CDrawingDocument& document) {
  const CSheetSet* sheets = FindSheetsSection(document);
  return sheets ? sheets->CurrentSheet() : nullptr;
}

void AddSheetContentBounds(const CSheet* sheet, LongRect& bounds) {
  // A page without a background sheet passes null here and adds nothing.
  if (!sheet) return;
  for (const auto& layer : sheet->layers()) {
    if (!layer || !layer->IsVisible()) continue;
    for (const auto& object : layer->objects())
      if (object) UnionLongRect(bounds, object->GetDrawnBounds(), bounds);
  }
}

void GetPageContentBounds(const CSheet& sheet, const CSheet* background, LongRect& bounds) {
  SetEmptyBounds(bounds);
  AddSheetContentBounds(&sheet, bounds);
  AddSheetContentBounds(background, bounds);
}

bool FitBoundsToRect(CRenderContext& context, const LongRect& content, const LongRect& destination,
                     CMatrix& matrix) {
  // Set before the early return, so a destination too small to fit into still leaves a usable
  // matrix.
  SetIdentity(matrix);
  if (Width(destination) <= 1 || Height(destination) <= 1) return false;
  const CMatrix& device = context.transforms.deviceMatrix;
  LongRect world = destination;
  InvTransformRect(world, device);

  // The destination's device size caps the scale at one device unit to a world unit.
  const double sx = double(Width(world)) / double(std::max(Width(content), Width(destination)));
  const double sy = double(Height(world)) / double(std::max(Height(content), Height(destination)));
  // The width's scale is taken if the height then fits. A 100 x 100 destination covering 1000 x
  // 1000 world units, with content 2000 x 1000, gives sx 0.5 and sy 1; 1000 * 0.5 is below 1000,
  // so 0.5 is used.
  const double scale = double(Height(content)) * sx < double(Height(world)) ? sx : sy;
  ScaleAbout({0, 0}, scale, scale, matrix);

  LongRect fitted = content;
  TransformRect(fitted, matrix);
  // Centres the content: in that example the fitted height is 500, so half of the spare 500 goes
  // above it.
  const int32_t ox =
      WrapAdd(WrapSub(world.left, fitted.left), WrapSub(Width(world), Width(fitted)) / 2);
  const int32_t oy =
      WrapAdd(WrapSub(world.top, fitted.top), WrapSub(Height(world), Height(fitted)) / 2);
  matrix.tx += ox;
  matrix.ty += oy;

  LongRect placed{WrapAdd(fitted.left, ox), WrapAdd(fitted.top, oy), WrapAdd(fitted.right, ox),
                  WrapAdd(fitted.bottom, oy)};
  TransformRect(placed, device);
  return WrapSub(Width(placed), Width(destination)) <= 1 ||
         WrapSub(Height(placed), Height(destination)) <= 1;
}

}  // namespace crv
