/* The drawing interface of libcrvrendr: load a KQ8 or KQV drawing, draw its current sheet fitted
   into a rectangle of a device context, measure its content, free it. Device contexts come from
   the platform library (crvrendr/gdi.h). Every entry point answers failure with 0 and never
   shows a message. The numbers in the comments are the entry points' ordinals. */
#ifndef CRVRENDR_CRVRENDR_H
#define CRVRENDR_CRVRENDR_H

#include "crvrendr/types.h"

/* The version that GETCRVRENDERVERSION reports; callers refuse any other. */
#define CRVRENDR_VERSION 0x00010000u

/* A loaded drawing, or null; the caller's until it passes it to FREEDRAWING. */
CRV_API void* LOADDRAWING(const char* path); /* 2 */
CRV_API int16_t SAVEDRAWING(void* drawing);  /* 3: does nothing, answers 0 */
/* Frees the drawing; answers 1 when it held sections, else 0. */
CRV_API int16_t FREEDRAWING(void* drawing); /* 4 */
/* Draws the current sheet fitted into `destination`, clipped to `clipOrNull` when given; the two
   words are not read. The device context's state is as it was afterwards. Nonzero when drawn. */
CRV_API int16_t DRAWPAGE(void* drawing, HDC dc, const RECT* destination, const RECT* clipOrNull,
                         int16_t unused1, int16_t unused2); /* 5 */
/* A new block of the objects of `block`, each 3D scene among them turned into path shapes of its
   faces, back to front; 0 on failure. Both blocks are the caller's. */
CRV_API HGLOBAL READANDCONVERT3DSCENE(HGLOBAL block);             /* 6 */
CRV_API int16_t GETNUMBEROFPAGES(void* drawing);                  /* 9: 0 */
CRV_API uint32_t GETCRVRENDERVERSION(void);                       /* 13 */
CRV_API int16_t GETNUMBEROFLAYERS(void* drawing, int16_t unused); /* 16: 0 */
/* The size of the drawn content on `dc` as (0, 0, width, height), each at most 32767, and the
   device's pixels per inch. 1 on success. */
CRV_API int16_t GETBOUNDINGRECT(void* drawing, HDC dc, RECT* out, int16_t* unitsPerInch); /* 24 */
/* These do nothing. */
CRV_API void SETCURRENTPAGE(void* drawing);                                 /* 25 */
CRV_API void GETMARGINS(void* drawing, void* unused);                       /* 26 */
CRV_API void GETPAGESIZE(void* drawing, void* unused);                      /* 28 */
CRV_API int16_t DRAWPREVIEW(void* drawing, int16_t unused);                 /* 29: 0 */
CRV_API void GETSYMBOLSSIZE(void* drawing, void* unused1, int16_t unused2); /* 32 */

/* The graphic import filter: the same drawings for page-layout hosts. */

/* The host's description of a file: the filter reads only the zero-terminated path that begins at
   byte 16, however long it is. */
typedef struct ImportFileSpec {
  uint8_t hostData[16];
  char path[260];
} ImportFileSpec;

/* What OUTPUTGR fills when it records a metafile; 13 bytes, as hosts lay it out. */
typedef struct __attribute__((packed)) ImportPictureInfo {
  HGLOBAL metafileBits; /* a memory metafile's bits; not written for a disk metafile */
  RECT bounds;          /* (0, 0, width, height) */
  int16_t unitsPerInch;
  uint8_t flags; /* bits 1 and 2 are cleared, the others kept */
} ImportPictureInfo;

/* The answers of the filter's entry points. */
enum FilterResult {
  FILTER_OK = 0,
  FILTER_NOT_MY_FILE = 5301,
  FILTER_OUTPUT_FAILED = 5311,
  FILTER_BUSY = 5359 /* one of ISTHISMYFILE and OUTPUTGR was already working */
};

/* Answers 0x0100 and stores 0, 2 and 2. */
CRV_API int16_t GETFILTERVERSION(uint32_t unused, int16_t* first, int16_t* second,
                                 int16_t* third); /* 8 */
/* 0 when LOADDRAWING takes the file, else FILTER_NOT_MY_FILE; the file is not kept loaded. */
CRV_API int16_t ISTHISMYFILE(const ImportFileSpec* spec); /* 10 */
/* Shows what the filter is, in a message box owned by `owner`; answers 0. */
CRV_API int16_t GETFILTERPREF(int16_t unused1, HWND owner, uint32_t unused2, uint32_t unused3,
                              uint32_t unused4, uint32_t unused5); /* 11 */
/* Draws the file into `dcOrNull`, fitted to its window, or, without a device context, records it
   as a metafile: on disk under `metafileNameOrNull`, else in memory with its bits in `info`. */
CRV_API int16_t OUTPUTGR(HDC dcOrNull, int16_t unused1, const ImportFileSpec* spec,
                         const char* metafileNameOrNull, ImportPictureInfo* info, int16_t unused2,
                         uint32_t unused3, int16_t unused4); /* 12 */

#endif
