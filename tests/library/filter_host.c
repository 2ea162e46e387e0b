/* A page-layout host finding the library as an import filter: it loads the module by name, reads
   the two filter resources with the platform's resource calls and checks them field by field
   against the layout hosts expect, then asks the filter for its version.

     filter_host FOLDER      (the folder that holds libcrvrendr.so)

   Answers 0 when every field is as expected, else 1, naming each field that is not. */
#include <crvrendr/system.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

static void Expect(int holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "filter_host: %s\n", what);
  ++failures;
}

static unsigned Word(const uint8_t* bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

/* The resource's bytes copied into `out`, at most `room` of them; answers its size, 0 if none. */
static size_t Read(HMODULE module, const char* id, const char* type, uint8_t* out, size_t room) {
  HRSRC resource = FindResource(module, id, type);
  if (!resource) return 0;
  const size_t size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);
  const uint8_t* bytes = LockResource(loaded);
  if (!bytes) return 0;
  memcpy(out, bytes, size < room ? size : room);
  GlobalUnlock(loaded);
  FreeResource(loaded);
  return size;
}

static void CheckFileType(const uint8_t* entry, const char* extension, const char* description,
                          int version, int first, int second) {
  const unsigned words[] = {100, 1, 0, 0, (unsigned)first, (unsigned)second, (unsigned)version, 0};
  for (size_t i = 0; i < sizeof words / sizeof *words; ++i)
    Expect(Word(entry, 2 * i) == words[i], "a file type entry's words");
  Expect(memcmp(entry + 16, extension, 4) == 0, "the entry's extension");
  Expect(Word(entry, 20) == 66, "the description's size");
  uint8_t padded[64] = {0};
  memcpy(padded, description, strlen(description));
  Expect(memcmp(entry + 22, padded, 64) == 0, "the zero-padded description");
  Expect(Word(entry, 86) == 14 && Word(entry, 88) == 3, "the sub-record's words");
  uint8_t field[10] = {0};
  memcpy(field, extension, 4);
  Expect(memcmp(entry + 90, field, 10) == 0, "the sub-record's extension");
}

int main(int argc, char** argv) {
  if (argc != 2 || strlen(argv[1]) > 400) {
    fputs("usage: filter_host FOLDER\n", stderr);
    return 2;
  }
  char path[512];
  snprintf(path, sizeof path, "%s/CRVRENDR.DLL", argv[1]);
  HMODULE module = LoadLibrary(path);
  if (!module) {
    fprintf(stderr, "filter_host: cannot load %s\n", path);
    return 1;
  }

  typedef int16_t (*FilterVersion)(uint32_t, int16_t*, int16_t*, int16_t*);
  FilterVersion getVersion = (FilterVersion)GetProcAddress(module, "GETFILTERVERSION");
  int16_t first = -1, second = -1;
  const int version = getVersion ? getVersion(0, NULL, &first, &second) : -1;
  Expect(version == 0x0100, "GETFILTERVERSION's answer");

  uint8_t filter[300];
  Expect(Read(module, MAKEINTRESOURCE(1000), MAKEINTRESOURCE(1000), filter, sizeof filter) == 224,
         "the filter resource, type 1000 id 1000, of 224 bytes");
  Expect(Word(filter, 0) == 18 && Word(filter, 2) == 0x0100 && Word(filter, 4) == 2,
         "the filter header's words");
  Expect(memcmp(filter + 6, "CRVRENDR.", 10) == 0 && Word(filter, 16) == 2,
         "the module name and the entry count");
  CheckFileType(filter + 18, "KQ8", "Corvane Skelda (KQ8)", version, first, second);
  CheckFileType(filter + 118, "KQV", "Corvane Skelda (KQV)", version, first, second);
  static const uint8_t zeros[6] = {0};
  Expect(memcmp(filter + 218, zeros, 6) == 0, "six zero bytes at the end");

  uint8_t compatible[100];
  uint8_t expected[64] = {0x41};
  memcpy(expected + 1, "Aldus Pagemaker", 16);
  memcpy(expected + 17, "05.00.00, R1, 5/6/93", 21);
  Expect(Read(module, MAKEINTRESOURCE(1), "compatible_components", compatible, sizeof compatible) ==
             64,
         "COMPATIBLE_COMPONENTS id 1, of 64 bytes, found whatever the case of its type");
  Expect(memcmp(compatible, expected, 64) == 0, "the compatibility resource's bytes");

  Expect(!FindResource(module, MAKEINTRESOURCE(2), "COMPATIBLE_COMPONENTS"), "an id it lacks");
  Expect(!FindResource(module, MAKEINTRESOURCE(1000), MAKEINTRESOURCE(1001)), "a type it lacks");

  /* Kept loaded to the end, as a host keeps its filters. */
  if (failures) return 1;
  puts("filter_host: both filter resources read as a host reads them");
  return 0;
}
