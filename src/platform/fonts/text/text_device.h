// What the text calls need of a device context, and the finder that answers it for an HDC. The
// device-context layer's contexts have theirs; without a finder every text call that takes an HDC
// fails.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "crvrendr/fonts.h"
#include "platform/fonts/engine_export.h"
#include "platform/fonts/faces/realized_font.h"
#include "platform/fonts/text/text_layout.h"

namespace crv::platform::fonts {

struct LogicalPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// ExtTextOut's arguments as the caller gave them, in logical units.
struct TextCall {
  LogicalPoint at;
  unsigned options = 0;
  const RECT* rectangle = nullptr;
  std::string_view text;
  std::span<const int32_t> advances;  // Empty for none.
};

class TextDevice {
 public:
  virtual ~TextDevice() = default;

  // The selected font, its sizes in logical units.
  virtual LOGFONT SelectedFont() const = 0;
  virtual DeviceResolution Resolution() const = 0;
  // Device units for one logical unit, across and down; positive, though the mapping may mirror.
  virtual double ScaleX() const = 0;
  virtual double ScaleY() const = 0;
  virtual DevicePoint ToDevice(LogicalPoint point) const = 0;
  virtual LogicalPoint ToLogical(DevicePoint point) const = 0;
  virtual unsigned TextAlign() const = 0;
  virtual LogicalPoint CurrentPosition() const = 0;
  virtual void MoveTo(LogicalPoint point) = 0;
  // Paints the glyph masks and bars in the text colour, over the cells in the background colour
  // when the background mode is opaque, all within the clip. ETO_OPAQUE fills `rectangle`
  // (logical units) with the background colour first and ETO_CLIPPED clips the text to it.
  virtual bool DrawText(const TextLayout& layout, unsigned options, const RECT* rectangle) = 0;
  // A context that records calls instead of drawing them (a metafile's) takes the call as made
  // and answers whether it kept it; any other answers nothing.
  virtual std::optional<bool> Record(const TextCall& call) = 0;
};

// Answers null for a handle that is not a live device context. The device lives for the call.
using TextDeviceFinder = std::shared_ptr<TextDevice> (*)(HDC dc);

// Installs `finder` (null for none) and answers the one it replaces.
CRV_FONT_ENGINE TextDeviceFinder SetTextDeviceFinder(TextDeviceFinder finder);

// The device of a live device context, else null.
[[nodiscard]] CRV_FONT_ENGINE std::shared_ptr<TextDevice> FindTextDevice(HDC dc);

// The font selected in the device, realised in its device units.
[[nodiscard]] CRV_FONT_ENGINE std::shared_ptr<RealizedFont> RealizeSelectedFont(
    const TextDevice& device);

}  // namespace crv::platform::fonts
