// Gradients painted on a small pixel surface and compared, pixel by pixel, with a closed form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/output_device.h"
#include "geometry/elements/element_list.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"
#include "support/render/fake_attributes.h"

namespace crv {

// Sets pixels (0xRRGGBB), honouring the XOR raster operation; square pixels. With `clipsToPaths`
// it takes any clip path as the square shape below, as a device that clips natively would.
class GradientSurface final : public COutputDevice {
 public:
  GradientSurface(int width, int height, int16_t kind);
  void SetPixel(const LongPoint& p, const ColorRecord& color) override;
  LongRect GetClipBox() override { return {0, 0, width - 1, height - 1}; }
  bool ClipToPath(const CPathList&) override;
  bool ResetClip() override;
  // Copies the image's pixels (nearest neighbour) and records the destination.
  bool StretchImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                    const LongRect& source) override;
  // Every pixel random.
  void AddNoise(uint32_t seed);

  int width, height;
  std::vector<uint32_t> pixels;
  bool clipsToPaths = false;
  bool clipped = false;
  std::vector<LongRect> images;
};

// A context drawing on a square surface of `size` pixels, the fake defaults installed with a black
// solid fill as the engine's black. `clips` lets the surface clip to paths itself.
struct GradientCanvas {
  GradientCanvas(int size, int16_t kind, bool clips);
  ScopedFakeDefaults fakes;
  CSolidFill black{kBlackColor};
  CRenderContext context;
  GradientSurface* surface;  // the context's device
};

// The 440-pixel picture and the 400-pixel square shape inside it (half-open, 20 to 420).
inline constexpr int kGradientPicture = 440;
inline constexpr int kGradientShapeLeft = 20;
inline constexpr int kGradientShapeRight = 420;
CElementList GradientSquareShape();

struct PictureMismatch {
  int wrongInside = 0;    // grey off the closed form by more than the tolerance, or not grey
  int spoiltOutside = 0;  // changed more than 2 pixels outside the shape
};
// `grey(x, y)` is the expected grey level of pixels more than 2 pixels inside the shape.
PictureMismatch CompareWithClosedForm(const GradientSurface& surface,
                                      const std::vector<uint32_t>& background,
                                      const std::function<double(int x, int y)>& grey,
                                      double tolerance);

}  // namespace crv
