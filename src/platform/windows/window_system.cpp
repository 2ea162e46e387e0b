// Headless windows: rectangles on the screen with an update region, the contexts that draw in
// them, timers that run when the program pumps them, and mouse capture.
#include <algorithm>

#include "crvrendr/system.h"
#include "crvrendr/window.h"
#include "platform/boundary.h"
#include "platform/gdi/device_context.h"

namespace crv::platform {
namespace {

// The parent holds its children and a child refers back only weakly, so the tree has no ownership
// cycle.
class Window final : public HandleObject {
 public:
  static constexpr HandleKind kKind = HandleKind::Window;
  Window() : HandleObject(kKind) {}

  std::weak_ptr<Window> parent;
  std::vector<std::shared_ptr<Window>> children;
  PixelRect rect;  // in the parent's client coordinates, the frame included
  // Border width on each side: the client area starts this far in from the left and top, and is
  // twice this much smaller than the window.
  int frame = 0;
  WNDPROC proc = nullptr;
  void* data = nullptr;
  // Still to be painted. Invalidate and MoveWindow keep it inside the client area.
  PixelRegion update;  // client coordinates
  bool erase = false;
  // Kept so that ReleaseDC can refuse a context of another window, and Destroy can remove those
  // still out.
  std::vector<uintptr_t> contexts;  // handed out by GetDC, GetWindowDC and BeginPaint

  // A window 100 wide with a frame of 3 has a client width of 94; one narrower than its two
  // borders has 0, never a negative size.
  PixelRect Client() const {
    return {0, 0, std::max(0, rect.Width() - 2 * frame), std::max(0, rect.Height() - 2 * frame)};
  }
};

struct Timer {
  uintptr_t window;  // the handle, 0 for none
  uintptr_t id;
  uint32_t elapse;
  TIMERPROC proc;
  // A tick count that may wrap past zero, so it is compared by signed difference, not by size.
  uint32_t due;
};

struct WindowSystem {
  std::shared_ptr<Window> desktop;
  std::vector<Timer> timers;
  uintptr_t nextTimerId = 0;
  uintptr_t capture = 0;
};

WindowSystem& System() { return Immortal<WindowSystem>(); }

std::shared_ptr<Window> Desktop() {
  WindowSystem& system = System();
  // A desktop whose handle is zero is replaced by a new one, so callers do not keep working with
  // an unregistered window.
  if (!system.desktop || !system.desktop->Handle()) {
    system.desktop = std::make_shared<Window>();
    Objects().Add(system.desktop);
  }
  // The desktop is as large as the screen, whatever its format now is.
  system.desktop->rect = {0, 0, Screen().width, Screen().height};
  return system.desktop;
}

// The desktop comes into being when first named.
std::shared_ptr<Window> FindWindow(HWND handle) {
  // The desktop is answered through Desktop() so that its rectangle is brought up to date before
  // anyone measures it.
  if (System().desktop && reinterpret_cast<uintptr_t>(handle) == System().desktop->Handle())
    return Desktop();
  return FindObject<Window>(handle);
}

// Where the window's client area (or, with `whole`, its frame) starts on the screen.
DevicePoint ScreenOrigin(const Window& window, bool whole) {
  // A window at 10 with a frame of 3, in a parent at 100 with a frame of 2 on the desktop, has its
  // frame at 10 + 102 = 112 and its client area at 115.
  DevicePoint origin{window.rect.left + (whole ? 0 : window.frame),
                     window.rect.top + (whole ? 0 : window.frame)};
  for (auto parent = window.parent.lock(); parent; parent = parent->parent.lock()) {
    origin.x += parent->rect.left + parent->frame;
    origin.y += parent->rect.top + parent->frame;
  }
  return origin;
}

// The part of the screen that a window's context reaches, in the context's device pixels: its
// own area within each ancestor's client area.
PixelRegion Reach(const Window& window, bool whole) {
  const DevicePoint origin = ScreenOrigin(window, whole);
  PixelRect own =
      whole ? PixelRect{0, 0, window.rect.Width(), window.rect.Height()} : window.Client();
  PixelRegion reach(own);
  for (auto parent = window.parent.lock(); parent; parent = parent->parent.lock()) {
    // Brought into the window's own coordinates before intersecting: with the parent's client at
    // 102 and the origin at 112, it moves by -10. Siblings and children take nothing away from the
    // reach.
    PixelRegion client(parent->Client());
    const DevicePoint parentOrigin = ScreenOrigin(*parent, false);
    client.Translate(parentOrigin.x - origin.x, parentOrigin.y - origin.y);
    reach.Intersect(client);
  }
  return reach;
}

// Origin and limit are worked out once, here; MoveWindow does not adjust contexts already handed
// out. `within` must be in the coordinates that `whole` selects, as the update region is for a
// client context.
HDC HandOut(const std::shared_ptr<Window>& window, bool whole,
            const std::optional<PixelRegion>& within) {
  auto dc = std::make_shared<DeviceContext>(DcKind::Display, DisplayCaps());
  dc->surface = ScreenSurface();
  dc->origin = ScreenOrigin(*window, whole);
  dc->limit = Reach(*window, whole);
  if (within) dc->limit->Intersect(*within);
  dc->window = reinterpret_cast<HWND>(window->Handle());
  const HDC handle = AddObject<HDC>(dc);
  // A null handle is not recorded, so the list holds only contexts that can be released.
  if (handle) window->contexts.push_back(reinterpret_cast<uintptr_t>(handle));
  return handle;
}

void DropContext(Window& window, uintptr_t dc) {
  std::erase(window.contexts, dc);
  Objects().Remove(dc);
}

// Accepts corners in either order: (10, 5, 2, 9) becomes (2, 5, 10, 9).
PixelRect RectOf(const RECT& rect) {
  return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
          std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

// Narrowing keeps the low 16 bits, so 40000 would come out as -25536. MoveWindow's range test
// keeps a window's rectangle within its parent clear of that.
RECT ToRect(const PixelRect& rect) {
  return {static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top),
          static_cast<int16_t>(rect.right), static_cast<int16_t>(rect.bottom)};
}

// Takes down the subtree, children first. It does not unlink the window from its parent, which is
// DestroyWindow's part: erasing there during the loop over the children would disturb the
// iteration.
void Destroy(const std::shared_ptr<Window>& window) {
  for (const auto& child : window->children) Destroy(child);
  window->children.clear();
  for (const uintptr_t dc : window->contexts) Objects().Remove(dc);
  window->contexts.clear();
  // Timers and capture are matched by handle, so they are cleared before the handle is removed
  // from the table below.
  std::erase_if(System().timers,
                [&](const Timer& timer) { return timer.window == window->Handle(); });
  if (System().capture == window->Handle()) System().capture = 0;
  Objects().Remove(window->Handle());
}

// No area means the whole client area, which differs from an empty area, which adds nothing.
void Invalidate(Window& window, std::optional<PixelRegion> area, bool erase) {
  PixelRegion added = area ? std::move(*area) : PixelRegion(window.Client());
  added.Intersect(window.Client());
  window.update.Unite(added);
  // Once asked for, erasing stays due until the whole window is validated, even if later calls
  // pass false.
  window.erase = window.erase || erase;
}

void Validate(Window& window, std::optional<PixelRegion> area) {
  if (!area) {
    window.update = {};
    window.erase = false;
    return;
  }
  // Validating a part leaves `erase` as it was; only validating everything clears it.
  window.update.Subtract(*area);
}

}  // namespace
}  // namespace crv::platform

using namespace crv::platform;

HWND GetDesktopWindow() {
  return OrFailure([] { return reinterpret_cast<HWND>(Desktop()->Handle()); });
}

HWND CreateWindow(HWND parentHandle, const RECT* rect, int frame, WNDPROC proc, void* data) {
  // The bound on the frame also keeps twice its width far from overflowing in Client().
  if (!rect || frame < 0 || frame > 1000) return nullptr;
  return OrFailure([&]() -> HWND {
    // A null parent handle means the desktop, but a handle that names no window is a failure.
    const auto parent = parentHandle ? FindWindow(parentHandle) : Desktop();
    if (!parent) return nullptr;
    auto window = std::make_shared<Window>();
    window->parent = parent;
    window->rect = RectOf(*rect);
    window->frame = frame;
    window->proc = proc;
    window->data = data;
    // A new window starts wholly in need of painting, so the first UpdateWindow reaches its
    // procedure. The procedure is not called during creation.
    window->update = PixelRegion(window->Client());
    window->erase = true;
    const HWND handle = AddObject<HWND>(window);
    // Linked only once it has a handle; otherwise the window ends with this local pointer. The
    // move empties `window`, so the handle has to be taken first.
    if (handle) parent->children.push_back(std::move(window));
    return handle;
  });
}

bool DestroyWindow(HWND handle) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    // The desktop cannot be destroyed by a caller.
    if (!window || window == System().desktop) return false;
    // The local pointer keeps the window alive after its parent lets go of it, so Destroy can
    // still work on it.
    if (const auto parent = window->parent.lock()) std::erase(parent->children, window);
    Destroy(window);
    return true;
  });
}

bool IsWindow(HWND handle) {
  return OrFailure([&] { return FindWindow(handle) != nullptr; });
}

// The size is that of the whole window, frame included, and the position is in the parent's client
// coordinates.
bool MoveWindow(HWND handle, int x, int y, int width, int height, bool repaint) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    if (!window || window == System().desktop || width < 0 || height < 0) return false;
    // A window's rectangle is a RECT of 16-bit coordinates, on the screen as in its parent.
    const auto fits = [](int64_t value) { return value >= INT16_MIN && value <= INT16_MAX; };
    // The sums are made in 64 bits so that they cannot overflow before being tested: x = 30000
    // with width 5000 gives 35000 and is refused. Past this test the plain int sums below fit too.
    if (!fits(x) || !fits(y) || !fits(int64_t{x} + width) || !fits(int64_t{y} + height))
      return false;
    window->rect = {x, y, x + width, y + height};
    // A shrunk window drops pending areas that now lie outside it. A grown one gets its new part
    // invalidated only through `repaint`.
    window->update.Intersect(window->Client());
    if (repaint) Invalidate(*window, std::nullopt, true);
    return true;
  });
}

bool GetClientRect(HWND handle, RECT* rect) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    if (!window || !rect) return false;
    *rect = ToRect(window->Client());
    return true;
  });
}

bool GetWindowRect(HWND handle, RECT* rect) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    if (!window || !rect) return false;
    // The outer corner in screen coordinates, unlike GetClientRect, whose rectangle starts at 0,
    // 0.
    const DevicePoint origin = ScreenOrigin(*window, true);
    *rect = ToRect(
        {origin.x, origin.y, origin.x + window->rect.Width(), origin.y + window->rect.Height()});
    return true;
  });
}

namespace {

// Moves a point by the window's client origin on the screen, `sign` times.
bool ShiftByClientOrigin(HWND handle, POINT* point, int sign) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    if (!window || !point) return false;
    // With the client origin at 115, a client x of 5 becomes 120 on the screen for sign 1, and 120
    // goes back to 5 for sign -1.
    const DevicePoint origin = ScreenOrigin(*window, false);
    point->x = static_cast<int16_t>(point->x + sign * origin.x);
    point->y = static_cast<int16_t>(point->y + sign * origin.y);
    return true;
  });
}

}  // namespace

bool ClientToScreen(HWND handle, POINT* point) { return ShiftByClientOrigin(handle, point, 1); }

bool ScreenToClient(HWND handle, POINT* point) { return ShiftByClientOrigin(handle, point, -1); }

HDC GetDC(HWND handle) {
  return OrFailure([&]() -> HDC {
    // A null handle stands for the desktop, and so the screen; ReleaseDC reads it the same way, so
    // the two calls pair up.
    const auto window = handle ? FindWindow(handle) : Desktop();
    return window ? HandOut(window, false, std::nullopt) : nullptr;
  });
}

HDC GetWindowDC(HWND handle) {
  return OrFailure([&]() -> HDC {
    const auto window = handle ? FindWindow(handle) : Desktop();
    // Reaches the frame as well as the client area, with its origin at the outer corner.
    return window ? HandOut(window, true, std::nullopt) : nullptr;
  });
}

bool ReleaseDC(HWND handle, HDC dc) {
  return OrFailure([&] {
    const auto window = handle ? FindWindow(handle) : Desktop();
    const uintptr_t context = reinterpret_cast<uintptr_t>(dc);
    // The context must have been handed out for this very window. Releasing it twice fails the
    // second time, since the first took it off the list.
    if (!window || std::find(window->contexts.begin(), window->contexts.end(), context) ==
                       window->contexts.end())
      return false;
    DropContext(*window, context);
    return true;
  });
}

bool InvalidateRect(HWND handle, const RECT* rect, bool erase) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    if (!window) return false;
    Invalidate(*window, rect ? std::optional(PixelRegion(RectOf(*rect))) : std::nullopt, erase);
    return true;
  });
}

bool InvalidateRgn(HWND handle, HRGN regionHandle, bool erase) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    const auto region = regionHandle ? FindObject<Region>(regionHandle) : nullptr;
    // A null region means the whole client area, so a handle that finds no region must fail here
    // instead of being taken for one.
    if (!window || (regionHandle && !region)) return false;
    Invalidate(*window, region ? std::optional(region->pixels) : std::nullopt, erase);
    return true;
  });
}

bool ValidateRect(HWND handle, const RECT* rect) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    if (!window) return false;
    Validate(*window, rect ? std::optional(PixelRegion(RectOf(*rect))) : std::nullopt);
    return true;
  });
}

bool ValidateRgn(HWND handle, HRGN regionHandle) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    const auto region = regionHandle ? FindObject<Region>(regionHandle) : nullptr;
    if (!window || (regionHandle && !region)) return false;
    Validate(*window, region ? std::optional(region->pixels) : std::nullopt);
    return true;
  });
}

bool GetUpdateRect(HWND handle, RECT* rect, bool) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    if (!window) return false;
    // Asking changes nothing: the update region stays until it is validated or BeginPaint takes
    // it.
    if (rect) *rect = ToRect(window->update.Bounds());
    return !window->update.IsEmpty();
  });
}

int GetUpdateRgn(HWND handle, HRGN regionHandle, bool) {
  return OrFailure([&]() -> int {
    const auto window = FindWindow(handle);
    const auto region = FindObject<Region>(regionHandle);
    if (!window || !region) return ERROR;
    // The caller's region is overwritten, so unlike in InvalidateRgn a region is required.
    region->pixels = window->update;
    return region->pixels.Complexity();
  });
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  return OrFailure([&]() -> HDC {
    const auto window = FindWindow(handle);
    if (!window || !paint) return nullptr;
    // The context is limited to the update region, so it has to be made before that region is
    // emptied. If none can be had, the region stays and a later paint can try again.
    const HDC dc = HandOut(window, false, window->update);
    if (!dc) return nullptr;
    *paint = {dc, window->erase, ToRect(window->update.Bounds())};
    // Comes after `paint` is filled, because it clears both the erase flag and the region whose
    // bounds are reported there. What is invalidated during painting therefore counts towards the
    // next paint.
    Validate(*window, std::nullopt);
    return dc;
  });
}

bool EndPaint(HWND handle, const PAINTSTRUCT* paint) {
  // Only the context is left to give back: BeginPaint has already validated the window.
  return paint && ReleaseDC(handle, paint->hdc);
}

bool UpdateWindow(HWND handle) {
  return OrFailure([&] {
    const auto window = FindWindow(handle);
    if (!window) return false;
    // The procedure runs before this returns, and `window` keeps the object alive even if it
    // destroys its own window. A procedure that neither calls BeginPaint nor validates is called
    // again by the next UpdateWindow.
    if (!window->update.IsEmpty() && window->proc)
      window->proc(handle, WM_PAINT, 0, 0, window->data);
    return true;
  });
}

bool ScrollDC(HDC handle, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* updateRect) {
  return WithDc(handle, false, [&](DeviceContext& dc) {
    if (!dc.surface) return false;
    // Looked up before any pixel moves, so a bad region handle fails with the surface untouched.
    const auto updateRegion = update ? FindObject<Region>(update) : nullptr;
    if (update && !updateRegion) return false;
    // The mapping may flip an axis, so the mapped corners are put in order again.
    const auto toDevice = [&](const RECT& rect) {
      const DevicePoint a = dc.ToDevice({rect.left, rect.top});
      const DevicePoint b = dc.ToDevice({rect.right, rect.bottom});
      return PixelRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                       std::max(a.y, b.y)};
    };
    // A distance is the difference of two mapped points, so that the mapping's offset drops out:
    // if 0 maps to 7 and dx to 17, the shift is 10.
    const DevicePoint zero = dc.ToDevice({0, 0});
    const DevicePoint moved = dc.ToDevice({dx, dy});
    const int32_t shiftX = moved.x - zero.x;
    const int32_t shiftY = moved.y - zero.y;
    PixelRegion area = dc.Visible();
    if (scroll) area.Intersect(toDevice(*scroll));
    PixelRegion within = dc.Visible();
    if (clip) within.Intersect(toDevice(*clip));
    // The pixels that arrive, and where they come from.
    PixelRegion arrived = area;
    // Cut to the clip only after shifting. Each pixel that arrives thus has its source inside
    // `area`, so nothing is read from beyond the visible part.
    arrived.Translate(shiftX, shiftY);
    arrived.Intersect(within);
    Bitmap& surface = *dc.surface;
    const PixelRect bounds = arrived.Bounds();
    // Source and target may overlap, so the source is copied out whole before anything is written;
    // otherwise some pixels would be read after being replaced.
    std::vector<uint32_t> before;
    before.reserve(static_cast<size_t>(bounds.Width()) * static_cast<size_t>(bounds.Height()));
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
      // Reads from where the pixels were: with a shift of 5, target columns 5 to 20 are fetched
      // from 0 to 15.
      const uint32_t* row = surface.Row(y - shiftY + dc.origin.y) + dc.origin.x;
      before.insert(before.end(), row + bounds.left - shiftX, row + bounds.right - shiftX);
    }
    // `before` holds the full bounding box row by row, while only the spans of the region are
    // written, so pixels in its gaps keep their values.
    arrived.ForEachSpan([&](int32_t y, int32_t left, int32_t right) {
      const uint32_t* from =
          before.data() +
          static_cast<size_t>(y - bounds.top) * static_cast<size_t>(bounds.Width()) +
          (left - bounds.left);
      std::copy(from, from + (right - left), surface.Row(y + dc.origin.y) + dc.origin.x + left);
    });
    // What the move uncovered, within the clip.
    PixelRegion uncovered = area;
    // With columns 0 to 100 visible and a shift of 10, pixels arrive in 10 to 100 and 0 to 10 is
    // left uncovered.
    uncovered.Intersect(within);
    uncovered.Subtract(arrived);
    // The region is given in device pixels, the rectangle below in logical coordinates.
    if (updateRegion) updateRegion->pixels = uncovered;
    if (updateRect) {
      const PixelRect box = uncovered.Bounds();
      const DevicePoint a = dc.ToLogical({box.left, box.top});
      const DevicePoint b = dc.ToLogical({box.right, box.bottom});
      *updateRect =
          ToRect({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    return true;
  });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  // Checked to be a brush first, as SelectObject takes handles of other kinds too.
  if (!rect || !FindObject<Brush>(brush)) return 0;
  const HGDIOBJ previous = SelectObject(dc, brush);
  if (!previous) return 0;
  const bool done = PatBlt(dc, rect->left, rect->top, rect->right - rect->left,
                           rect->bottom - rect->top, PATCOPY);
  // Put back even when the fill failed, so the context does not keep the caller's brush.
  SelectObject(dc, previous);
  return done ? 1 : 0;
}

void InvertRect(HDC dc, const RECT* rect) {
  if (rect)
    PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
           DSTINVERT);
}

uintptr_t SetTimer(HWND handle, uintptr_t id, uint32_t elapse, TIMERPROC proc) {
  return OrFailure([&]() -> uintptr_t {
    WindowSystem& system = System();
    const uintptr_t window = reinterpret_cast<uintptr_t>(handle);
    // A window that does not exist gets no timer, and 0 reports the failure.
    if (handle && !FindWindow(handle)) return 0;
    if (!handle) {
      // A timer without a window gets an id of its own.
      do ++system.nextTimerId;
      while (system.nextTimerId == 0);
      // The caller's id is ignored here; the returned one is what KillTimer needs. Zero is skipped
      // when the counter wraps because it means failure.
      id = system.nextTimerId;
    }
    // Setting a timer again under the same window and id replaces it and restarts its wait.
    std::erase_if(system.timers,
                  [&](const Timer& timer) { return timer.window == window && timer.id == id; });
    system.timers.push_back({window, id, elapse, proc, GetTickCount() + elapse});
    return id;
  });
}

bool KillTimer(HWND handle, uintptr_t id) {
  return OrFailure([&] {
    const uintptr_t window = reinterpret_cast<uintptr_t>(handle);
    return std::erase_if(System().timers, [&](const Timer& timer) {
             // Timers without a window are stored under 0, so a null handle with the returned id
             // finds them.
             return timer.window == window && timer.id == id;
           }) > 0;
  });
}

int PumpTimers(uint32_t now) {
  return OrFailure([&] {
    // Which timers are due is decided first: what a timer sets or kills runs from the next pump.
    std::vector<Timer> due;
    for (const Timer& timer : System().timers)
      if (static_cast<int32_t>(now - timer.due) >= 0) due.push_back(timer);
    // Longest overdue first; timers due at the same tick keep the order in which they were set.
    std::stable_sort(due.begin(), due.end(), [&](const Timer& a, const Timer& b) {
      return static_cast<int32_t>(a.due - now) < static_cast<int32_t>(b.due - now);
    });
    int ran = 0;
    for (const Timer& timer : due) {
      auto& timers = System().timers;
      // `due` holds copies, and an earlier callback may have killed or reset this timer, so it is
      // looked up again. Comparing the due time as well leaves out one that was set anew for
      // another time.
      const auto alive = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
        return t.window == timer.window && t.id == timer.id && t.due == timer.due;
      });
      if (alive == timers.end()) continue;
      // Done before the callback, which may change the list and leave `alive` dangling. Counting
      // from `now` drops missed periods: a 10 ms timer pumped after 35 ms runs once, not three
      // times.
      alive->due = now + alive->elapse;
      const HWND window = reinterpret_cast<HWND>(timer.window);
      // The timer's own procedure comes before the window's; `target` keeps the window alive while
      // its procedure runs.
      if (timer.proc) {
        timer.proc(window, WM_TIMER, timer.id, now);
      } else if (const auto target = FindWindow(window); target && target->proc) {
        target->proc(window, WM_TIMER, timer.id, 0, target->data);
      }
      // Counts a timer even when neither it nor its window has a procedure.
      ++ran;
    }
    return ran;
  });
}

HWND SetCapture(HWND handle) {
  return OrFailure([&]() -> HWND {
    if (!FindWindow(handle)) return nullptr;
    // Read before the change, as it is the result. Null may mean either that nothing had the
    // capture or that the call failed.
    const HWND previous = GetCapture();
    System().capture = reinterpret_cast<uintptr_t>(handle);
    return previous;
  });
}

bool ReleaseCapture() {
  System().capture = 0;
  return true;
}

HWND GetCapture() {
  return OrFailure([]() -> HWND {
    const HWND capture = reinterpret_cast<HWND>(System().capture);
    // A handle is returned only while it still names a window.
    return FindWindow(capture) ? capture : nullptr;
  });
}
