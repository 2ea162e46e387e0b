/* A font converter module of its own, for a [Corvane] Libraries folder: it answers one fixed
   program, whatever the font, so that a document shows which converter made it. */
#include <string.h>

#include "crvrendr/fonts.h"
#include "crvrendr/system.h"

__attribute__((visibility("default"))) HGLOBAL Ordinal2(const LOGFONT* font,
                                                        const char* postScriptName,
                                                        uint16_t reserved1, uint16_t reserved2,
                                                        uint16_t reserved3, uint16_t* work) {
  static const char program[] = "%!FontType3\n% made by the outside converter\n";
  (void)font;
  (void)postScriptName;
  (void)reserved1;
  (void)reserved2;
  (void)reserved3;
  if (work) *work = 0;
  const HGLOBAL block = GlobalAlloc(sizeof program - 1);
  void* bytes = block ? GlobalLock(block) : NULL;
  if (!bytes) {
    GlobalFree(block);
    return 0;
  }
  memcpy(bytes, program, sizeof program - 1);
  GlobalUnlock(block);
  return block;
}
