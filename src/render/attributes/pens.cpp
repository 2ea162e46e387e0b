/*
 * Copies, compares, stores and strokes the two simple line styles. `Write` puts the kind word
 * first, while `Read` begins after it, because the reader that picks the class has already
 * consumed that word. `Stroke` feeds the runs of the flattened outline to one dash stepper and
 * charges the steps it took to a page-wide count held in the context, which later strokes then
 * find reduced.
 */
#include "render/attributes/pens.h"

#include <algorithm>
#include <optional>

#include "paint/cosmetic_dashes.h"

namespace crv {

std::unique_ptr<CLineStyle> CNullLineStyle::Clone() const {
  return std::make_unique<CNullLineStyle>(*this);
}

uint32_t CNullLineStyle::StreamSize() const { return refFlag ? 4 : 2; }

// Fits only the newer record: the older one ends with its kind word, so `ReadLineStyle` returns
// without calling this.
bool CNullLineStyle::Read(ByteStream& stream) { return stream.ReadFields(refFlag); }

bool CNullLineStyle::Write(ByteStream& stream) const {
  if (!refFlag) return stream.WriteFields(uint16_t{LS_OLD_NONE});
  return stream.WriteFields(kind, refFlag);
}

std::unique_ptr<CLineStyle> CDashedLineStyle::Clone() const {
  return std::make_unique<CDashedLineStyle>(*this);
}

bool CDashedLineStyle::IsEqual(const CLineStyle& other) const {
  if (other.kind != kind) return false;
  const LineDescription line = other.Describe();
  return CompareColors(color, line.color) && line.dash == dashStyle;
}

bool CDashedLineStyle::SetColor(const ColorRecord& record) {
  color = record;
  return true;
}

// The pen has a single colour, so this overwrites what `SetColor` stored and the later call wins.
bool CDashedLineStyle::SetBackColor(const ColorRecord& record) {
  color = record;
  return true;
}

// The 4 covers the 16-bit kind word and the 16-bit dash style.
uint32_t CDashedLineStyle::StreamSize() const { return GetColorStreamSize(color) + 4; }

bool CDashedLineStyle::Read(ByteStream& stream) {
  return ReadColor(stream, color) && stream.ReadFields(dashStyle);
}

bool CDashedLineStyle::Write(ByteStream& stream) const {
  return stream.WriteFields(kind) && WriteColor(stream, color) && stream.WriteFields(dashStyle);
}

LineDescription CDashedLineStyle::Describe() const {
  return {.kind = kind, .color = color, .dash = dashStyle};
}

bool CDashedLineStyle::Stroke(CRenderContext& context, CElementList& list) const {
  COutputDevice* device = context.device.get();
  if (!device) return true;
  // Only the pixels the device shows are stepped: a damaged outline may reach far beyond them.
  // Nothing visible: the phase restarts with the next stroke, so there is nothing to step.
  LongRect extent = kEmptyLongRect, clip, visible;
  ElementListBounds(extent, list);
  if (!IntersectLongRect(context.GetDeviceClipRect(), device->GetClipBox(), clip) ||
      !IntersectLongRect(extent, clip, visible))
    return true;
  DashStepper stepper;
  InitDashStepper(stepper, device, &color, CosmeticDashPatterns(dashStyle));
  stepper.clip = clip;
  std::optional<int64_t>& pageLeft = context.dashStepsLeftToDraw;
  // A count already below zero becomes a limit of 0; with no count set, the stepper keeps the
  // limit it has.
  if (pageLeft) stepper.workLimit = std::clamp<int64_t>(*pageLeft, 0, kMaxDashStepperWork);
  const bool stroked = WalkElementListOutline(
      [&](int32_t start, int32_t end, int32_t other, RunAxis axis) {
        return DashRunCallback(stepper, start, end, other, axis);
      },
      list);
  // Charged even when the walk fails: with 1000 left and 300 stepped, the next stroke starts from
  // 700.
  if (pageLeft) *pageLeft -= stepper.work;
  return stroked;
}

}  // namespace crv
