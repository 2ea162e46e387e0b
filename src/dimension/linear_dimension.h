// Linear dimensions: the distance between two points measured horizontally, vertically or along
// the line that joins them, shown by two extension lines, a dimension line with arrowheads and a
// label. Stored as class codes 182, 184 and 186.
#pragma once

#include <cstdint>
#include <memory>

#include "dimension/dimension_shape.h"
#include "model/object_frame.h"
#include "model/primitives/line_primitive.h"

namespace crv {

class CLineEnd;

enum DimensionCode : uint16_t {
  kCodeHorizontalDimension = 182,
  kCodeVerticalDimension = 184,
  kCodeAlignedDimension = 186,
};
// The class item of the points and options, numbered as the horizontal class.
constexpr ItemTag kItemLinearDimension = 182;
constexpr uint32_t kLinearDimensionItemSize = 32;

// World units: 1/8, 1/10 and 1/2 inch.
inline constexpr int32_t kDefaultOvershoot = 3175;
inline constexpr int32_t kDefaultGap = 2540;
inline constexpr int32_t kDefaultOutsideLength = 12700;

struct LinearDimensionSettings {
  RefPtr<CDimensionText> label;
  LongPoint first{};
  LongPoint second{};
  LongPoint anchor{};
  int16_t orientation = kOrientationNone;
  int16_t angle = 0;
  int16_t placement = kPlacementNone;
  int16_t verticalPlacement = -1;
  bool labelShown = true;
  int32_t overshoot = kDefaultOvershoot;
  int32_t gap = kDefaultGap;
  int32_t outsideLength = kDefaultOutsideLength;
  bool extensionLines = true;
  bool arrowsOutside = false;
};

class CLinearDimension final : public CLabelledDimension {
 public:
  explicit CLinearDimension(DimensionKind subtype, const LinearDimensionSettings& settings = {});
  // Shares the label and the lines, which are copied before they change.
  CLinearDimension(const CLinearDimension& other) = default;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CLinearDimension>(*this); }
  bool Read(CRiffStream& stream) override;
  bool Write(CRiffStream& stream) override;
  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  bool DrawContent(CRenderContext& context, uint32_t state) override;

  bool Rebuild() override;
  RefPtr<CDrawingObject> ConvertToObjects() override;
  int32_t GetMeasuredLength() const override;
  LongPoint GetLabelAnchor(bool side) const override;

  LongPoint first() const { return first_; }
  LongPoint second() const { return second_; }
  void SetPoints(LongPoint first, LongPoint second);
  int32_t overshoot() const { return overshoot_; }
  int32_t gap() const { return gap_; }
  int32_t outsideLength() const { return outsideLength_; }
  bool extensionLines() const { return options_ & kExtensionLines; }
  bool arrowsOutside() const { return options_ & kArrowsOutside; }
  void SetOptions(bool extensionLines, bool arrowsOutside);

  // The lines of the last rebuild; the second dimension line may be null.
  const CLinePrimitive* extensionLine(int i) const { return i == 0 ? ext1_.get() : ext2_.get(); }
  const CLinePrimitive* dimensionLine() const { return line_.get(); }
  const CLinePrimitive* secondDimensionLine() const { return secondLine_.get(); }

 private:
  static constexpr uint8_t kExtensionLines = 0x01;
  static constexpr uint8_t kArrowsOutside = 0x02;
  // How the geometry runs: along x, along y, or along the line between the points.
  enum class Layout { Horizontal, Vertical, Aligned };
  struct Points {
    LongPoint p1, p2;
  };

  Layout LayoutOf(Points points) const;
  // The measured points under the context matrix, in order.
  Points MeasuredPoints() const;
  LongPoint PlacedAnchor(bool side, Points points, LongPoint anchor) const;
  void BuildLines(Points points, LongPoint anchor);
  void BuildAxisLines(Points points, LongPoint anchor, int label, bool vertical);
  void BuildAlignedLines(Points points, LongPoint anchor, int label);
  void SetLine(RefPtr<CLinePrimitive>& line, LongPoint start, LongPoint end);
  // The line end of the pieces drawn outside the extension lines, or null.
  std::unique_ptr<CLineEnd> MakeOutsideLineEnd() const;
  bool DrawDimensionLine(CRenderContext& context, const CLinePrimitive& line, uint32_t state) const;
  FrameTags Tags() const;

  LongPoint first_;
  LongPoint second_;
  int32_t overshoot_;
  int32_t gap_;
  int32_t outsideLength_;
  uint8_t options_ = 0;
  LongPoint transformedFirst_{};
  LongPoint transformedSecond_{};
  RefPtr<CLinePrimitive> ext1_;
  RefPtr<CLinePrimitive> ext2_;
  RefPtr<CLinePrimitive> line_;
  RefPtr<CLinePrimitive> secondLine_;
};

}  // namespace crv
