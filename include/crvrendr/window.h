/* Headless windows: rectangles on the screen with an update region, paint, timers that run when
   the program pumps them, and mouse capture. A window's contexts draw on the screen's pixels,
   clipped to the window. Call from one thread at a time. */
#ifndef CRVRENDR_WINDOW_H
#define CRVRENDR_WINDOW_H

#include "crvrendr/gdi.h"

enum { WM_PAINT = 0x000F, WM_TIMER = 0x0113 };

/* Receives the messages of a window: WM_PAINT when the program asks for it with UpdateWindow,
   WM_TIMER (wParam the timer's id) for a timer without a procedure. */
typedef intptr_t (*WNDPROC)(HWND window, unsigned message, uintptr_t wParam, intptr_t lParam,
                            void* data);
typedef void (*TIMERPROC)(HWND window, unsigned message, uintptr_t id, uint32_t time);

typedef struct PAINTSTRUCT {
  HDC hdc;
  bool fErase;
  RECT rcPaint;
} PAINTSTRUCT;

/* The screen itself; it has no frame and cannot be destroyed. */
CRV_API HWND GetDesktopWindow(void);
/* A window at `rect` in its parent's client coordinates (the screen's when `parent` is null),
   invalid all over. `frame` pixels of border lie between its window and client rectangles. */
CRV_API HWND CreateWindow(HWND parent, const RECT* rect, int frame, WNDPROC proc, void* data);
/* Destroys the window and its children, with their timers. */
CRV_API bool DestroyWindow(HWND window);
CRV_API bool IsWindow(HWND window);
CRV_API bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
/* In client coordinates: the top left is (0, 0). */
CRV_API bool GetClientRect(HWND window, RECT* rect);
/* In screen coordinates, the frame included. */
CRV_API bool GetWindowRect(HWND window, RECT* rect);
CRV_API bool ClientToScreen(HWND window, POINT* point);
CRV_API bool ScreenToClient(HWND window, POINT* point);

/* A display context on the client area (GetDC) or the whole window (GetWindowDC); give it back
   with ReleaseDC. */
CRV_API HDC GetDC(HWND window);
CRV_API HDC GetWindowDC(HWND window);
CRV_API bool ReleaseDC(HWND window, HDC dc);

/* The update region, in client coordinates. A null rectangle or region means the whole client
   area. */
CRV_API bool InvalidateRect(HWND window, const RECT* rect, bool erase);
CRV_API bool InvalidateRgn(HWND window, HRGN region, bool erase);
CRV_API bool ValidateRect(HWND window, const RECT* rect);
CRV_API bool ValidateRgn(HWND window, HRGN region);
/* Whether the update region is not empty; its bounding box goes to `rect` when not null. */
CRV_API bool GetUpdateRect(HWND window, RECT* rect, bool erase);
/* Copies the update region into `region`; answers its complexity. */
CRV_API int GetUpdateRgn(HWND window, HRGN region, bool erase);
/* A context clipped to the update region, which becomes empty. */
CRV_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
CRV_API bool EndPaint(HWND window, const PAINTSTRUCT* paint);
/* Sends WM_PAINT at once when the update region is not empty. */
CRV_API bool UpdateWindow(HWND window);

/* Moves the pixels of `scroll` (the whole context when null) by (dx, dy) within `clip` (no limit
   when null). What the move uncovers goes to `update` (device units) and its bounding box to
   `updateRect` (logical units), each when not null. The rectangles are logical. */
CRV_API bool ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                      RECT* updateRect);

/* Paint a rectangle with a brush, or invert its pixels, whatever the context's mix. */
CRV_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
CRV_API void InvertRect(HDC dc, const RECT* rect);

/* Timers. A timer is due every `elapse` milliseconds after it was set, and runs only in
   PumpTimers. Setting an id that the window has replaces that timer. Answers the id (never 0
   without a window), 0 on failure. */
CRV_API uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t elapse, TIMERPROC proc);
CRV_API bool KillTimer(HWND window, uintptr_t id);
/* Runs each timer due at `now` (a GetTickCount value) once, in the order they fall due; answers
   how many ran. */
CRV_API int PumpTimers(uint32_t now);

/* The mouse cursor. The screen has no pointer to show it on: the cursor is the shape that the
   program last set, which it can read back. */
typedef struct CrvCursor* HCURSOR;
enum { IDC_ARROW = 32512, IDC_WAIT = 32514 };
/* One of the system's cursors (`module` null), or null for an id it does not have. */
CRV_API HCURSOR LoadCursor(HMODULE module, int id);
/* Answers the cursor set before; the arrow until one is set. */
CRV_API HCURSOR SetCursor(HCURSOR cursor);
CRV_API HCURSOR GetCursor(void);

/* The window that receives the mouse. SetCapture answers the one before. */
CRV_API HWND SetCapture(HWND window);
CRV_API bool ReleaseCapture(void);
CRV_API HWND GetCapture(void);

#endif
