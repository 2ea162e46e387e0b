// Contexts drawing in device pixels on real GDI devices over canvases, with the engine and the
// fake defaults that such drawing needs; the engine's black is a solid black fill.
#pragma once

#include <gtest/gtest.h>

#include "device/gdi_device.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"
#include "support/platform/canvas.h"
#include "support/render/fake_attributes.h"
#include "support/render/text_engine.h"

namespace crv {

class ScopedDisplayEngine {
 public:
  ScopedDisplayEngine() {
    DefaultAttributes defaults = Defaults();
    defaults.blackFill = &black_;
    SetDefaults(defaults);
  }

 private:
  const ScopedTextEngine engine_;
  const ScopedFakeDefaults fakes_;
  CSolidFill black_{kBlackColor};
};

// A display context on a white canvas of its own, in device coordinates.
struct GdiDisplay {
  GdiDisplay(int width, int height) : canvas(width, height) {
    EXPECT_TRUE(device->AttachDC(canvas.dc()));
    EXPECT_TRUE(context.AttachDevice(device));
    context.hdc = canvas.dc();
    context.SetRenderFlags(RF_DRAW | RF_DEVICE_COORDS);
  }
  Canvas canvas;
  CRenderContext context;
  RefPtr<CGdiDevice> device{new CGdiDevice};
};

}  // namespace crv
