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
                         int16_t unused1, int16_t unused2);       /* 5 */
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

#endif
