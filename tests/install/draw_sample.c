/* A program that calls CRVRENDR as any other would: it makes a device context over pixels of its
   own, draws a drawing's current sheet into it and looks at what it got.

     draw_sample DRAWING

   Answers 0 when the drawing was drawn and left ink on the white surface, else 1. */
#include <crvrendr/crvrendr.h>
#include <crvrendr/gdi.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

enum { kWidth = 400, kHeight = 300, kWhite = 0x00FFFFFF };

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: draw_sample DRAWING\n", stderr);
    return 2;
  }
  if (GETCRVRENDERVERSION() != CRVRENDR_VERSION) {
    fputs("draw_sample: another version of libcrvrendr\n", stderr);
    return 1;
  }

  /* 0x00RRGGBB, the top row first; the context draws straight into them. */
  uint32_t* pixels = malloc(sizeof *pixels * kWidth * kHeight);
  if (!pixels) return 1;
  for (size_t i = 0; i < (size_t)kWidth * kHeight; ++i) pixels[i] = kWhite;
  HDC dc = CreateSurfaceDC(pixels, kWidth, kHeight, sizeof *pixels * kWidth);
  void* drawing = LOADDRAWING(argv[1]);

  const RECT page = {0, 0, kWidth, kHeight};
  RECT content = {0, 0, 0, 0};
  int16_t pixelsPerInch = 0;
  const int drawn = dc && drawing && DRAWPAGE(drawing, dc, &page, NULL, 1, 1) &&
                    GETBOUNDINGRECT(drawing, dc, &content, &pixelsPerInch);
  size_t inked = 0;
  for (size_t i = 0; i < (size_t)kWidth * kHeight; ++i) inked += pixels[i] != kWhite;

  if (drawing) FREEDRAWING(drawing);
  if (dc) DeleteDC(dc);
  free(pixels);
  if (!drawn || inked == 0) {
    fprintf(stderr, "draw_sample: cannot draw %s\n", argv[1]);
    return 1;
  }
  printf("%s: %zu of %d pixels inked; its content is %d x %d at %d pixels per inch\n", argv[1],
         inked, kWidth * kHeight, content.right, content.bottom, pixelsPerInch);
  return 0;
}
