#include "import/metafile/metafile_to_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crvrendr/window.h"
#include "import/convert/convert_record.h"
#include "import/kqv/legacy_reader.h"
#include "import/metafile/metafile_import.h"

namespace crv {
namespace {

// File units per device unit: 480 / 2540.
constexpr double kDeviceToFileUnits = 0.1889763779527559;

}  // namespace

RefPtr<CGroupObject> MetafileToObjects(HMETAFILE metafile, int16_t xExtent, int16_t yExtent,
                                       double sx, double sy) {
  if (!metafile) return nullptr;
  CLegacyReader reader;
  reader.ClearTilingHook();
  reader.keepOffPages = true;
  if (!reader.OpenInputBuffer()) return nullptr;
  (void)reader.input()->SetRecordMode(ORM_AS_READ_V2);
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  if (!dc) return nullptr;
  const int width = std::abs(int{xExtent});
  const int height = std::abs(int{yExtent});
  (void)SetMapMode(dc, MM_ANISOTROPIC);
  (void)SetWindowOrgEx(dc, 0, 0, nullptr);
  (void)SetViewportOrgEx(dc, 0, 0, nullptr);
  // The stretch of one side against the other is played on the reference context, which
  // shrinks that side so that its 16-bit coordinates stay in reach: a font's height then maps
  // through the vertical scale, and its width, when it has none, is the face's own at that height,
  // as where the picture plays. The rest is a scale of the group alike both ways, by which the
  // pens widen.
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) sx = sy = 1.0;
  const double ratio = sy / sx;
  const int viewportWidth = ratio > 1 ? std::max(1, int(std::lround(width / ratio))) : width;
  const int viewportHeight = ratio < 1 ? std::max(1, int(std::lround(height * ratio))) : height;
  const double uniform = ratio > 1 ? sy : sx;
  (void)SetWindowExtEx(dc, width, height, nullptr);
  (void)SetViewportExtEx(dc, viewportWidth, viewportHeight, nullptr);
  HDC information = CreateIC("display", nullptr, nullptr, nullptr);
  LegacyRecordChain records;
  RefPtr<CGroupObject> group;
  if (PlayMetafileToRecords(metafile, dc, information, records, nullptr, reader, uniform) &&
      !records.empty()) {
    group = MakeRef<CGroupObject>();
    for (auto& record : records)
      (void)ConvertLegacyRecord(&group->children(), *record, false, reader);
    group->ScaleAbout({0.0, 0.0}, kDeviceToFileUnits * uniform, kDeviceToFileUnits * uniform);
  }
  // Every record goes, not only the first.
  FreeRecordChain(records);
  if (information) DeleteDC(information);
  (void)ReleaseDC(desktop, dc);
  reader.CloseInputBuffer();
  return group;
}

}  // namespace crv
