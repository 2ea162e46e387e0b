// Attribute objects and a device for the rendering context's tests: each records what the
// pipeline asks of it in one shared log, in the order asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/output_device.h"
#include "paint/default_attributes.h"
#include "render/context/render_context.h"

namespace crv {

std::vector<std::string>& RenderLog();

// Every live fake, so that tests see clones made and destroyed.
int& LiveFakes();

class FakeLineStyle final : public CLineStyle {
 public:
  explicit FakeLineStyle(uint16_t kind, std::string name = "line", ColorRecord color = kBlackColor);
  FakeLineStyle(const FakeLineStyle& other);
  ~FakeLineStyle() override;
  std::unique_ptr<CLineStyle> Clone() const override;
  bool IsEqual(const CLineStyle& other) const override;
  bool Stroke(CRenderContext& context, CElementList& list) const override;
  const ColorRecord& GetColor() const override { return color; }
  LineDescription Describe() const override;
  std::unique_ptr<CLineStyle> WithWidths(int32_t dx, int32_t dy) const override;

  std::string name;
  ColorRecord color;
  int32_t widthX = 0, widthY = 0;
  uint8_t flags = 0;
  int16_t dash = 0;
  bool result = true;
  // In bounds mode, a stroke adds its list's bounds grown by this much.
  int32_t boundsMargin = 0;
};

class FakeFill final : public CFill {
 public:
  explicit FakeFill(uint16_t type, std::string name = "fill", uint16_t rule = kFillRuleAlternate);
  FakeFill(const FakeFill& other);
  ~FakeFill() override;
  std::unique_ptr<CFill> Clone() const override;
  bool IsEqual(const CFill& other) const override;
  bool Render(CRenderContext& context, CElementList& list) const override;
  void DrawSwatch(CRenderContext&, LongRect, const CLineStyle*) const override {}

  std::string name;
  bool result = true;
};

class FakeLineEnd final : public CLineEnd {
 public:
  explicit FakeLineEnd(uint16_t kind) : CLineEnd(kind) {}
  std::unique_ptr<CLineEnd> Clone() const override { return std::make_unique<FakeLineEnd>(*this); }
  bool Draw(CRenderContext& context, const LineEndGeometry& ends,
            const CLineStyle* line) const override;
  bool result = true;
};

class FakeEffect final : public CShapeEffect {
 public:
  explicit FakeEffect(uint16_t kind) : CShapeEffect(kind) {}
  std::unique_ptr<CShapeEffect> Clone() const override {
    return std::make_unique<FakeEffect>(*this);
  }
  bool Render(CRenderContext& context, CElementList& list) const override;
  bool result = true;
  bool rendersCopy = true;
};

// A device that answers SelectAttributes and ClipToPath as told and logs its drawing calls.
class FakeDevice final : public COutputDevice {
 public:
  FakeDevice();
  RefPtr<COutputDevice> Clone() const override;
  uint16_t SelectAttributes(const CFill* fill, const CLineStyle* line, bool combined) override;
  bool DrawPolyPolygon(CElementList& list) override;
  void DrawPath(const CPathList& path) override;
  bool ClipToPath(const CPathList& path) override;
  bool ResetClip() override;
  bool PlayMetafile(HMETAFILE metafile, const LongRect& destination,
                    const LongRect* source) override;

  uint16_t selects = 0;
  bool clips = true;
  int clipDepth = 0;
  std::vector<CElementList> drawn;
  // The paths handed to DrawPath, as they came.
  std::vector<CPathList> paths;
  LongRect metafileDestination;
  std::optional<LongRect> metafileSource;
  int metafilesPlayed = 0;
};

// The engine's defaults made of fakes, in force while it lives.
class ScopedFakeDefaults {
 public:
  ScopedFakeDefaults();
  ~ScopedFakeDefaults();

  FakeLineStyle noLine{LS_NONE, "noLine"};
  FakeLineEnd noLineEnd{LE_NONE};
  FakeFill noFill{FT_NONE, "noFill"};
  FakeEffect noEffect{FX_NONE};
  FakeLineStyle blackPen{LS_PEN, "blackPen"};
  FakeLineStyle whitePen{LS_PEN, "whitePen", kWhiteColor};
  FakeFill blackFill{FT_SOLID, "blackFill"};
  FakeFill blackWindingFill{FT_SOLID, "blackWindingFill", kFillRuleWinding};
};

// A context with a FakeDevice attached.
struct FakeContext {
  FakeContext();
  CRenderContext context;
  FakeDevice* device;
};

// Everything a render must leave as it found it.
struct ContextSnapshot {
  explicit ContextSnapshot(const CRenderContext& c);
  friend bool operator==(const ContextSnapshot&, const ContextSnapshot&) = default;

  const void* lineStyle;
  const void* lineEnds;
  const void* fill;
  const void* effect;
  bool ownsLineStyle, ownsLineEnds, ownsFill, ownsEffect;
  uint16_t renderFlags;
  uint16_t rop2;
  size_t boundsDepth;
  size_t transformDepth;
  int16_t renderDepth;
  int16_t pathDepth;
  bool pathOpen;
  LongRect deviceClip, worldClip;
  uint16_t clipMode;
  CMatrix view, deviceMatrix;
  const void* scanConverter;
  uint16_t clipUses;
};

}  // namespace crv
