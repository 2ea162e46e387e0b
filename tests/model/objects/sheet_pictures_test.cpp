// Drawings of an independent writer drawn through a rendering context onto pixels, fitted as a
// page is: content into 800 x 600 inset by 2, at most one pixel per unit, centred. The probe
// colours were worked out on paper by the writer of the drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/objects/path_shape.h"
#include "model/section_loader.h"
#include "model/sheets.h"
#include "support/model/scoped_registry.h"
#include "support/render/pixel_device.h"
#include "support/test_files.h"

namespace crv {
namespace {

// A pixel of the finished 800 x 600 picture and the colour expected there, packed as Rgb packs it.
struct Probe {
  int x, y;
  uint32_t rgb;
};

// The bounds of every object of the sheet's layers, hidden ones included.
LongRect ContentBounds(const CSheet& sheet) {
  LongRect bounds = kEmptyLongRect;
  for (const auto& layer : sheet.layers()) {
    // Layers that are not visible add nothing to the bounds. Within a visible layer the objects
    // are not asked whether they are hidden, so the fit depends on what each reports as its drawn
    // bounds.
    if (!layer->IsVisible()) continue;
    for (const auto& object : layer->objects()) {
      const LongRect own = object->GetDrawnBounds();
      // A right edge below the left one marks an empty rectangle. Such an object is passed over,
      // and the first one that has an extent replaces the empty start value instead of being
      // joined with it, which keeps the start value's edges out of the result.
      if (own.right < own.left) continue;
      if (bounds.right < bounds.left)
        bounds = own;
      else
        UnionLongRect(bounds, own, bounds);
    }
  }
  return bounds;
}

// Fits `content` into the picture as the page draw does.
CMatrix FitMatrix(const LongRect& content, int width, int height) {
  // The edges become doubles before they are subtracted, so that edges far apart cannot overflow
  // an integer.
  const double w = double(content.right) - content.left;
  const double h = double(content.bottom) - content.top;
  // The smallest of the three limits wins. Content of 1592 x 596 units in 800 x 600 gives 796 /
  // 1592 = 0.5, 596 / 596 = 1 and the cap of 1, so the scale is 0.5. A side of zero divides to
  // infinity, and another limit then decides.
  const double scale = std::min({(width - 4) / w, (height - 4) / h, 1.0});
  // Moves the scaled left edge to half of the width that is left over. In the same example the
  // content is 796 pixels wide and starts at x = 2; it is 298 high and starts at y = (600 - 298) /
  // 2 = 151.
  const double dx = (width - w * scale) / 2 - content.left * scale;
  const double dy = (height - h * scale) / 2 - content.top * scale;
  return {scale, 0, 0, scale, dx, dy};
}

// Loads the named drawing, fits its current sheet into the picture and returns the pixels. The
// registry scope comes first and spans the whole function, so the section factory registered below
// is in place for the load and the other lookups up to the end of the draw.
Picture DrawSheet(const char* name) {
  const ScopedRegistry registry;
  RegisterService(SVC_SHEETS_SECTION, &CreateSheetsSection);
  CDrawingDocument document;
  document.SetFileName(DrawingPath(name));
  EXPECT_TRUE(LoadDrawingSections(document, {}));
  // Points into the document, which owns the section and so has to live until the sheet is drawn.
  // Should there be several sheet sets, the last one is taken.
  const CSheetSet* sheets = nullptr;
  for (const auto& section : document.sections())
    if (auto* set = dynamic_cast<CSheetSet*>(section.get())) sheets = set;
  EXPECT_TRUE(sheets && sheets->CurrentSheet());
  // The expectation above records a failure but does not stop the function. Returning an empty
  // picture here avoids following a null pointer, and the caller's width check then ends the test.
  if (!sheets || !sheets->CurrentSheet()) return {};
  CSheet& sheet = *sheets->CurrentSheet();
  const ScopedRealDefaults defaults;
  PixelContext pixels(800, 600);
  // The matrix has to be set before the draw, since the probe coordinates are pixels after the
  // fit, not units of the drawing.
  pixels.context.SetViewMatrix(FitMatrix(ContentBounds(sheet), 800, 600));
  EXPECT_TRUE(sheet.Draw(pixels.context, 0, 0));
  pixels.device->Save(name);
  return pixels.device->picture;
}

// Red takes the high byte: Rgb(255, 140, 0) is 0xFF8C00. Each part must lie between 0 and 255, or
// it spills into its neighbour.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

TEST(SheetPictures, ShapesDrawWhereAndInTheColoursExpected) {
  const struct {
    const char* name;
    std::vector<Probe> probes;
  } drawings[] = {
      {"shapes-primitives.kq8", {{28, 38, Rgb(220, 30, 30)},     {176, 166, Rgb(220, 30, 30)},
                                 {16, 102, Rgb(255, 255, 255)},  {102, 178, Rgb(255, 255, 255)},
                                 {302, 102, Rgb(20, 160, 60)},   {228, 102, Rgb(20, 160, 60)},
                                 {245, 55, Rgb(20, 160, 60)},    {228, 38, Rgb(255, 255, 255)},
                                 {376, 166, Rgb(255, 255, 255)}, {420, 102, Rgb(30, 60, 220)},
                                 {502, 54, Rgb(30, 60, 220)},    {427, 57, Rgb(255, 255, 255)},
                                 {502, 164, Rgb(255, 255, 255)}, {642, 162, Rgb(255, 140, 0)},
                                 {717, 87, Rgb(255, 140, 0)},    {622, 102, Rgb(255, 255, 255)},
                                 {702, 180, Rgb(255, 255, 255)}, {757, 47, Rgb(255, 255, 255)},
                                 {117, 287, Rgb(200, 0, 200)},   {62, 342, Rgb(255, 255, 255)},
                                 {147, 257, Rgb(255, 255, 255)}, {302, 302, Rgb(0, 190, 210)},
                                 {367, 302, Rgb(0, 190, 210)},   {302, 237, Rgb(0, 190, 210)},
                                 {352, 252, Rgb(255, 255, 255)}, {439, 239, Rgb(120, 120, 120)},
                                 {565, 365, Rgb(120, 120, 120)}, {580, 302, Rgb(255, 255, 255)},
                                 {702, 307, Rgb(255, 220, 0)},   {702, 252, Rgb(255, 220, 0)},
                                 {670, 351, Rgb(255, 220, 0)},   {702, 362, Rgb(255, 255, 255)},
                                 {737, 258, Rgb(255, 255, 255)}}},
      {"shapes-inherited-attributes.kq8",
       {{87, 82, Rgb(250, 240, 215)},
        {212, 82, Rgb(255, 140, 0)},
        {337, 82, Rgb(220, 30, 30)},
        {462, 82, Rgb(20, 160, 60)},
        {587, 82, Rgb(30, 60, 220)},
        {712, 82, Rgb(220, 30, 30)},
        {87, 227, Rgb(220, 30, 30)},
        {212, 227, Rgb(30, 60, 220)},
        {337, 227, Rgb(220, 30, 30)},
        {462, 227, Rgb(20, 160, 60)},
        {587, 227, Rgb(30, 60, 220)},
        {712, 227, Rgb(220, 30, 30)},
        {87, 372, Rgb(20, 160, 60)},
        {212, 372, Rgb(255, 255, 255)},
        {337, 372, Rgb(20, 160, 60)},
        {462, 372, Rgb(255, 140, 0)},
        {587, 372, Rgb(200, 0, 200)},
        {712, 372, Rgb(30, 60, 220)}}},
      {"shapes-hidden-things.kq8",
       {{68, 68, Rgb(220, 30, 30)},
        {56, 102, Rgb(255, 255, 255)},
        {252, 212, Rgb(20, 160, 60)},
        {436, 356, Rgb(20, 160, 60)},
        {372, 482, Rgb(30, 60, 220)},
        {736, 536, Rgb(0, 190, 210)},
        {748, 482, Rgb(255, 255, 255)}}},
      {"shapes-fill-rules.kq8", {{102, 152, Rgb(255, 255, 255)}, {102, 102, Rgb(220, 30, 30)},
                                 {302, 152, Rgb(220, 30, 30)},   {302, 102, Rgb(220, 30, 30)},
                                 {302, 217, Rgb(255, 255, 255)}, {502, 152, Rgb(255, 255, 255)},
                                 {442, 152, Rgb(20, 160, 60)},   {702, 152, Rgb(20, 160, 60)},
                                 {642, 152, Rgb(20, 160, 60)},   {102, 452, Rgb(255, 255, 255)},
                                 {42, 452, Rgb(30, 60, 220)},    {302, 452, Rgb(255, 255, 255)},
                                 {237, 452, Rgb(255, 140, 0)},   {347, 497, Rgb(255, 140, 0)},
                                 {502, 452, Rgb(255, 255, 255)}, {447, 397, Rgb(200, 0, 200)},
                                 {557, 507, Rgb(200, 0, 200)},   {557, 397, Rgb(255, 255, 255)},
                                 {702, 452, Rgb(255, 255, 255)}, {732, 452, Rgb(255, 255, 255)},
                                 {752, 452, Rgb(0, 190, 210)},   {774, 524, Rgb(0, 190, 210)}}},
      {"shapes-unknown-records.kq8",
       {{142, 152, Rgb(220, 30, 30)},
        {142, 432, Rgb(30, 60, 220)},
        // The green box at (402, 432) lies inside an object of an unknown class: it shows once
        // placeholders draw the objects their token lists hold.
        {662, 432, Rgb(255, 140, 0)}}}};
  for (const auto& [name, probes] : drawings) {
    const Picture picture = DrawSheet(name);
    // A wrong width ends the whole test, because reading pixels from a missing picture would mean
    // nothing. A wrong probe is reported with its drawing and position, and the remaining ones are
    // still checked.
    ASSERT_EQ(picture.width, 800) << name;
    for (const auto& [x, y, rgb] : probes)
      EXPECT_EQ(picture.At(x, y), rgb) << name << " at " << x << ", " << y;
  }
}

}  // namespace
}  // namespace crv
