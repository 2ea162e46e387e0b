/* The drawing interface of libcrvrendr: load a KQ8 or KQV drawing, draw its current sheet fitted
   into a rectangle of a device context, measure its content, free it. Device contexts come from
   the platform library (crvrendr/gdi.h). The numbers in the comments are the entry points'
   ordinals.

   For every entry point:
   - The library starts when it is loaded and stops when it is unloaded; there is nothing to call
     first.
   - Calls come from one thread at a time. A drawing, and a device context handed to a call, must
     not be used elsewhere until the call returns.
   - Failure is an answer (0, a null handle or a FILTER_ code), never a message, an exception or
     an end of the process. A failed call frees nothing of the caller's and leaves its outputs
     as they were; the next call works as if it had not been made.
   - A call during which memory runs out fails, even where it could have drawn or read the rest
     without what was lost.
   - A drawing handle is what LOADDRAWING answered and FREEDRAWING has not yet been given. Any
     other value, null included, is refused: the call fails and touches nothing.
   - Rectangles are in the device pixels of the context, right and bottom edges excluded. */
#ifndef CRVRENDR_CRVRENDR_H
#define CRVRENDR_CRVRENDR_H

#include "crvrendr/types.h"

/* The version that GETCRVRENDERVERSION reports; callers refuse any other. */
#define CRVRENDR_VERSION 0x00010000u

/* Reads the drawing at `path`, a KQ8 file or, when the file is no KQ8 file, a KQV drawing. Answers
   the drawing, which is the caller's until it passes it to FREEDRAWING, or null when the path is
   null, the file cannot be read, or it is neither kind of drawing or too damaged to show. The
   file is not kept open. */
CRV_API void* LOADDRAWING(const char* path); /* 2 */
/* Does nothing and answers 0: drawings are never written back. */
CRV_API int16_t SAVEDRAWING(void* drawing); /* 3 */
/* Frees the drawing and everything it holds; the handle is dead afterwards. Answers 1 when the
   drawing held sections, 0 when it held none and when `drawing` names no live drawing (then
   nothing is freed). */
CRV_API int16_t FREEDRAWING(void* drawing); /* 4 */
/* Draws the background sheet and then the current sheet, centred in `destination` at one
   scale for both axes (never enlarged beyond one pixel to a world unit) and clipped to `clipOrNull`
   when given; the two words are not read. The context's mapping is set to plain pixels for the call
   (a metafile context keeps its own), and the whole state of the context is as it was afterwards.
   The device context stays the caller's. Answers nonzero when drawn, 0 when the drawing has no
   current sheet, a handle or `destination` is missing or bad, or the drawing failed; pixels drawn
   before a failure stay. */
CRV_API int16_t DRAWPAGE(void* drawing, HDC dc, const RECT* destination, const RECT* clipOrNull,
                         int16_t unused1, int16_t unused2); /* 5 */
/* Reads the drawing objects of a memory transfer block and answers a new block of them, each 3D
   scene among them turned into path shapes of its faces, back to front (a scene that cannot be
   converted is left out). `block` is read only and stays the caller's; the block answered is the
   caller's too, to free with GlobalFree. 0 when the block cannot be read or the new one cannot be
   written; nothing is left allocated then. */
CRV_API HGLOBAL READANDCONVERT3DSCENE(HGLOBAL block); /* 6 */
/* Answers 0. */
CRV_API int16_t GETNUMBEROFPAGES(void* drawing); /* 9 */
/* CRVRENDR_VERSION of the library loaded; it never fails. */
CRV_API uint32_t GETCRVRENDERVERSION(void); /* 13 */
/* Answers 0. */
CRV_API int16_t GETNUMBEROFLAYERS(void* drawing, int16_t unused); /* 16 */
/* Measures what DRAWPAGE would draw of the drawing at the context's resolution: stores (0, 0,
   width, height) in `out`, each clamped to 0 .. 32767 and (0, 0, 0, 0) for a sheet without
   content, and the device's pixels per inch in `unitsPerInch`. Nothing is drawn and the context's
   state is as it was. Answers 1 on success; 0 when the drawing has no current sheet or a handle
   or pointer is missing or bad, and then `out` and `unitsPerInch` are untouched. */
CRV_API int16_t GETBOUNDINGRECT(void* drawing, HDC dc, RECT* out, int16_t* unitsPerInch); /* 24 */
/* These do nothing and read none of their arguments. */
CRV_API void SETCURRENTPAGE(void* drawing);                                 /* 25 */
CRV_API void GETMARGINS(void* drawing, void* unused);                       /* 26 */
CRV_API void GETPAGESIZE(void* drawing, void* unused);                      /* 28 */
CRV_API int16_t DRAWPREVIEW(void* drawing, int16_t unused);                 /* 29: answers 0 */
CRV_API void GETSYMBOLSSIZE(void* drawing, void* unused1, int16_t unused2); /* 32 */

/* The graphic import filter: the same drawings for page-layout hosts. ISTHISMYFILE and OUTPUTGR
   load the file they are given and free it before they return; while one of them works (called
   from another thread, or again from inside a callback), a call of either answers FILTER_BUSY and
   does nothing. */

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

/* Answers 0x0100 and stores 0, 2 and 2 through those of the three pointers that are not null. */
CRV_API int16_t GETFILTERVERSION(uint32_t unused, int16_t* first, int16_t* second,
                                 int16_t* third); /* 8 */
/* FILTER_OK when LOADDRAWING takes the file, else FILTER_NOT_MY_FILE (a null `spec` included) or
   FILTER_BUSY. The file is not kept loaded. */
CRV_API int16_t ISTHISMYFILE(const ImportFileSpec* spec); /* 10 */
/* Shows what the filter is, in a message box owned by `owner` (null for none); answers 0. */
CRV_API int16_t GETFILTERPREF(int16_t unused1, HWND owner, uint32_t unused2, uint32_t unused3,
                              uint32_t unused4, uint32_t unused5); /* 11 */
/* With `dcOrNull`, draws the file into it, fitted to the rectangle from the context's window
   origin to its window extent and clipped to its clip box; `info` is not read. Without one, it
   records the drawing as a metafile and fills `info`: on disk under `metafileNameOrNull`, a file
   that then belongs to the host, else in memory, with the bits in `info->metafileBits`, a new
   global block that the host frees with GlobalFree (or hands to SetMetaFileBits). Shows the wait
   cursor while it works. Answers FILTER_OK, FILTER_BUSY, or FILTER_OUTPUT_FAILED when `spec` is
   null, `info` is null without a context, the file cannot be loaded or it cannot be drawn or
   recorded; then `info` is untouched and a metafile file begun on disk is deleted. */
CRV_API int16_t OUTPUTGR(HDC dcOrNull, int16_t unused1, const ImportFileSpec* spec,
                         const char* metafileNameOrNull, ImportPictureInfo* info, int16_t unused2,
                         uint32_t unused3, int16_t unused4); /* 12 */

#endif
