/* The device-context layer: device contexts of the display, of memory bitmaps, of printers and of
   metafiles, the drawing objects selected into them, and the calls that draw. Everything draws in
   software; surfaces are 32-bit xRGB pixels in memory and report 24 bits. Text, fonts and their
   structures are declared in crvrendr/fonts.h. Call the layer from one thread at a time.

   Conventions:
   - Coordinates passed to a call are logical units of the context, 16-bit values in an int.
   - A handle that is null, stale or of the wrong kind makes the call fail: false, 0 or null.
   - Rectangles exclude their right and bottom edges. Regions are in device units.
   - What a call makes is the caller's until it hands it back: a context to DeleteDC (a window's
     to ReleaseDC or EndPaint, crvrendr/window.h), a pen, brush, font, region, bitmap or palette
     to DeleteObject, a metafile to DeleteMetaFile, a global block to GlobalFree
     (crvrendr/system.h). Structures and arrays passed in are read during the call only; nothing
     keeps a caller's pointer unless its comment says so. */
#ifndef CRVRENDR_GDI_H
#define CRVRENDR_GDI_H

#include "crvrendr/types.h"

/* Structures. */

typedef struct SIZE {
  int16_t cx;
  int16_t cy;
} SIZE;

typedef struct LOGPEN {
  uint16_t lopnStyle; /* PS_ */
  POINT lopnWidth;    /* only x counts; 0 is one pixel whatever the mapping */
  COLORREF lopnColor;
} LOGPEN;

typedef struct LOGBRUSH {
  uint16_t lbStyle; /* BS_ */
  COLORREF lbColor; /* for BS_DIBPATTERN the colour use, DIB_RGB_COLORS or DIB_PAL_COLORS */
  /* The hatch style for BS_HATCHED, the bitmap handle for BS_PATTERN, the global block holding a
     packed DIB for BS_DIBPATTERN. Wide enough for any handle. */
  uintptr_t lbHatch;
} LOGBRUSH;

/* A device bitmap. Rows are top-down, each padded to an even number of bytes, pixels high bit
   first; 24-bit pixels are stored R, G, B. */
typedef struct BITMAP {
  int16_t bmType;
  int16_t bmWidth;
  int16_t bmHeight;
  int16_t bmWidthBytes;
  uint8_t bmPlanes;
  uint8_t bmBitsPixel;
  void* bmBits;
} BITMAP;

/* A device-independent bitmap. Rows are bottom-up, each padded to 4 bytes; 24-bit pixels are
   stored B, G, R. */
typedef struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression; /* BI_RGB only */
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} BITMAPINFOHEADER;

typedef struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
} RGBQUAD;

/* The header and then the colour table: biClrUsed entries, or 2, 16 or 256 for 1, 4 or 8 bits
   when it is 0, none for 24 bits. With DIB_PAL_COLORS the entries are 16-bit palette indices. */
typedef struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

typedef struct PALETTEENTRY {
  uint8_t peRed;
  uint8_t peGreen;
  uint8_t peBlue;
  uint8_t peFlags; /* PC_ */
} PALETTEENTRY;

typedef struct LOGPALETTE {
  uint16_t palVersion; /* 0x300 */
  uint16_t palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE;

typedef struct DOCINFO {
  int16_t cbSize;
  const char* lpszDocName;
  const char* lpszOutput; /* null to print to the device's own port */
} DOCINFO;

/* Colours. */

#define RGB(r, g, b)                                                     \
  ((COLORREF)(((uint32_t)(uint8_t)(r)) | ((uint32_t)(uint8_t)(g) << 8) | \
              ((uint32_t)(uint8_t)(b) << 16)))
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000u | (uint16_t)(i)))
#define GetRValue(c) ((uint8_t)(c))
#define GetGValue(c) ((uint8_t)((c) >> 8))
#define GetBValue(c) ((uint8_t)((c) >> 16))
/* What a call that answers a colour gives on failure. */
#define CLR_INVALID 0xFFFFFFFFu

/* Constants. */

enum { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

enum { TRANSPARENT = 1, OPAQUE = 2 };
enum { ALTERNATE = 1, WINDING = 2 };
enum { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3 };

/* Text alignment, kept by the context for the text calls. */
enum {
  TA_NOUPDATECP = 0,
  TA_UPDATECP = 1,
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24
};

/* Mixes of a pen or brush P with the destination D. */
enum {
  R2_BLACK = 1,
  R2_NOTMERGEPEN = 2,
  R2_MASKNOTPEN = 3,
  R2_NOTCOPYPEN = 4,
  R2_MASKPENNOT = 5,
  R2_NOT = 6,
  R2_XORPEN = 7,
  R2_NOTMASKPEN = 8,
  R2_MASKPEN = 9,
  R2_NOTXORPEN = 10,
  R2_NOP = 11,
  R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13,
  R2_MERGEPENNOT = 14,
  R2_MERGEPEN = 15,
  R2_WHITE = 16
};

/* Raster operations of the blits. Bits 16-23 are the truth table of pattern, source and
   destination: bit (P << 2 | S << 1 | D) gives the result. The low word is ignored. */
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

enum {
  MM_TEXT = 1,
  MM_LOMETRIC = 2,
  MM_HIMETRIC = 3,
  MM_LOENGLISH = 4,
  MM_HIENGLISH = 5,
  MM_TWIPS = 6,
  MM_ISOTROPIC = 7,
  MM_ANISOTROPIC = 8
};

enum {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
  PS_STYLE_MASK = 0x000F,
  /* The ends and joins of pens wider than a pixel, as pictures from later systems store them in
     the style word; 0 is round for both. */
  PS_ENDCAP_ROUND = 0x0000,
  PS_ENDCAP_SQUARE = 0x0100,
  PS_ENDCAP_FLAT = 0x0200,
  PS_ENDCAP_MASK = 0x0F00,
  PS_JOIN_ROUND = 0x0000,
  PS_JOIN_BEVEL = 0x1000,
  PS_JOIN_MITER = 0x2000,
  PS_JOIN_MASK = 0xF000
};

enum {
  BS_SOLID = 0,
  BS_NULL = 1,
  BS_HOLLOW = 1,
  BS_HATCHED = 2,
  BS_PATTERN = 3,
  BS_DIBPATTERN = 5
};

enum {
  HS_HORIZONTAL = 0,
  HS_VERTICAL = 1,
  HS_FDIAGONAL = 2, /* falls to the right: \ */
  HS_BDIAGONAL = 3, /* rises to the right: / */
  HS_CROSS = 4,
  HS_DIAGCROSS = 5
};

enum {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = 5,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  OEM_FIXED_FONT = 10,
  ANSI_FIXED_FONT = 11,
  ANSI_VAR_FONT = 12,
  SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14,
  DEFAULT_PALETTE = 15,
  SYSTEM_FIXED_FONT = 16
};

/* What an object handle names, for GetObjectType. */
enum {
  OBJ_PEN = 1,
  OBJ_BRUSH = 2,
  OBJ_DC = 3,
  OBJ_METADC = 4,
  OBJ_PAL = 5,
  OBJ_FONT = 6,
  OBJ_BITMAP = 7,
  OBJ_REGION = 8,
  OBJ_MEMDC = 10
};

enum { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum { BI_RGB = 0 };
/* CreateDIBitmap: initialise the bitmap from the bits given. */
enum { CBM_INIT = 4 };
enum { PC_RESERVED = 1, PC_EXPLICIT = 2, PC_NOCOLLAPSE = 4 };

/* GetDeviceCaps indices. */
enum {
  DRIVERVERSION = 0,
  TECHNOLOGY = 2,
  HORZSIZE = 4,
  VERTSIZE = 6,
  HORZRES = 8,
  VERTRES = 10,
  BITSPIXEL = 12,
  PLANES = 14,
  NUMBRUSHES = 16,
  NUMPENS = 18,
  NUMMARKERS = 20,
  NUMFONTS = 22,
  NUMCOLORS = 24,
  PDEVICESIZE = 26,
  CURVECAPS = 28,
  LINECAPS = 30,
  POLYGONALCAPS = 32,
  TEXTCAPS = 34,
  CLIPCAPS = 36,
  RASTERCAPS = 38,
  ASPECTX = 40,
  ASPECTY = 42,
  ASPECTXY = 44,
  LOGPIXELSX = 88,
  LOGPIXELSY = 90,
  SIZEPALETTE = 104,
  NUMRESERVED = 106,
  COLORRES = 108
};

/* TECHNOLOGY answers. */
enum { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_METAFILE = 5 };

enum {
  CC_CIRCLES = 1,
  CC_PIE = 2,
  CC_CHORD = 4,
  CC_ELLIPSES = 8,
  CC_WIDE = 16,
  CC_STYLED = 32,
  CC_WIDESTYLED = 64,
  CC_INTERIORS = 128,
  CC_ROUNDRECT = 256
};
enum {
  LC_POLYLINE = 2,
  LC_MARKER = 4,
  LC_POLYMARKER = 8,
  LC_WIDE = 16,
  LC_STYLED = 32,
  LC_WIDESTYLED = 64,
  LC_INTERIORS = 128
};
enum {
  PC_POLYGON = 1,
  PC_RECTANGLE = 2,
  PC_WINDPOLYGON = 4,
  PC_SCANLINE = 8,
  PC_WIDE = 16,
  PC_STYLED = 32,
  PC_WIDESTYLED = 64,
  PC_INTERIORS = 128
};
enum {
  RC_BITBLT = 1,
  RC_BANDING = 2,
  RC_SCALING = 4,
  RC_BITMAP64 = 8,
  RC_DI_BITMAP = 0x80,
  RC_PALETTE = 0x100,
  RC_DIBTODEV = 0x200,
  RC_STRETCHBLT = 0x800,
  RC_STRETCHDIB = 0x2000
};

/* Escapes. The display supports none. */
enum {
  NEWFRAME = 1,
  ABORTDOC = 2,
  GETCOLORTABLE = 5,
  QUERYESCSUPPORT = 8,
  GETPHYSPAGESIZE = 12,
  GETPRINTINGOFFSET = 13,
  GETTECHNOLOGY = 20,
  SETLINECAP = 21,
  SETLINEJOIN = 22,
  SETMITERLIMIT = 23,
  POSTSCRIPT_DATA = 37,
  POSTSCRIPT_IGNORE = 38,
  GETFACENAME = 513,
  BEGIN_PATH = 4096,
  CLIP_TO_PATH = 4097,
  END_PATH = 4098,
  EXT_DEVICE_CAPS = 4099,
  SET_POLY_MODE = 4104,
  SET_SCREEN_ANGLE = 4105,
  TRANSFER_ROWS = 4115
};

/* Device contexts. */

/* A context of the driver "DISPLAY" (the screen), or of a printer whose driver the layer knows;
   `device` names the printer and `port` its output. `init` is ignored. */
CRV_API HDC CreateDC(const char* driver, const char* device, const char* port, const void* init);
/* The same context for asking questions only: it draws nothing. */
CRV_API HDC CreateIC(const char* driver, const char* device, const char* port, const void* init);
/* A memory context that answers as `dc` does (the screen when null) and draws into the bitmap
   selected into it, a 1 by 1 monochrome one to begin with. */
CRV_API HDC CreateCompatibleDC(HDC dc);
/* A display context over the caller's own pixels: `height` rows of `width` pixels 0x00RRGGBB,
   `stride` bytes apart. The pixels stay the caller's and must outlive the context. */
CRV_API HDC CreateSurfaceDC(uint32_t* pixels, int width, int height, size_t stride);
/* The same over a global memory block of at least width * height * 4 bytes, top row first. The
   block stays locked while the context lives. */
CRV_API HDC CreateGlobalSurfaceDC(HGLOBAL block, int width, int height);
/* Deletes a context made by one of the calls above. The objects selected into it are not deleted.
 */
CRV_API bool DeleteDC(HDC dc);

/* Pushes the context's whole state; answers the new depth, 0 on failure. */
CRV_API int SaveDC(HDC dc);
/* A positive `level` goes back to the state saved at that depth, -1 to the last one saved. */
CRV_API bool RestoreDC(HDC dc, int level);

/* The device's answer for one of the indices above. A metafile context answers DT_METAFILE to
   TECHNOLOGY and 0 to every other index; NUMMARKERS, PDEVICESIZE, an unknown index and a bad
   context answer 0. NUMBRUSHES and NUMPENS answer -1 (no limit), as NUMCOLORS does on a 24-bit
   screen. */
CRV_API int GetDeviceCaps(HDC dc, int index);
/* Answers a positive number on success, 0 when the escape is not supported, below 0 when it
   failed. QUERYESCSUPPORT takes the escape number as a 16-bit input. */
CRV_API int Escape(HDC dc, int escape, int inputSize, const void* input, void* output);

/* Printing: 0 or above on success, below 0 on failure. */
typedef bool (*ABORTPROC)(HDC dc, int code);
CRV_API int SetAbortProc(HDC dc, ABORTPROC proc);
CRV_API int StartDoc(HDC dc, const DOCINFO* info);
CRV_API int StartPage(HDC dc);
CRV_API int EndPage(HDC dc);
CRV_API int EndDoc(HDC dc);
CRV_API int AbortDoc(HDC dc);

/* The screen. Every display context shares its depth and resolution. */

/* Sets the screen's size, its bits per pixel (1, 4, 8 or 24; 8 or less makes a palette device)
   and its pixels per inch. Contexts made before keep the old description. */
CRV_API bool SetScreenFormat(int width, int height, int bitsPerPixel, int pixelsPerInch);

/* State. Each setter answers the previous value, or 0 (CLR_INVALID for colours) on failure. */

CRV_API COLORREF SetBkColor(HDC dc, COLORREF color);
CRV_API COLORREF GetBkColor(HDC dc);
CRV_API int SetBkMode(HDC dc, int mode);
CRV_API int GetBkMode(HDC dc);
CRV_API COLORREF SetTextColor(HDC dc, COLORREF color);
CRV_API COLORREF GetTextColor(HDC dc);
CRV_API uint16_t SetTextAlign(HDC dc, uint16_t align);
CRV_API uint16_t GetTextAlign(HDC dc);
CRV_API int SetTextCharacterExtra(HDC dc, int extra);
CRV_API int GetTextCharacterExtra(HDC dc);
CRV_API int SetROP2(HDC dc, int mode);
CRV_API int GetROP2(HDC dc);
CRV_API int SetPolyFillMode(HDC dc, int mode);
CRV_API int GetPolyFillMode(HDC dc);
CRV_API int SetStretchBltMode(HDC dc, int mode);
CRV_API int GetStretchBltMode(HDC dc);
/* The brush origin, in device pixels; answers the previous one in `previous` when not null. */
CRV_API bool SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
CRV_API bool GetBrushOrgEx(HDC dc, POINT* origin);

/* The current position, in logical units. */
CRV_API bool MoveToEx(HDC dc, int x, int y, POINT* previous);
CRV_API bool GetCurrentPositionEx(HDC dc, POINT* position);

/* Mapping: device = (logical - window origin) * viewport extent / window extent + viewport origin,
   rounded to the nearest. Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC; MM_ISOTROPIC
   shrinks the viewport extent so that a unit is as long across as down. */
CRV_API int SetMapMode(HDC dc, int mode);
CRV_API int GetMapMode(HDC dc);
CRV_API bool SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
CRV_API bool GetWindowOrgEx(HDC dc, POINT* origin);
CRV_API bool SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
CRV_API bool GetWindowExtEx(HDC dc, SIZE* extent);
CRV_API bool SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
CRV_API bool GetViewportOrgEx(HDC dc, POINT* origin);
CRV_API bool SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
CRV_API bool GetViewportExtEx(HDC dc, SIZE* extent);
CRV_API bool OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
CRV_API bool OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
/* extent = extent * xNumerator / xDenominator, and the same down. */
CRV_API bool ScaleWindowExtEx(HDC dc, int xNumerator, int xDenominator, int yNumerator,
                              int yDenominator, SIZE* previous);
CRV_API bool ScaleViewportExtEx(HDC dc, int xNumerator, int xDenominator, int yNumerator,
                                int yDenominator, SIZE* previous);
CRV_API bool LPtoDP(HDC dc, POINT* points, int count);
CRV_API bool DPtoLP(HDC dc, POINT* points, int count);

/* Objects. A selected object stays usable by the context even when its handle is deleted. */

/* A new pen of a PS_ style, with an end and a join, of `width` logical units (0: one pixel).
   Null for a style, end or join outside the PS_ values, or no memory. */
CRV_API HPEN CreatePen(int style, int width, COLORREF color);
/* The same from a record; null for a null record too. */
CRV_API HPEN CreatePenIndirect(const LOGPEN* pen);
/* A new brush of one colour; null when memory has run out. */
CRV_API HBRUSH CreateSolidBrush(COLORREF color);
/* A new brush of an HS_ hatch in `color`, its gaps in the background colour when the background
   mode is OPAQUE; null for another style. */
CRV_API HBRUSH CreateHatchBrush(int style, COLORREF color);
/* The bitmap is copied, so it may be deleted afterwards. A monochrome one draws its 0 bits in the
   text colour and its 1 bits in the background colour. Only its top left 8 by 8 pixels count. */
CRV_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
/* `packedDib` holds a BITMAPINFO and the bits that follow its colour table; it is copied. */
CRV_API HBRUSH CreateDIBPatternBrush(HGLOBAL packedDib, int colorUse);
/* A new brush of any BS_ style from a record, as the calls above make them; null for a null
   record, an unknown style or hatch, or a BS_DIBPATTERN block handle wider than 16 bits. */
CRV_API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
/* Objects that exist once and ignore DeleteObject. */
CRV_API HGDIOBJ GetStockObject(int index);
/* Answers the object of the same kind that it replaces, or null on failure. A region is copied
   into the clip, as by SelectClipRgn, and the answer is a region complexity instead. A bitmap can
   be selected into one memory context only, and only if its format suits the context. */
CRV_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
/* A stock object stays, and the call answers true. */
CRV_API bool DeleteObject(HGDIOBJ object);
/* Copies the object's logical record (LOGPEN, LOGBRUSH, BITMAP, a 16-bit palette entry count or
   the font's LOGFONT) cut to `size` bytes; answers the bytes copied, 0 on failure. */
CRV_API int GetObject(HGDIOBJ object, int size, void* out);
/* OBJ_ value, 0 for a bad handle. */
CRV_API int GetObjectType(HGDIOBJ object);
/* The brush origin of a brush is taken afresh when it is next selected. */
CRV_API bool UnrealizeObject(HGDIOBJ object);

/* Shapes. Pens outline and brushes fill with the context's mix; each pixel is touched once per
   call. Rectangle, RoundRect, Ellipse, Arc, Chord and Pie take a bounding box whose right and
   bottom edges are excluded; with the null pen the box loses one more column and row. */

CRV_API bool LineTo(HDC dc, int x, int y);
/* Lines leave out their last point. */
CRV_API bool Polyline(HDC dc, const POINT* points, int count);
/* The outline is closed. */
CRV_API bool Polygon(HDC dc, const POINT* points, int count);
/* The figures fill as one with the context's fill mode, and each is outlined closed, as Polygon
   outlines its one. */
CRV_API bool PolyPolygon(HDC dc, const POINT* points, const int16_t* counts, int figures);
/* PolyPolygon for drawings whose figures may be open: each is outlined as given, without closing
   it. A metafile records it as a PolyPolygon. */
CRV_API bool PolyPolygonAsGiven(HDC dc, const POINT* points, const int16_t* counts, int figures);
CRV_API bool Rectangle(HDC dc, int left, int top, int right, int bottom);
CRV_API bool RoundRect(HDC dc, int left, int top, int right, int bottom, int cornerWidth,
                       int cornerHeight);
CRV_API bool Ellipse(HDC dc, int left, int top, int right, int bottom);
/* The curve runs anticlockwise from the ray through (xStart, yStart) to that through (xEnd, yEnd).
 */
CRV_API bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                 int yEnd);
CRV_API bool Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart,
                   int xEnd, int yEnd);
CRV_API bool Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                 int yEnd);
/* Answers the colour really set, CLR_INVALID outside the clip or the surface. */
CRV_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
CRV_API COLORREF GetPixel(HDC dc, int x, int y);

/* Regions. The calls that answer a complexity (NULLREGION, SIMPLEREGION, COMPLEXREGION) answer
   ERROR for a bad handle. */

/* A new rectangular region; the corners may come in either order. Null when memory has run out. */
CRV_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
/* The same from a rectangle; null for a null one. */
CRV_API HRGN CreateRectRgnIndirect(const RECT* rect);
/* A new region of the pixels that the polygon covers by ALTERNATE or WINDING. Null for no points,
   a negative count, another fill mode, or more than 1,048,576 points. */
CRV_API HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
/* The same for `figures` polygons one after another in `points`, filled as one; `counts` gives
   the points of each. */
CRV_API HRGN CreatePolyPolygonRgn(const POINT* points, const int16_t* counts, int figures,
                                  int fillMode);
/* Sets `destination` to a combination of the two others (the second is unused by RGN_COPY);
   answers the complexity of the result, ERROR on failure. */
CRV_API int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
/* Makes the region that rectangle. */
CRV_API bool SetRectRgn(HRGN region, int left, int top, int right, int bottom);
/* Moves the region; answers its complexity. */
CRV_API int OffsetRgn(HRGN region, int dx, int dy);
/* The smallest rectangle around the region, all zero when it is empty; answers its complexity,
   ERROR for a null `box`. */
CRV_API int GetRgnBox(HRGN region, RECT* box);
/* Whether the pixel is in the region; false for a bad handle. */
CRV_API bool PtInRegion(HRGN region, int x, int y);
/* Whether the two cover the same pixels; false when either handle is bad. */
CRV_API bool EqualRgn(HRGN first, HRGN second);
/* Paints the region (device units) with the brush. */
CRV_API bool FillRgn(HDC dc, HRGN region, HBRUSH brush);
CRV_API bool PaintRgn(HDC dc, HRGN region);
CRV_API bool InvertRgn(HDC dc, HRGN region);

/* Clipping. The context copies the region; null removes the clip. */
CRV_API int SelectClipRgn(HDC dc, HRGN region);
CRV_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
CRV_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
CRV_API int OffsetClipRgn(HDC dc, int dx, int dy);
/* The smallest logical rectangle around what can be drawn. */
CRV_API int GetClipBox(HDC dc, RECT* box);
CRV_API bool PtVisible(HDC dc, int x, int y);
CRV_API bool RectVisible(HDC dc, const RECT* rect);

/* Bitmaps. A call that takes bits without a size reads as many as the bitmap or the DIB header
   describes: rows of the padded row size, as many as the call names. Callers that take bitmaps
   from files check the sizes before they call. */

/* Any of 1, 4, 8, 16, 24 or 32 bits per pixel in one plane; `bits` (device layout, may be null)
   initialises it. The pixels of a new bitmap are black. */
CRV_API HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel, const void* bits);
CRV_API HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
/* A bitmap with the format of the context: monochrome for a fresh memory context. */
CRV_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
CRV_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, uint32_t init,
                               const void* bits, const BITMAPINFO* info, int colorUse);
/* Answer the bytes copied, 0 on failure. */
CRV_API int32_t GetBitmapBits(HBITMAP bitmap, int32_t size, void* bits);
CRV_API int32_t SetBitmapBits(HBITMAP bitmap, int32_t size, const void* bits);
/* Rows `start` to `start + count - 1`, counted from the bottom; answers the rows set. */
CRV_API int SetDIBits(HDC dc, HBITMAP bitmap, int start, int count, const void* bits,
                      const BITMAPINFO* info, int colorUse);
/* Fills `info`'s header when `bits` is null; answers the rows copied. */
CRV_API int GetDIBits(HDC dc, HBITMAP bitmap, int start, int count, void* bits, BITMAPINFO* info,
                      int colorUse);
/* Copies rows `start` to `start + count - 1` of the DIB, counted from its bottom, to the
   rectangle whose top left is (x, y); (sourceX, sourceY) is the bottom left of the part shown. */
CRV_API int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                              int start, int count, const void* bits, const BITMAPINFO* info,
                              int colorUse);
/* Source y counts from the bottom of the DIB. */
CRV_API int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                          int sourceWidth, int sourceHeight, const void* bits,
                          const BITMAPINFO* info, int colorUse, uint32_t rop);

/* Blits. They cover width by height pixels whatever the mix; a zero size draws nothing, sizes of
   opposite signs mirror. */
CRV_API bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop);
CRV_API bool BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX,
                    int sourceY, uint32_t rop);
/* Takes the nearest source pixel. */
CRV_API bool StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX,
                        int sourceY, int sourceWidth, int sourceHeight, uint32_t rop);

/* Palettes. */

/* A new palette of the record's entries, which are copied. Null unless palVersion is 0x300 and
   there are 1 to 4096 entries, or when memory has run out. */
CRV_API HPALETTE CreatePalette(const LOGPALETTE* palette);
/* The palette used by the context's colour lookups. */
CRV_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
/* Maps the selected palette into the system palette; answers the entries that changed. */
CRV_API int RealizePalette(HDC dc);
/* Replaces entries that carry PC_RESERVED, on the screen too. */
CRV_API bool AnimatePalette(HPALETTE palette, int start, int count, const PALETTEENTRY* entries);
/* Entries `start` to `start + count - 1`, cut at the palette's end, are set from or copied to
   `entries`; each answers the entries done, 0 on failure. The stock palette cannot be set.
   GetPaletteEntries with null `entries` answers the palette's size. */
CRV_API int SetPaletteEntries(HPALETTE palette, int start, int count, const PALETTEENTRY* entries);
CRV_API int GetPaletteEntries(HPALETTE palette, int start, int count, PALETTEENTRY* entries);
/* Gives the palette 1 to 4096 entries; those added are black. Not the stock palette. */
CRV_API bool ResizePalette(HPALETTE palette, int count);
/* The index of the entry nearest to the colour's red, green and blue; -1 for a bad handle. */
CRV_API int GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
/* The screen's entries; 0 on a screen without a palette. */
CRV_API int GetSystemPaletteEntries(HDC dc, int start, int count, PALETTEENTRY* entries);
/* The colour that the context would really show for `color`. */
CRV_API COLORREF GetNearestColor(HDC dc, COLORREF color);

/* Metafiles. A metafile context records the calls made on it; CloseMetaFile turns the record
   into a picture that PlayMetaFile draws on any context. */

typedef struct METARECORD {
  uint32_t rdSize; /* in 16-bit words, the whole record */
  uint16_t rdFunction;
  uint16_t rdParm[1];
} METARECORD;

/* The table of the objects that a metafile's records create, indexed by their slot. */
typedef struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
} HANDLETABLE;

/* Answers false to stop the enumeration. */
typedef bool (*MFENUMPROC)(HDC dc, HANDLETABLE* objects, const METARECORD* record, int objectCount,
                           void* data);

/* Records into memory when `file` is null, else into the named file. */
CRV_API HDC CreateMetaFile(const char* file);
CRV_API HMETAFILE CloseMetaFile(HDC dc);
CRV_API HMETAFILE GetMetaFile(const char* file);
CRV_API bool DeleteMetaFile(HMETAFILE metafile);
/* Hands the metafile's bytes over in a new global block; the metafile handle becomes invalid. */
CRV_API HGLOBAL GetMetaFileBits(HMETAFILE metafile);
/* Takes over a global block holding a metafile's bytes. */
CRV_API HMETAFILE SetMetaFileBits(HGLOBAL bits);
/* Copies the bytes out, or answers their size when `buffer` is null. */
CRV_API uint32_t GetMetaFileBitsEx(HMETAFILE metafile, uint32_t size, void* buffer);
CRV_API HMETAFILE SetMetaFileBitsEx(uint32_t size, const void* bits);
CRV_API bool PlayMetaFile(HDC dc, HMETAFILE metafile);
/* Plays one record with the objects created so far. */
CRV_API void PlayMetaFileRecord(HDC dc, HANDLETABLE* objects, const METARECORD* record,
                                int objectCount);
CRV_API bool EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC proc, void* data);

/* Function numbers of metafile records. */
enum {
  META_SAVEDC = 0x001E,
  META_REALIZEPALETTE = 0x0035,
  META_SETPALENTRIES = 0x0037,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETRELABS = 0x0105,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_SETTEXTCHAREXTRA = 0x0108,
  META_RESTOREDC = 0x0127,
  META_INVERTREGION = 0x012A,
  META_PAINTREGION = 0x012B,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_RESIZEPALETTE = 0x0139,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F,
  META_OFFSETVIEWPORTORG = 0x0211,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_OFFSETCLIPRGN = 0x0220,
  META_FILLREGION = 0x0228,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_SCALEWINDOWEXT = 0x0410,
  META_SCALEVIEWPORTEXT = 0x0412,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ANIMATEPALETTE = 0x0436,
  META_PATBLT = 0x061D,
  META_ROUNDRECT = 0x061C,
  META_ESCAPE = 0x0626,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_BITBLT = 0x0922,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_STRETCHBLT = 0x0B23,
  META_DIBSTRETCHBLT = 0x0B41,
  META_SETDIBTODEV = 0x0D33,
  META_STRETCHDIB = 0x0F43
};

#endif
