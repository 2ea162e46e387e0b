/* The platform layer's system services: global memory, settings files, modules, code pages, time
   and the two ways of getting a user's attention. Call them from one thread at a time. */
#ifndef CRVRENDR_SYSTEM_H
#define CRVRENDR_SYSTEM_H

#include "crvrendr/types.h"

/* Global memory: blocks that pass between the library and its callers. */

/* A new block of zeros, or 0 when memory or handles have run out. */
CRV_API HGLOBAL GlobalAlloc(size_t size);
/* Keeps the handle and the first bytes, and fills what is added with zeros. A locked block cannot
   be resized. Answers the handle, or 0 with the block unchanged. */
CRV_API HGLOBAL GlobalReAlloc(HGLOBAL block, size_t size);
/* The block's bytes, valid until the matching GlobalUnlock; null for a bad handle or no bytes. */
CRV_API void* GlobalLock(HGLOBAL block);
CRV_API void GlobalUnlock(HGLOBAL block);
/* 0 for a bad handle. */
CRV_API size_t GlobalSize(HGLOBAL block);
CRV_API bool GlobalFree(HGLOBAL block);
/* The number of blocks alive, for finding leaks. */
CRV_API size_t CountGlobalBlocks(void);
/* The bytes of memory that the process could still take without making the system page. */
CRV_API uint64_t GetFreeSpace(void);

/* Settings. A file is named without a directory and looked for in $XDG_CONFIG_HOME/crvrendr, then
   in /etc/crvrendr; the first one found counts. Section and key names ignore case. */

/* Copies the key's value, or `fallback` without one, cut to the buffer and terminated; answers its
   length. A null `key` gives the section's keys instead, each terminated, and a further zero. */
CRV_API size_t GetPrivateProfileString(const char* section, const char* key, const char* fallback,
                                       char* buffer, size_t size, const char* file);
/* The decimal number that the value starts with, 0 if none; `fallback` when the key is absent. */
CRV_API int GetPrivateProfileInt(const char* section, const char* key, int fallback,
                                 const char* file);
/* The same two, on WIN.INI. */
CRV_API size_t GetProfileString(const char* section, const char* key, const char* fallback,
                                char* buffer, size_t size);
CRV_API int GetProfileInt(const char* section, const char* key, int fallback);

/* Modules. The module "NAME" or "NAME.DLL" is the shared object libname.so, wherever the dynamic
   linker finds it. A name with a directory must be absolute: nothing is ever loaded from the
   current directory. */

typedef void (*FARPROC)(void);

/* An entry point of a module that is part of the program. */
typedef struct ModuleEntry {
  const char* name;
  FARPROC procedure;
} ModuleEntry;

/* Null when there is no such module. Balance with FreeLibrary. */
CRV_API HMODULE LoadLibrary(const char* name);
CRV_API void FreeLibrary(HMODULE module);
/* The module if it is in the process already, else null. Not to be freed. */
CRV_API HMODULE GetModuleHandle(const char* name);
/* Null when absent. A module offers its ordinal N under the name "OrdinalN". */
CRV_API FARPROC GetProcAddress(HMODULE module, const char* name);
/* Lets a program supply a module itself; it then counts as loaded. The names are copied. No
   entries withdraws it. */
CRV_API bool RegisterModule(const char* name, const ModuleEntry* entries, size_t count);

/* Text. */

enum { CP_OEM = 437, CP_JAPANESE = 932, CP_WESTERN = 1252 };

/* The code page of all text: CP_WESTERN, or CP_JAPANESE with its double-byte characters. */
CRV_API int GetACP(void);
CRV_API bool SetACP(int codePage);
CRV_API bool IsDBCSLeadByte(uint8_t byte);
/* The character after the one at `text`; stays on the terminating zero. */
CRV_API const char* AnsiNext(const char* text);
CRV_API bool IsCharAlphaNumeric(uint8_t character);
/* The capital of a single-byte character, or the character itself. */
CRV_API uint8_t AnsiUpperChar(uint8_t character);
/* Compare as a dictionary does, letters before their case: negative, 0 or positive. */
CRV_API int lstrcmp(const char* a, const char* b);
CRV_API int lstrcmpi(const char* a, const char* b);
/* Convert between the text code page and CP_OEM, byte for byte; `to` may be `from`. */
CRV_API void AnsiToOem(const char* from, char* to);
CRV_API void OemToAnsi(const char* from, char* to);
/* The Unicode code point of a character (lead byte << 8 | trail byte if it has two), 0 if none. */
CRV_API uint32_t CharToUnicode(int codePage, uint16_t character);

/* Time and tasks. */

/* Milliseconds since some moment in the past; wraps. */
CRV_API uint32_t GetTickCount(void);
/* The process is the one task there is. Never 0. */
CRV_API uint16_t GetCurrentTask(void);

/* Alerts. They are silent until the program gives hooks for them. */

typedef struct AlertHooks {
  void (*messageBox)(void* data, HWND owner, const char* text, const char* caption);
  void (*beep)(void* data);
  void* data;
} AlertHooks;

/* Copies the hooks; null removes them. */
CRV_API void SetAlertHooks(const AlertHooks* hooks);
/* Shows the text with an OK button. */
CRV_API void MessageBox(HWND owner, const char* text, const char* caption);
CRV_API void MessageBeep(void);

#endif
