/* Fonts and text of the platform layer: the logical font a caller asks for, the metrics of the font
   it gets, glyph outlines, and the calls that measure and draw text on a device context. Faces come
   from the system; a face or character that is missing falls back on another and never leaves text
   out. Call them from one thread at a time. */
#ifndef CRVRENDR_FONTS_H
#define CRVRENDR_FONTS_H

#include "crvrendr/gdi.h"
#include "crvrendr/types.h"

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

/* Weights, 100 to 900. */
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

/* Character sets. SHIFTJIS_CHARSET text has double-byte characters. */
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

/* Output precision. Every face is an outline face, so they all choose the same. */
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7

/* Clipping precision. Text is always clipped to the device context's clip. */
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20
#define CLIP_EMBEDDED 0x80

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

/* lfPitchAndFamily: a pitch in the low two bits, a family in the high four. */
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

/* tmPitchAndFamily's low bits. TMPF_FIXED_PITCH, despite its name, marks a variable pitch. */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

/* The font types of an enumeration. Every face of the system reports TRUETYPE_FONTTYPE. */
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

/* ntmFlags. */
#define NTM_ITALIC 0x01
#define NTM_BOLD 0x20
#define NTM_REGULAR 0x40

/* A font as asked for. Sizes are logical units of the device context it is used on: a positive
   height is that of the character cell, a negative one that of the em; 0 takes a default. A width
   of 0 keeps the face's proportions; any other scales x so that the average width becomes it.
   The escapement turns the baseline and the glyphs with it, in tenths of a degree anticlockwise;
   the orientation is kept but not used. */
typedef struct LOGFONT {
  int32_t lfHeight;
  int32_t lfWidth;
  int16_t lfEscapement;
  int16_t lfOrientation;
  int16_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  /* Terminated within its 32 bytes; a name that fills them is read as 32 characters. */
  char lfFaceName[LF_FACESIZE];
} LOGFONT;

/* The font that a device context really uses, in its logical units. tmHeight is tmAscent +
   tmDescent; tmInternalLeading is tmHeight less the em. */
#define CRV_TEXTMETRIC_FIELDS \
  int32_t tmHeight;           \
  int32_t tmAscent;           \
  int32_t tmDescent;          \
  int32_t tmInternalLeading;  \
  int32_t tmExternalLeading;  \
  int32_t tmAveCharWidth;     \
  int32_t tmMaxCharWidth;     \
  int16_t tmWeight;           \
  uint8_t tmItalic;           \
  uint8_t tmUnderlined;       \
  uint8_t tmStruckOut;        \
  uint8_t tmFirstChar;        \
  uint8_t tmLastChar;         \
  uint8_t tmDefaultChar;      \
  uint8_t tmBreakChar;        \
  uint8_t tmPitchAndFamily;   \
  uint8_t tmCharSet;          \
  int32_t tmOverhang;         \
  int32_t tmDigitizedAspectX; \
  int32_t tmDigitizedAspectY;

typedef struct TEXTMETRIC {
  CRV_TEXTMETRIC_FIELDS
} TEXTMETRIC;

/* TEXTMETRIC and what an enumeration adds: the em and cell height in the face's own design units
   and its average width in them. */
typedef struct NEWTEXTMETRIC {
  CRV_TEXTMETRIC_FIELDS
  uint32_t ntmFlags;
  uint32_t ntmSizeEM;
  uint32_t ntmCellHeight;
  uint32_t ntmAvgWidth;
} NEWTEXTMETRIC;

typedef struct ENUMLOGFONT {
  LOGFONT elfLogFont;
  char elfFullName[LF_FULLFACESIZE];
  char elfStyle[LF_FACESIZE];
} ENUMLOGFONT;

/* Called once for each font an enumeration reports, with the caller's data; 0 ends the
   enumeration, whose result is the last answer. The records live for the call. */
typedef int (*FONTENUMPROC)(const ENUMLOGFONT* font, const NEWTEXTMETRIC* metrics, int fontType,
                            intptr_t data);

/* Enumerates without a device context, at the screen's resolution, as EnumFontFamilies does on
   the screen. It is the GDI module's ordinal 300, where the PostScript code looks for it. */
typedef int (*TRUETYPEENUMPROC)(const char* family, FONTENUMPROC callback, intptr_t data);

/* A PostScript font program for a logical font, of any size: a Type 3 font of its outlines named
   `postScriptName`, whose characters are the bytes of the text's code page, in a new global
   block; 0 when there is none, as for double-byte character sets. The reserved words are 0 and
   `work` is the callee's. The module "OUTLPS" offers it as its ordinal 2. */
typedef HGLOBAL (*OUTLINEFONTPROC)(const LOGFONT* font, const char* postScriptName,
                                   uint16_t reserved1, uint16_t reserved2, uint16_t reserved3,
                                   uint16_t* work);

/* 16.16 fixed point: value + fract / 65536. */
typedef struct FIXED {
  uint16_t fract;
  int16_t value;
} FIXED;

/* The 2 x 2 matrix that GetGlyphOutline applies, y up: x' = eM11 x + eM21 y, y' = eM12 x + eM22 y.
 */
typedef struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
} MAT2;

typedef struct POINTFX {
  FIXED x;
  FIXED y;
} POINTFX;

/* Device units. The origin is the black box's top left, from the pen position with y up. */
typedef struct GLYPHMETRICS {
  uint32_t gmBlackBoxX;
  uint32_t gmBlackBoxY;
  POINT gmptGlyphOrigin;
  int16_t gmCellIncX;
  int16_t gmCellIncY;
} GLYPHMETRICS;

/* What GetGlyphOutline gives. */
#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2

/* GGO_NATIVE's buffer is a run of contours. Each starts with a TTPOLYGONHEADER whose cb counts
   the header and its curves; the curves follow until cb is used up. A TT_PRIM_QSPLINE's points
   are off-curve controls but for the last; an on-curve point lies midway between two controls
   that follow each other. Every contour is closed back to pfxStart. Points are 16.16 device
   units, y up from the baseline. */
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2

typedef struct TTPOLYGONHEADER {
  uint32_t cb;
  uint32_t dwType;
  POINTFX pfxStart;
} TTPOLYGONHEADER;

typedef struct TTPOLYCURVE {
  uint16_t wType;
  uint16_t cpfx;
  POINTFX apfx[1];
} TTPOLYCURVE;

#define GDI_ERROR 0xFFFFFFFFu

/* The parts of a text alignment (TA_, declared with SetTextAlign). Text starts at its top left. */
#define TA_HORIZONTAL_MASK 0x06
#define TA_VERTICAL_MASK 0x18

/* ExtTextOut: the rectangle is filled with the background colour (ETO_OPAQUE), clips the text
   (ETO_CLIPPED), or both. */
#define ETO_GRAYED 0x01
#define ETO_OPAQUE 0x02
#define ETO_CLIPPED 0x04

/* A size that keeps 32 bits, where a SIZE keeps 16. */
typedef struct SIZEL {
  int32_t cx;
  int32_t cy;
} SIZEL;

/* A new font object, to be selected into device contexts and freed with DeleteObject. Null for a
   null record. */
CRV_API HFONT CreateFontIndirect(const LOGFONT* font);

/* Reports each family once (its regular face) without a family name, else each face of that
   family. Arial, Times New Roman, Courier New and Symbol are listed under those names when the
   system has faces that stand in for them. Answers the last callback result, 0 for none. */
CRV_API int EnumFontFamilies(HDC dc, const char* family, FONTENUMPROC callback, intptr_t data);

/* EnumFontFamilies with no device context: the same records, with metrics at the screen's
   resolution (TRUETYPEENUMPROC). Answers the last callback result; 0 for no callback, an unknown
   family, or a failure. */
CRV_API int EnumTrueTypeFamilies(const char* family, FONTENUMPROC callback, intptr_t data);

/* The Type 3 font program for `font` (OUTLINEFONTPROC), named `postScriptName`, with the
   characters 0x20 to 0xFF that the face has, drawn on a 1000-unit em; the font's height, width and
   escapement are ignored. The three reserved words are ignored; `work`, when given, is set to 0.
   Answers a new global block of exactly the program's text, not terminated, which the caller frees
   with GlobalFree. 0 for a null font or name, a SHIFTJIS_CHARSET font, a font that cannot be
   realized, or no memory. */
CRV_API HGLOBAL OutlineFontToPostScript(const LOGFONT* font, const char* postScriptName,
                                        uint16_t reserved1, uint16_t reserved2, uint16_t reserved3,
                                        uint16_t* work);

/* The type manager "ATM", absent until a program registers it with RegisterTypeManager. It knows
   the Type 1 faces that atm.ini lists in its section [Fonts]: a key is a face name, followed by
   ",BOLD", ",ITALIC" or ",BOLDITALIC" for those styles, and its value is "metrics file,outline
   file", both absolute paths. Its ten entry points are found by name:
     "ATMGetVersion"     ATMGETVERSIONPROC
     "ATMFontAvailable"  ATMFONTAVAILABLEPROC: whether it has the face in that style
     "ATMXYShowText"     ATMXYSHOWTEXTPROC: TextOut with the selected font
     "ATMGetOutline"     ATMGETOUTLINEPROC: a character of the selected font as a path, through
                         `matrix`, which maps the em square (y up) to device units
     "ATMFillStart", "ATMFillMoveTo", "ATMFillLineTo", "ATMFillCurveTo", "ATMFillClosePath",
     "ATMFillEnd"        a path in 16.16 device units, filled in the text colour by the non-zero
                         rule when it ends.
   Each answers nonzero on success. */
typedef int (*ATMPOINTPROC)(const POINTFX* point, intptr_t data);
typedef int (*ATMCURVEPROC)(const POINTFX* control1, const POINTFX* control2, const POINTFX* end,
                            intptr_t data);
typedef int (*ATMCLOSEPROC)(intptr_t data);
typedef uint16_t (*ATMGETVERSIONPROC)(void);
typedef int (*ATMFONTAVAILABLEPROC)(const char* face, int16_t weight, uint8_t italic,
                                    uint8_t underline, uint8_t strikeOut, bool* scratch);
typedef int (*ATMXYSHOWTEXTPROC)(HDC dc, int32_t x, int32_t y, const char* text, int count);
typedef int (*ATMGETOUTLINEPROC)(HDC dc, unsigned character, const MAT2* matrix,
                                 ATMPOINTPROC moveTo, ATMPOINTPROC lineTo, ATMCURVEPROC curveTo,
                                 ATMCLOSEPROC closePath, intptr_t data);
typedef int (*ATMFILLSTARTPROC)(HDC dc);
typedef int (*ATMFILLPOINTPROC)(const POINTFX* point);
typedef int (*ATMFILLCURVEPROC)(const POINTFX* control1, const POINTFX* control2,
                                const POINTFX* end);
typedef int (*ATMFILLPROC)(void);

/* Makes the module "ATM" available, or withdraws it. */
CRV_API bool RegisterTypeManager(bool available);

/* The metrics and the face name of the font selected in the device context. GetTextFace copies at
   most size - 1 characters and a terminator; it answers the number copied, or 0. */
CRV_API bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
CRV_API int GetTextFace(HDC dc, int size, char* face);

/* The size of the text's cell: the sum of the advances across, tmHeight down. `count` -1 takes
   the text up to its terminator. GetTextExtentPoint32 keeps 32 bits; GetTextExtentPoint cuts each
   value to 32767 and GetTextExtent packs width and height in the low and high 16 bits, each cut to
   65535. */
CRV_API bool GetTextExtentPoint32(HDC dc, const char* text, int count, SIZEL* size);
CRV_API bool GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size);
CRV_API uint32_t GetTextExtent(HDC dc, const char* text, int count);

/* The advances of the characters first..last, one to an element. */
CRV_API bool GetCharWidth(HDC dc, unsigned first, unsigned last, int32_t* widths);

/* The outline (GGO_NATIVE) or the 1-bit picture (GGO_BITMAP: rows top down, each padded to 4
   bytes, high bit first) of one character, through `matrix` (null: the identity). With no buffer
   or size 0 it answers the bytes needed, else the bytes written; GDI_ERROR when it fails. */
CRV_API uint32_t GetGlyphOutline(HDC dc, unsigned character, unsigned format, GLYPHMETRICS* metrics,
                                 uint32_t size, void* buffer, const MAT2* matrix);

/* Draws text at (x, y), placed by the device context's text alignment, in its text colour; an
   opaque background mode fills each cell with the background colour. `advances`, when given,
   hold the distance from each character to the next (one per byte of a double-byte one). The
   mix (ROP2) does not apply to text. A metafile context records the call. */
CRV_API bool ExtTextOut(HDC dc, int32_t x, int32_t y, unsigned options, const RECT* rectangle,
                        const char* text, unsigned count, const int32_t* advances);
CRV_API bool TextOut(HDC dc, int32_t x, int32_t y, const char* text, int count);

#endif
