/* The types that the platform layer and the library share with their callers. */
#ifndef CRVRENDR_TYPES_H
#define CRVRENDR_TYPES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* Marks an entry point of either shared library. */
#ifdef __cplusplus
#define CRV_API extern "C" __attribute__((visibility("default")))
#else
#define CRV_API extern __attribute__((visibility("default")))
#endif

/* Handles are opaque and checked: a null, stale or foreign one makes the call fail. */
typedef struct CrvDeviceContext* HDC;
typedef struct CrvWindow* HWND;
typedef struct CrvModule* HMODULE;

/* Drawing objects of the device-context layer. Any of them is also an HGDIOBJ. */
typedef struct CrvGdiObject* HGDIOBJ;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HRGN;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HPALETTE;
/* A recorded picture. */
typedef struct CrvMetafile* HMETAFILE;

/* 0x00BBGGRR. A top byte of 1 makes the low word a palette index, 2 a palette-relative colour. */
typedef uint32_t COLORREF;

/* A global memory block, 0 for none. It has 16 bits because import hosts keep it in a record of
   fixed layout. */
typedef uint16_t HGLOBAL;

typedef struct POINT {
  int16_t x;
  int16_t y;
} POINT;

/* Excludes its right and bottom edges. */
typedef struct RECT {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
} RECT;

#endif
