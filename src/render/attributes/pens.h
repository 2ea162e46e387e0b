// The two simple line styles: no outline, and the cosmetic pen, one device pixel wide, solid or
// dashed with one of the 43 dash styles. A cosmetic pen that the device cannot draw is stepped
// pixel by pixel along the flattened outline, the dash phase running on across every edge of
// one stroke.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "color/color_record.h"
#include "device/output_device.h"
#include "geometry/point_callback.h"
#include "paint/line_style.h"
#include "render/context/render_context.h"

namespace crv {

class CNullLineStyle final : public CLineStyle {
 public:
  explicit CNullLineStyle(uint16_t refFlag = 0) : CLineStyle(LS_NONE), refFlag(refFlag) {}

  std::unique_ptr<CLineStyle> Clone() const override;
  // The kind-5 record when `refFlag` is set, else the older kind-1 word.
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;

  // Not compared; decides the record form and the drawing model's item code.
  uint16_t refFlag;
};

class CDashedLineStyle final : public CLineStyle {
 public:
  explicit CDashedLineStyle(const ColorRecord& color = {}, int16_t dashStyle = 0)
      : CLineStyle(LS_PEN), color(color), dashStyle(dashStyle) {}

  std::unique_ptr<CLineStyle> Clone() const override;
  bool IsEqual(const CLineStyle& other) const override;
  [[nodiscard]] bool Stroke(CRenderContext& context, CElementList& list) const override;
  const ColorRecord& GetColor() const override { return color; }
  const ColorRecord& GetBackColor() const override { return color; }
  bool SetColor(const ColorRecord& record) override;
  bool SetBackColor(const ColorRecord& record) override;
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;
  LineDescription Describe() const override;
  void SetDashStyle(int16_t style) { dashStyle = style; }

  ColorRecord color;
  // 0 solid, 1..43 a dash style; anything else strokes solid.
  int16_t dashStyle;
};

// The most runs and pixels that the cosmetic strokes of one page may step, together; a stroke
// drawn outside a page may step as many on its own. Every pixel of a stepped stroke reaches the
// device on its own: on a surface some nanoseconds, in PostScript a "m r s" of some 22 bytes.
// A line along an A0 sheet on a 1200-dpi printer is 56,160 pixels: this is 600 of them, or 710
// metres of dashed hairlines on one sheet in the dash styles that the printer cannot draw
// itself. On an EPS page, at 2000 dpi, it is at most about 740 MB. Past it the stroke fails: a
// damaged outline of huge edges, or many strokes of them, would otherwise keep the stepper busy
// for hours and write gigabytes of PostScript.
inline constexpr int64_t kMaxDashStepperWork = int64_t{1} << 25;

// The state of one cosmetic stroke.
struct DashStepper {
  COutputDevice* device = nullptr;
  const ColorRecord* color = nullptr;
  // The row's run lengths in 1/96 inch; empty when solid.
  std::span<const int32_t> runs;
  uint16_t runIndex = 0;
  // Device pixels left in the current run; a run of 0 or less still covers one pixel.
  int32_t remaining = 0;
  // Device pixels per inch.
  int32_t scale = 96;
  bool penDown = true;
  // Pixels outside it are stepped over, not set; the phase runs on as though they were.
  LongRect clip = kUnboundedDeviceClip;
  // Runs received and pixels stepped so far, each counting one; the stroke fails before it
  // goes past `workLimit`. Pixels outside the clip are skipped in a few steps and not counted.
  int64_t work = 0;
  int64_t workLimit = kMaxDashStepperWork;
};

// `runs` empty for a solid line. A device reporting 0 pixels per inch counts as 96.
void InitDashStepper(DashStepper& stepper, COutputDevice* device, const ColorRecord* color,
                     std::span<const int32_t> runs);
void StepDashPixel(DashStepper& stepper, LongPoint point);
// Advances the phase over `count` pixels without setting any.
void SkipDashPixels(DashStepper& stepper, int64_t count);
// One run of pixels of the line stepper: from the smaller coordinate to the larger, only the part
// inside the clip set. False, stepping nothing, when the run would take the stroke past its
// work limit.
bool DashRunCallback(DashStepper& stepper, int32_t a, int32_t b, int32_t fixed, RunAxis axis);

}  // namespace crv
