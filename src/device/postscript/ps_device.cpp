// The PostScript device: binding to a printer or an EPS file, capabilities, the graphics-state
// mirror, colours and matrices, and which attributes it draws itself.
#include "device/postscript/ps_device.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"
#include "base/engine_settings.h"
#include "base/profile.h"
#include "color/spot_colors.h"
#include "device/gdi_device.h"
#include "device/postscript/ps_operators.h"
#include "device/postscript/ps_stream.h"
#include "image/dib_image.h"
#include "image/image_ref.h"
#include "paint/cosmetic_dashes.h"
#include "paint/fill.h"
#include "paint/line_style.h"

namespace crv {
namespace {

// Colour names as the document's comments carry them.
constexpr int16_t kColorNameSize = 128;
// The most dash lengths a dashed line may have to be drawn here.
constexpr size_t kMaxPsDashLengths = 11;
// Printers at or above this many pixels per inch get colour images even in black and white.
constexpr int kDefaultBmpThreshold = 635;
// EPS output is a raster printer of 2000 pixels per inch, 10 inches square.
constexpr int16_t kEpsPixelsPerInch = 2000;
constexpr int16_t kEpsPixels = 20000;
constexpr int64_t kPointsPerInch = 72;
// The same 10 inches, at 25.4 mm each.
constexpr int16_t kEpsMillimetres = 254;
// The side of the device's fill pattern, in cells.
constexpr int32_t kPatternCells = 8;
constexpr uint8_t kPrinterTextCaps = DCAPS_DEVICEMETRICS | DCAPS_TRUETYPETEXT | DCAPS_ATMTEXT |
                                     DCAPS_DEVICEFONTS | DCAPS_ROTATEDDEVICEFONTS;
// Without the two device-font bits of the printer's set: an EPS file has no printer whose fonts
// could be offered.
constexpr uint8_t kEpsTextCaps = DCAPS_DEVICEMETRICS | DCAPS_TRUETYPETEXT | DCAPS_ATMTEXT;

int SettingInt(const char* key, int fallback) {
  return ProfileInt(kEngineProfile, kEngineSection, key, fallback);
}

// The overrides that printers and EPS files share.
void ApplyPostScriptCaps(DeviceCaps& caps) {
  caps.bitsPerPixel = 24;
  caps.planes = 1;
  caps.colors = 256;
  caps.aspectX = 100;
  caps.aspectY = 100;
  caps.paletteSize = 0;
  caps.colorResolution = 0;
  caps.postScript = 1;
  caps.shapeCaps = 0xFF;
  uint8_t output = DCAPS_PATHSIMULATION | DCAPS_LINEJOINS | DCAPS_BITBLT;
  // With the setting absent or 0 the device takes whole paths and path clipping, and DCAPS_VECTOR
  // stays off. Any other value withholds both and turns DCAPS_VECTOR on instead.
  if (SettingInt("PSPathSimulation", 0) == 0) output |= DCAPS_PATHS | DCAPS_CLIPPATH;
  if (!(output & DCAPS_CLIPPATH)) output |= DCAPS_VECTOR;
  caps.outputCaps = output;
}

// Style 0 is solid and needs no table. The range is tested before the lookup, so a negative or too
// large index never reaches CosmeticDashPatterns.
bool DashDrawable(int16_t dash) {
  return dash == 0 || (dash > 0 && dash <= kCosmeticDashCount &&
                       CosmeticDashPatterns(dash).size() <= kMaxPsDashLengths);
}

// A null image, or one without a DIB behind it, does not fit.
bool FitsPatternCells(const CImageRef* image) {
  const CDibImage* dib = image ? image->dib() : nullptr;
  return dib && dib->width() == kPatternCells && dib->height() == kPatternCells &&
         dib->bitsPerPixel() == 1 && dib->header().compression == 0;
}

bool FillDrawable(const FillDescription& fill) {
  switch (fill.type) {
    case FT_SOLID:
    case FT_NONE: return true;
    case FT_HATCH: return fill.commonHatchStyle <= 5;
    // The device's pattern cells are 8 by 8 one-bit pixels of a 96th of an inch: a pattern of
    // just such an image shows whole and at its size. Any other bitmap fill tiles its image
    // through the image writers, as on every device; the cells would show only a corner of it,
    // and a colour image as stripes.
    case FT_BITMAP: return (fill.flags & kBitmapFillNativePattern) && FitsPatternCells(fill.image);
    default: return false;
  }
}

}  // namespace

CPostScriptDevice::CPostScriptDevice() = default;

// Creates the list on the first call and returns the same one afterwards, so the reference stays
// good for the device's life.
PsFontList& CPostScriptDevice::fontList() {
  if (!fontList_) fontList_ = std::make_unique<PsFontList>();
  return *fontList_;
}

CPostScriptDevice::~CPostScriptDevice() {
  // An open document is ended while inner_ is still attached, since EndDoc closes the page and the
  // job through it.
  if (stream_) (void)EndDoc();
  if (inner_) (void)inner_->DetachDC();
}

bool CPostScriptDevice::AttachPrinterDC(HDC dc) {
  // A device can be bound again: the former context is let go first. If the new one fails, inner_
  // is left null and caps keep their earlier values.
  if (inner_) (void)inner_->DetachDC();
  inner_ = RefPtr<CGdiDevice>(new CGdiDevice);
  inner_->ClearState();
  if (!inner_->AttachDC(dc)) {
    inner_.reset();
    return false;
  }
  caps = inner_->caps;
  binaryImages_ = SettingInt("PSBinaryBmp", 0) != 0;
  // Must be read before ApplyPostScriptCaps, which sets colors to 256 for every device and would
  // make this true throughout. With the default threshold a two-colour printer at 600 pixels per
  // inch gets false, one at 1200 gets true.
  imageFlag_ =
      caps.colors > 2 || caps.pixelsPerInchX >= SettingInt("PSBmpThreshold", kDefaultBmpThreshold);
  ApplyPostScriptCaps(caps);
  // Set after the shared overrides, which leave textCaps alone.
  caps.textCaps = kPrinterTextCaps;
  return true;
}

void CPostScriptDevice::OpenEpsFile(const char* fileName, uint8_t reserved, uint8_t previewKind,
                                    const char* previewName, int32_t unitsPerInch,
                                    const LongRect& box) {
  fileMode_ = true;
  fileName_ = fileName ? fileName : "";
  previewName_ = previewName ? std::optional<std::string>(previewName) : std::nullopt;
  reserved_ = reserved;
  previewKind_ = previewKind;
  // Starts from default capabilities, so nothing from an earlier printer binding remains.
  caps = DeviceCaps{};
  caps.kind = DT_RASPRINTER;
  caps.widthMm = caps.heightMm = kEpsMillimetres;
  caps.widthPixels = caps.heightPixels = kEpsPixels;
  caps.pixelsPerInchX = caps.pixelsPerInchY = kEpsPixelsPerInch;
  ApplyPostScriptCaps(caps);
  caps.textCaps = kEpsTextCaps;
  // The box is kept in whole points: at 1000 units per inch a coordinate of 500 becomes 500 *
  // 0.072 = 36. A unit count of zero or less gives scale 0, and so an empty box, instead of a
  // division by zero.
  const double scale = unitsPerInch > 0 ? 72.0 / unitsPerInch : 0;
  const auto points = [scale](int32_t v) { return int32_t(std::lround(v * scale)); };
  box_ = {points(box.left), points(box.top), points(box.right), points(box.bottom)};
  binaryImages_ = false;
  imageFlag_ = true;
}

LongRect CPostScriptDevice::GetClipBox() {
  if (!fileMode_) return inner_ ? inner_->GetClipBox() : COutputDevice::GetClipBox();
  // The setup maps device pixels to points by 72 / 2000, with y counted down from the box's top.
  const auto pixels = [](int64_t points, bool up) {
    // The product is formed in 64 bits and rounded outwards before the extra pixel is added: 100
    // points are 200000 / 72 = 2777.8, so a right edge there becomes 2778 + 1 = 2779, while a left
    // edge becomes 2777 - 1 = 2776.
    const int64_t scaled = points * kEpsPixelsPerInch;
    return up ? CeilDiv(scaled, kPointsPerInch) + 1 : FloorDiv(scaled, kPointsPerInch) - 1;
  };
  // Only the height matters vertically, because the setup moves the origin to the box's top:
  // device y runs from 0 to this height.
  const int64_t height = int64_t(box_.bottom) - box_.top;
  return {Saturate<int32_t>(pixels(box_.left, false)), Saturate<int32_t>(pixels(0, false)),
          Saturate<int32_t>(pixels(box_.right, true)), Saturate<int32_t>(pixels(height, true))};
}

RefPtr<COutputDevice> MakePostScriptDevice(HDC dc) {
  RefPtr<CPostScriptDevice> device(new CPostScriptDevice);
  if (!device->AttachPrinterDC(dc)) return nullptr;
  return device;
}

// --- the state mirror ---

void CPostScriptDevice::ResetState() {
  // Changes the mirror alone and writes nothing, so it belongs where the interpreter's state is
  // known to be fresh, as in StartDoc just after the setup.
  state_ = PsGraphicsState{};
  stateStack_.clear();
}

void CPostScriptDevice::PushState() { stateStack_.push_back(state_); }

void CPostScriptDevice::PopState() {
  // A pop without a matching push leaves the mirror as it is.
  if (stateStack_.empty()) return;
  state_ = stateStack_.back();
  stateStack_.pop_back();
  if (stateStack_.empty()) stateStack_.shrink_to_fit();
}

// Operator and mirror move together: GRestore returns the interpreter to its saved state and
// state_ to the matching copy. Saving in only one of them would make later comparisons skip
// operators that are needed. Needs an open stream, as do GRestore, SetMatrix and SetColor.
void CPostScriptDevice::GSave() {
  EmitGSave(*stream_);
  PushState();
}

void CPostScriptDevice::GRestore() {
  EmitGRestore(*stream_);
  PopState();
}

void CPostScriptDevice::SetMatrix(const CMatrix* matrix) {
  // Null and identity both mean the plain setup matrix, which is restored only if another is in
  // force.
  if (!matrix || ClassifyMatrix(*matrix) == MatrixClass::Identity) {
    if (state_.matrixSet) {
      EmitRestoreCtm(*stream_);
      state_.matrixSet = false;
    }
    return;
  }
  if (state_.matrixSet && SameBytes(state_.matrix, *matrix)) return;
  // Concatenation multiplies onto the current matrix, so the one saved in the setup is put back
  // first. Going from A to B without this would draw with both combined.
  if (state_.matrixSet) EmitRestoreCtm(*stream_);
  EmitConcat(*stream_, *matrix);
  state_.matrix = *matrix;
  state_.matrixSet = true;
}

// Names are unique in the list, and the first CMYK value given for a name is the one that stays.
void CPostScriptDevice::AddCustomColor(std::string_view name, const CmykColor& cmyk) {
  for (const PsCustomColorEntry& entry : customColors_)
    if (entry.name == name) return;
  customColors_.push_back({std::string(name), cmyk});
}

void CPostScriptDevice::SetColor(const ColorRecord& color) {
  // Relies on the mirror being true: an equal colour writes nothing at all.
  if (color == state_.color) return;
  CPostScriptStream& s = *stream_;
  const ColorModel model = color.Model();
  if (model == CM_CMYK) {
    EmitCmyk(s, color.data[0], color.data[1], color.data[2], color.data[3]);
  } else if (model == CM_SPOT0 || model == CM_SPOT1 || model == CM_SPOT3 || model == CM_SPOT2) {
    char name[kColorNameSize] = {};
    CmykColor cmyk;
    // Stays 100 for CM_SPOT2, whose branch takes no tint from the colour; the other spot models
    // replace it.
    int32_t tint = 100;
    if (model == CM_SPOT2) {
      const SpotColorId2 spot = GetSpotColorData2(color);
      (void)SpotColorToCMYK2(cmyk, spot);
      if (!GetSpotColorFullName2(name, kColorNameSize, spot)) name[0] = '\0';
    } else {
      // The palette numbers are 0, 1 and 3; CM_SPOT2 has its own record type and calls above.
      const int palette = model == CM_SPOT0 ? 0 : model == CM_SPOT1 ? 1 : 3;
      const SpotColorData spot = GetSpotColorData(palette, color);
      cmyk = SpotColorToCMYK(palette, false, spot);
      tint = spot.tint;
      if (!GetSpotColorFullName(palette, name, kColorNameSize, spot)) name[0] = '\0';
    }
    EmitCustomColor(s, cmyk.cyan, cmyk.magenta, cmyk.yellow, cmyk.black, name, tint);
    AddCustomColor(name, cmyk);
  } else {
    const RgbColor rgb = ColorToRGB(color);
    // Equal components need just one number, so 128, 128, 128 goes out as a gray of 128.
    if (rgb.red == rgb.green && rgb.green == rgb.blue)
      EmitGray(s, rgb.red);
    else
      EmitRgb(s, rgb.red, rgb.green, rgb.blue);
  }
  state_.color = color;
}

void CPostScriptDevice::SetOverprint(bool on) {
  // Without a stream the request is dropped and not remembered, so it has to be made again once a
  // document is open.
  if (on == overprint_ || !stream_) return;
  EmitOverprint(*stream_, on);
  overprint_ = on;
}

// --- attributes ---

uint16_t CPostScriptDevice::SelectAttributes(const CFill* fillObject, const CLineStyle* line,
                                             bool) {
  // Fill and line are answered separately, one bit each. A null attribute leaves its bit clear.
  uint16_t answer = 0;
  if (fillObject && FillDrawable(fillObject->Describe())) answer |= kDeviceDrawsFill;
  if (line) {
    const LineDescription d = line->Describe();
    bool drawable = false;
    // No line counts as drawable, as there is nothing to draw: CurrentStroke returns no stroke for
    // it.
    if (d.kind == LS_NONE) {
      drawable = true;
    } else if (d.kind == LS_PEN) {
      drawable = DashDrawable(d.dash);
    } else if (d.kind == LS_GEOMETRIC) {
      // A geometric line qualifies only with a plain colour or no fill and an equal-sided pen,
      // where a widthY of 0 stands for the same as widthX. Widths 10 and 0 or 10 and 10 pass, 10
      // and 5 do not.
      const FillDescription f = StrokeFill(d);
      drawable = (f.type == FT_SOLID || f.type == FT_NONE) &&
                 (d.widthY == 0 || d.widthY == d.widthX) && DashDrawable(d.dash);
    }
    if (drawable) answer |= kDeviceDrawsLine;
  }
  return answer;
}

FillDescription CPostScriptDevice::StrokeFill(const LineDescription& line) const {
  // A line without a fill of its own is stroked in solid black, so callers always get a usable
  // description.
  if (line.fill) return line.fill->Describe();
  FillDescription black;
  black.type = FT_SOLID;
  black.color = black.backColor = kBlackColor;
  return black;
}

std::optional<FillDescription> CPostScriptDevice::CurrentFill() const {
  if (!fill) return std::nullopt;
  FillDescription d = fill->Describe();
  // A missing fill object and one of type FT_NONE come out alike, so callers test just the
  // optional.
  if (d.type == FT_NONE) return std::nullopt;
  return d;
}

std::optional<LineDescription> CPostScriptDevice::CurrentStroke() const {
  if (!lineStyle) return std::nullopt;
  const LineDescription d = lineStyle->Describe();
  if (d.kind == LS_NONE) return std::nullopt;
  // A geometric line is painted with its fill, so FT_NONE there means no stroke even though the
  // line has a width. Pens are not tested for this.
  if (d.kind == LS_GEOMETRIC && StrokeFill(d).type == FT_NONE) return std::nullopt;
  return d;
}

}  // namespace crv
