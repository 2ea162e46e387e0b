// The import filter's entry points: thin layers over the drawing entry points for page-layout
// hosts. ISTHISMYFILE and OUTPUTGR each load the file they are given and free it before they
// return; while one works, a call of either is refused as busy.

#include <atomic>
#include <cstring>
#include <optional>
#include <string>

#include "base/file_replacement.h"
#include "crvrendr/crvrendr.h"
#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "crvrendr/window.h"
#include "library/export_guard.h"

namespace crv {

namespace {

constexpr int16_t kFilterVersion = 0x0100;
// Bits 1 and 2 of the picture info's flag byte, which a recorded metafile clears.
constexpr uint8_t kPictureFlagsCleared = 0x06;
constexpr const char* kFilterCaption = "KQ8/KQV Import Filter";
constexpr const char* kFilterText =
    "Imports KQ8 drawings and older KQV drawings as pictures, drawn at their own proportions.";

// Set while ISTHISMYFILE or OUTPUTGR works; shared by every host and thread.
std::atomic<bool> FilterBusy{false};

// Holds FilterBusy for one call; `acquired` is false when another call holds it.
class BusyScope {
 public:
  BusyScope() : acquired(!FilterBusy.exchange(true)) {}
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  ~BusyScope() {
    if (acquired) FilterBusy = false;
  }
  const bool acquired;
};

// Shows the system's wait cursor while it lives, and then the cursor shown before.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  ~WaitCursor() { SetCursor(previous_); }

 private:
  HCURSOR previous_;
};

// The drawing one call loaded, freed when the call ends.
class FilterDrawing {
 public:
  explicit FilterDrawing(const ImportFileSpec& spec) : handle(LOADDRAWING(spec.path)) {}
  FilterDrawing(const FilterDrawing&) = delete;
  FilterDrawing& operator=(const FilterDrawing&) = delete;
  ~FilterDrawing() {
    if (handle) FREEDRAWING(handle);
  }
  void* const handle;
};

// Draws into the host's window: the destination runs from the window origin to the window
// extent, which hosts give as the right and bottom edges themselves.
int16_t DrawIntoFilterDC(void* drawing, HDC dc) {
  if (!drawing) return 0;
  SIZE extent{};
  POINT origin{};
  RECT clip{};
  if (!GetWindowExtEx(dc, &extent) || !GetWindowOrgEx(dc, &origin)) return 0;
  GetClipBox(dc, &clip);
  if (extent.cx == 0 || extent.cy == 0) return 0;
  POINT clipCorners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
  POINT corners[2] = {{origin.x, origin.y}, {extent.cx, extent.cy}};
  LPtoDP(dc, clipCorners, 2);
  LPtoDP(dc, corners, 2);
  const RECT deviceClip{clipCorners[0].x, clipCorners[0].y, clipCorners[1].x, clipCorners[1].y};
  const RECT destination{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  return DRAWPAGE(drawing, dc, &destination, &deviceClip, 1, 1);
}

// Records the drawing into `dc`, the context of a metafile on disk (`onDisk`) or in memory, whose
// bits are then handed to the host in `info`; the context is closed. A metafile that could not be
// measured or drawn, or that memory ran short for, is not handed over, and its file on disk is
// left to the caller. `info` is written only on success.
bool RecordMetafile(void* drawing, HDC dc, bool onDisk, ImportPictureInfo& info) {
  if (!dc) return false;
  RECT bounds{};
  int16_t units = 0;
  const bool measured = GETBOUNDINGRECT(drawing, dc, &bounds, &units) != 0;
  const bool drawn = measured && DRAWPAGE(drawing, dc, &bounds, nullptr, 1, 1) != 0;
  HMETAFILE metafile = CloseMetaFile(dc);
  // The bits replace the metafile handle only when they could be made.
  const HGLOBAL bits = metafile && drawn && !onDisk ? GetMetaFileBits(metafile) : 0;
  if (!metafile || !drawn || (!onDisk && !bits) || platform::MemoryRanOut()) {
    if (bits)
      GlobalFree(bits);
    else if (metafile)
      DeleteMetaFile(metafile);
    return false;
  }
  info.bounds = bounds;
  info.unitsPerInch = units;
  info.flags &= uint8_t(~kPictureFlagsCleared);
  if (onDisk) {
    // The file stays for the host.
    DeleteMetaFile(metafile);
  } else {
    info.metafileBits = bits;
  }
  return true;
}

// A disk metafile is recorded in the place of the file asked for (see FileReplacement), so that a
// recording that fails deletes only what it made and an earlier picture of that name stays as it
// was. A link at the name stays a link, to the whole picture; a pipe, a device, a folder or a file
// the caller may not write is refused before anything is drawn.
bool RecordFilterMetafile(void* drawing, const char* fileName, ImportPictureInfo& info) {
  if (!fileName) return RecordMetafile(drawing, CreateMetaFile(nullptr), false, info);
  auto recording = FileReplacement::Start(fileName);
  if (!recording) return false;
  ImportPictureInfo recorded = info;
  if (!RecordMetafile(drawing, CreateMetaFileOn(recording->file()), true, recorded) ||
      !recording->Finish())
    return false;
  info = recorded;
  return true;
}

}  // namespace

}  // namespace crv

CRV_API int16_t GETFILTERVERSION(uint32_t, int16_t* first, int16_t* second, int16_t* third) {
  if (first) *first = 0;
  if (second) *second = 2;
  if (third) *third = 2;
  return crv::kFilterVersion;
}

CRV_API int16_t ISTHISMYFILE(const ImportFileSpec* spec) {
  return crv::Guarded<int16_t>(FILTER_NOT_MY_FILE, [&]() -> int16_t {
    const crv::BusyScope busy;
    if (!busy.acquired) return FILTER_BUSY;
    if (!spec) return FILTER_NOT_MY_FILE;
    const crv::FilterDrawing drawing(*spec);
    return drawing.handle ? FILTER_OK : FILTER_NOT_MY_FILE;
  });
}

CRV_API int16_t GETFILTERPREF(int16_t, HWND owner, uint32_t, uint32_t, uint32_t, uint32_t) {
  MessageBox(owner, crv::kFilterText, crv::kFilterCaption);
  return 0;
}

CRV_API int16_t OUTPUTGR(HDC dcOrNull, int16_t, const ImportFileSpec* spec,
                         const char* metafileNameOrNull, ImportPictureInfo* info, int16_t, uint32_t,
                         int16_t) {
  const crv::WaitCursor wait;
  return crv::Guarded<int16_t>(FILTER_OUTPUT_FAILED, [&]() -> int16_t {
    const crv::BusyScope busy;
    if (!busy.acquired) return FILTER_BUSY;
    if (!spec || (!dcOrNull && !info)) return FILTER_OUTPUT_FAILED;
    const crv::FilterDrawing drawing(*spec);
    if (!drawing.handle) return FILTER_OUTPUT_FAILED;
    const bool done = dcOrNull
                          ? crv::DrawIntoFilterDC(drawing.handle, dcOrNull) != 0
                          : crv::RecordFilterMetafile(drawing.handle, metafileNameOrNull, *info);
    return done ? FILTER_OK : FILTER_OUTPUT_FAILED;
  });
}
