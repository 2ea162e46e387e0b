// A device context as the text calls see it, for their tests: a logical unit is `scale` device
// units across and down, the origin at (originX, 0); what it is asked to draw it keeps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/fonts/text/text_device.h"
#include "support/platform/logical_font.h"

namespace crv::test {

class FakeTextDevice final : public platform::fonts::TextDevice {
 public:
  using LogicalPoint = platform::fonts::LogicalPoint;
  using DevicePoint = platform::fonts::DevicePoint;

  LOGFONT font = Logical({.height = -500});
  double scale = 2;
  double originX = 100;
  unsigned alignment = TA_TOP;
  LogicalPoint position;
  std::vector<platform::fonts::TextLayout> drawn;

  LOGFONT SelectedFont() const override { return font; }
  platform::fonts::DeviceResolution Resolution() const override { return {}; }
  double ScaleX() const override { return scale; }
  double ScaleY() const override { return scale; }
  DevicePoint ToDevice(LogicalPoint p) const override {
    return {originX + scale * p.x, scale * p.y};
  }
  LogicalPoint ToLogical(DevicePoint p) const override {
    return {static_cast<int32_t>((p.x - originX) / scale), static_cast<int32_t>(p.y / scale)};
  }
  unsigned TextAlign() const override { return alignment; }
  LogicalPoint CurrentPosition() const override { return position; }
  void MoveTo(LogicalPoint p) override { position = p; }
  bool DrawText(const platform::fonts::TextLayout& layout, unsigned, const RECT*) override {
    drawn.push_back(layout);
    return true;
  }
  std::optional<bool> Record(const platform::fonts::TextCall& call) override {
    if (!records) return std::nullopt;
    recorded.emplace_back(call.text);
    return true;
  }

  bool records = false;  // Like a metafile's context.
  std::vector<std::string> recorded;
};

// Makes `device` the device context `Handle()` while it lives; every other handle is a stranger.
class ScopedTextDevice {
 public:
  explicit ScopedTextDevice(FakeTextDevice& device) {
    current_ = &device;
    previous_ = platform::fonts::SetTextDeviceFinder(
        [](HDC dc) -> std::shared_ptr<platform::fonts::TextDevice> {
          if (dc != Handle()) return nullptr;
          return {current_, [](platform::fonts::TextDevice*) {}};  // Borrowed.
        });
  }
  ~ScopedTextDevice() {
    platform::fonts::SetTextDeviceFinder(previous_);
    current_ = nullptr;
  }
  ScopedTextDevice(const ScopedTextDevice&) = delete;
  ScopedTextDevice& operator=(const ScopedTextDevice&) = delete;

  static HDC Handle() { return reinterpret_cast<HDC>(&current_); }
  static HDC Stranger() { return reinterpret_cast<HDC>(&current_ + 1); }

 private:
  static inline FakeTextDevice* current_ = nullptr;
  platform::fonts::TextDeviceFinder previous_ = nullptr;
};

}  // namespace crv::test
