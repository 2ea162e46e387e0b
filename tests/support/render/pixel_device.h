// A device that paints into a picture in memory, through the base device's own software paths
// (every area and line ends in `SetPixel`), and a context on it with the engine's real default
// attributes installed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device/output_device.h"
#include "render/context/render_context.h"
#include "render/engine/render_engine.h"
#include "support/png_file.h"

namespace crv {

class PixelDevice final : public COutputDevice {
 public:
  PixelDevice(int width, int height, int dpi = 96);
  void SetPixel(const LongPoint& point, const ColorRecord& color) override;
  ColorRecord GetPixel(const LongPoint& point) override;
  // Clip paths are accepted (while `clips`) and counted, not applied.
  bool ClipToPath(const CPathList&) override;
  bool ResetClip() override;
  // `clipBox` when set, else the base device's unbounded box.
  LongRect GetClipBox() override { return clipBox ? *clipBox : COutputDevice::GetClipBox(); }

  // White is paper; anything else counts as ink.
  bool Inked(int x, int y) const { return picture.At(x, y) != 0xFFFFFF; }
  // The bounds of all ink, or the empty rectangle.
  LongRect InkBounds() const;
  int64_t InkCount() const;
  // Into the build tree's test-pictures folder.
  void Save(const std::string& name) const;

  Picture picture;
  // Pixels set outside the picture.
  int64_t strays = 0;
  int64_t pixelsSet = 0;
  bool clips = true;
  int clipDepth = 0;
  int clipsSet = 0;
  std::optional<LongRect> clipBox;
};

// `bounds` encloses `ink` and lies within 2 pixels of it on every side.
void ExpectBoundsHoldInk(const LongRect& bounds, const LongRect& ink);

// The engine's concrete default attributes, in force while it lives.
class ScopedRealDefaults {
 public:
  ScopedRealDefaults();
  ~ScopedRealDefaults();
  ScopedRealDefaults(const ScopedRealDefaults&) = delete;
  ScopedRealDefaults& operator=(const ScopedRealDefaults&) = delete;

 private:
  OwnedDefaults owned_;
};

// A context drawing in device pixels onto a PixelDevice (the world unit is the pixel), with no
// line and no fill selected.
struct PixelContext {
  PixelContext(int width, int height, int dpi = 96);
  CRenderContext context;
  PixelDevice* device;
};

}  // namespace crv
