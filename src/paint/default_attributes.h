// The twelve shared attribute objects that every context falls back to and that devices draw
// hairlines and plotter fills with. The engine's start-up creates them (their classes live
// above this floor) and fills this table; nothing changes them until shut-down. A default that
// could not be made is null.
#pragma once

#include <cstdint>
#include <memory>

#include "color/color_record.h"
#include "paint/fill.h"
#include "paint/line_end.h"
#include "paint/line_style.h"
#include "paint/shape_effect.h"

namespace crv {

struct DefaultAttributes {
  const CLineStyle* noLine = nullptr;       // kind 5
  const CLineEnd* noLineEnd = nullptr;      // kind 1
  const CFill* noFill = nullptr;            // type 6, rule 1
  const CShapeEffect* noEffect = nullptr;   // kind 4
  const CLineStyle* blackPen = nullptr;     // cosmetic, solid
  const CLineStyle* whitePen = nullptr;     // cosmetic, solid
  const CFill* blackFill = nullptr;         // solid, alternate rule
  const CFill* blackWindingFill = nullptr;  // solid, winding rule
  const CFill* darkGreyFill = nullptr;      // 64, 64, 64
  const CFill* greyFill = nullptr;          // 128, 128, 128
  const CFill* lightGreyFill = nullptr;     // 192, 192, 192
  const CFill* whiteFill = nullptr;         // 255, 255, 255
  // A new cosmetic pen of the colour and dash style; null when it cannot be made.
  std::unique_ptr<CLineStyle> (*makePen)(const ColorRecord& color, int16_t dash) = nullptr;
};

// The table the start-up filled; all null before start-up and after shut-down.
const DefaultAttributes& Defaults();
// Start-up and shut-down only.
void SetDefaults(const DefaultAttributes& defaults);
// `makePen`, or null when the start-up has not provided it.
std::unique_ptr<CLineStyle> MakePen(const ColorRecord& color, int16_t dash);

}  // namespace crv
