// The attributes a drawing installs: its own, adapted to what its parent imposes, simplified as
// the simplify mask asks, and the context's own put back afterwards.
#include <gtest/gtest.h>

#include "model/drawable.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/hatch_fill.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr ColorRecord kRed = RgbRecord(200, 0, 0);

// The pen takes the fill over, so a caller hands in a new one for each pen. The dash style of 2 is
// what the first test looks for again in the pen that replaces this one.
CGeometricLineStyle WidePen(std::unique_ptr<CFill> inner) {
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = 100;
  pen.dashStyle = 2;
  pen.fill = std::move(inner);
  return pen;
}

TEST(ObjectAttributes, AnImposedPlainLineTurnsAWidePenIntoAPenOfItsColour) {
  CRenderContext context;
  const CGeometricLineStyle wide = WidePen(std::make_unique<CSolidFill>(kRed));
  // Kept as a bare address, so that the check after the block shows the very same object put back,
  // not an equal one.
  const CLineStyle* before = context.lineStyle.get();
  {
    SavedAttributes saved;
    uint16_t inherit = 0;
    (void)ApplyObjectAttributes(context, 0, 0x02, 0, inherit, saved, {.lineStyle = &wide});
    EXPECT_EQ(inherit, 0x02);
    ASSERT_NE(context.lineStyle.get(), nullptr);
    EXPECT_EQ(context.lineStyle->kind, LS_PEN);
    // The red comes from the solid fill inside the wide pen, the dash style from the wide pen
    // itself.
    EXPECT_EQ(context.lineStyle->GetColor(), kRed);
    EXPECT_EQ(static_cast<const CDashedLineStyle*>(context.lineStyle.get())->dashStyle, 2);
    RestoreObjectAttributes(context, inherit, saved);
  }
  EXPECT_EQ(context.lineStyle.get(), before);
}

TEST(ObjectAttributes, AnInheritedLineColourTakesBothColoursOfTheParentsLine) {
  constexpr ColorRecord kGreen = RgbRecord(0, 200, 0);
  constexpr ColorRecord kBlue = RgbRecord(0, 0, 200);
  constexpr ColorRecord kYellow = RgbRecord(200, 200, 0);
  const auto hatched = [](ColorRecord color, ColorRecord back) {
    auto hatch = std::make_unique<CHatchFill>(uint16_t{1});
    hatch->SetColor(color);
    hatch->SetBackColor(back);
    return WidePen(std::move(hatch));
  };
  CRenderContext context;
  const CGeometricLineStyle parent = hatched(kBlue, kYellow);
  context.SetLineStyle(false, &parent);
  // Own and parent line share no colour, so the checks below tell where each one came from: red
  // and green must turn into blue and yellow.
  const CGeometricLineStyle own = hatched(kRed, kGreen);
  SavedAttributes saved;
  uint16_t inherit = 0;
  (void)ApplyObjectAttributes(context, 0, 0x01, 0, inherit, saved, {.lineStyle = &own});
  EXPECT_EQ(inherit, 0x01);
  // The inherited colours go into a style other than the object's own, whose second colour is
  // still green below.
  ASSERT_NE(context.lineStyle.get(), &own);
  EXPECT_EQ(context.lineStyle->GetColor(), kBlue);
  EXPECT_EQ(context.lineStyle->GetBackColor(), kYellow);
  EXPECT_EQ(own.GetBackColor(), kGreen);
  RestoreObjectAttributes(context, inherit, saved);
  EXPECT_EQ(context.lineStyle.get(), &parent);

  // A pen of one colour keeps the parent's first colour.
  const CDashedLineStyle pen(kBlue, 0);
  context.SetLineStyle(false, &pen);
  const CDashedLineStyle ownPen(kRed, 0);
  (void)ApplyObjectAttributes(context, 0, 0x01, 0, inherit, saved, {.lineStyle = &ownPen});
  EXPECT_EQ(context.lineStyle->GetColor(), kBlue);
  RestoreObjectAttributes(context, inherit, saved);
  // The pen is declared after the context and so destroyed before it. Taking it out leaves the
  // context no pointer to a local that is gone.
  context.SetLineStyle(false, nullptr);
}

TEST(ObjectAttributes, TheSimplifyMaskReachesTheFillOfAWidePenUnlessTheFillIsInherited) {
  const struct {
    uint16_t drawFlags;
    bool simplified;
  } rows[] = {{0x00, true}, {0x30, false}};
  // With mask 0x04 and no draw flags the hatch becomes a solid fill; with draw flags 0x30 it stays
  // a hatch under the same mask. Red survives in both rows.
  for (const auto& [drawFlags, simplified] : rows) {
    CRenderContext context;
    auto hatch = std::make_unique<CHatchFill>(uint16_t{1});
    hatch->SetColor(kRed);
    const CGeometricLineStyle wide = WidePen(std::move(hatch));
    SavedAttributes saved;
    uint16_t inherit = 0;
    (void)ApplyObjectAttributes(context, 0x04, drawFlags, 0, inherit, saved, {.lineStyle = &wide});
    const auto* installed = dynamic_cast<const CGeometricLineStyle*>(context.lineStyle.get());
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(installed->fill, nullptr);
    EXPECT_EQ(installed->fill->type, simplified ? FT_SOLID : FT_HATCH) << drawFlags;
    EXPECT_EQ(installed->fill->GetColor(), kRed);
    // Simplifying changes what is installed, while the object's own pen keeps its hatch.
    EXPECT_EQ(wide.fill->type, FT_HATCH);
    RestoreObjectAttributes(context, inherit, saved);
  }
}

TEST(ObjectAttributes, AnObjectsFontIsSelectedUnlessItsParentImposesOne) {
  FontRecord own;
  own.height = 720;
  for (const uint16_t drawFlags : {uint16_t{0}, uint16_t{0x40}}) {
    CRenderContext context;
    context.font.height = 100;
    SavedAttributes saved;
    uint16_t inherit = 0;
    (void)ApplyObjectAttributes(context, 0, drawFlags, 0, inherit, saved, {.font = &own});
    // Flag 0x40 leaves the context's height of 100 in place, and without it the object's 720 is
    // selected. After the restore both rows are back at 100.
    EXPECT_EQ(context.font.height, drawFlags ? 100 : 720);
    RestoreObjectAttributes(context, inherit, saved);
    EXPECT_EQ(context.font.height, 100);
  }
}

}  // namespace
}  // namespace crv
