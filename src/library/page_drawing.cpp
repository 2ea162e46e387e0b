#include "library/page_drawing.h"

#include <memory>
#include <optional>

#include "base/arithmetic.h"
#include "base/scope_guard.h"
#include "library/page_fit.h"
#include "model/drawing_object.h"
#include "paint/default_attributes.h"
#include "render/attributes/pens.h"
#include "render/attributes/readers.h"

namespace crv {
namespace {

// The fill object of a stored fill record; null for none, for a registered class, or for a
// record that does not read.
std::unique_ptr<CFill> ReadStoredFill(const std::optional<AttributeRecord>& record) {
  if (!record || record->service) return nullptr;
  ByteReader reader(record->data);
  std::unique_ptr<CFill> fill;
  if (!ReadFill(reader, fill)) return nullptr;
  return fill;
}

// The fill of the sheet's paper, or of the background sheet's when the sheet has none; the
// engine's no-fill when neither can be drawn. `owned` keeps what was read.
const CFill* PaperFill(const CSheet& sheet, const CSheet* background,
                       std::unique_ptr<CFill>& owned) {
  const auto read = [&](const CSheet& from) -> const CFill* {
    owned = ReadStoredFill(from.attributes().fill);
    return owned.get();
  };
  const CFill* fill = read(sheet);
  if ((!fill || fill->type == FT_NONE) && background) fill = read(*background);
  return fill ? fill : Defaults().noFill;
}

// Makes `clip` (device units) the context's clip; false when it could not be set.
bool ClipToDeviceRect(CRenderContext& context, const LongRect& clip) {
  LongRect world = clip;
  InvTransformRect(world, context.transforms.deviceMatrix);
  if (!context.StartPath(3, 1)) return false;
  const bool drawn = context.DrawRectangle(world);
  return context.FinishPath(!drawn) && drawn;
}

}  // namespace

bool DrawDocumentPage(CRenderContext& context, const CDrawingDocument& document,
                      const LongRect& destination, const LongRect* clip) {
  CSheet* sheet = FindCurrentSheet(document);
  if (!sheet) return false;
  CSheet* background = FindBackgroundSheet(document);
  const ScopedValue<std::optional<int64_t>> budget(context.objectsLeftToDraw, kMaxDrawnObjects);
  const ScopedValue<std::optional<int64_t>> steps(context.dashStepsLeftToDraw, kMaxDashStepperWork);
  // Only the caller's clip is ended here: a reset without it would end a clip of the context's
  // owner.
  const bool clipped = clip && ClipToDeviceRect(context, *clip);
  const ScopeExit unclip([&] {
    if (clipped) (void)context.ResetClip();
  });

  // The whole destination is painted, before the inset below.
  std::unique_ptr<CFill> ownedFill;
  context.SetFill(false, PaperFill(*sheet, background, ownedFill));
  context.SetLineStyle(false, Defaults().noLine);
  LongRect paper = destination;
  InvTransformRect(paper, context.transforms.deviceMatrix);
  (void)context.DrawRectangle(paper);

  LongRect content;
  GetPageContentBounds(*sheet, background, content);
  const LongRect& target = destination;
  const LongRect inset{WrapAdd(target.left, 2), WrapAdd(target.top, 2), WrapSub(target.right, 2),
                       WrapSub(target.bottom, 2)};
  // A destination too small to hold the inset has room for the paper alone; left unfitted, the
  // content would spread over the whole device.
  CMatrix view;
  bool drawn = true;
  if (FitBoundsToRect(context, content, inset, view) ||
      (WrapSub(inset.right, inset.left) > 1 && WrapSub(inset.bottom, inset.top) > 1)) {
    context.SetViewMatrix(view);
    context.SetClipRect(content);
    if (background) drawn = background->Draw(context, 0, 0);
    if (drawn) drawn = sheet->Draw(context, 0, 0);
  }
  // The fill must not outlive the context's hold on it.
  context.SetFill(false, Defaults().noFill);
  return drawn;
}

}  // namespace crv
