/* The platform layer's system services: global memory, settings files, modules, code pages, files
   and folders, time and the two ways of getting a user's attention. Call them from one thread at
   a time. */
#ifndef CRVRENDR_SYSTEM_H
#define CRVRENDR_SYSTEM_H

#include "crvrendr/types.h"

/* Global memory: blocks that pass between the library and its callers. A block is its
   allocator's until it frees it with GlobalFree, or hands it on to a call that says it takes it
   over; calls that answer a new block hand it to the caller. */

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

/* Settings. A file is named without a directory and looked for in $XDG_CONFIG_HOME/crvrendr
   ($HOME/.config/crvrendr when that is not an absolute path), then in /etc/crvrendr, in lower case
   and then in upper case; the first one found counts. Section and key names ignore case. */

/* Copies the key's value, or `fallback` without one, cut to the buffer and terminated; answers its
   length. A null `key` gives the section's keys instead, each terminated, and a further zero. */
CRV_API size_t GetPrivateProfileString(const char* section, const char* key, const char* fallback,
                                       char* buffer, size_t size, const char* file);
/* Copies the section's entries, each as "key=value" and terminated, and a further zero: the whole
   section from one reading of the file. Only whole entries that fit the buffer are copied; answers
   the bytes copied before the further zero. */
CRV_API size_t GetPrivateProfileSection(const char* section, char* buffer, size_t size,
                                        const char* file);
/* How many times a settings file has been read from disk since the process started. */
CRV_API size_t CountProfileReads(void);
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

/* Resources: blocks of bytes that a module carries, each named by a type and an id. A type or
   id is a text, or a number given as MAKEINTRESOURCE(n); texts match whatever their case. */

#define MAKEINTRESOURCE(n) ((const char*)(uintptr_t)(uint16_t)(n))

typedef struct CrvResource* HRSRC;

typedef struct ResourceEntry {
  const char* type;
  const char* id;
  const void* bytes;
  size_t size;
} ResourceEntry;

/* The resource of that id and type in the module, or null. Valid while the module is loaded. */
CRV_API HRSRC FindResource(HMODULE module, const char* id, const char* type);
/* 0 for a null resource. */
CRV_API size_t SizeofResource(HMODULE module, HRSRC resource);
/* A new block holding the resource's bytes, which the caller ends with FreeResource; 0 when
   memory has run out. */
CRV_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
/* GlobalLock and GlobalFree of a loaded resource. */
CRV_API void* LockResource(HGLOBAL loaded);
CRV_API bool FreeResource(HGLOBAL loaded);
/* What a module calls as it is loaded to carry these resources; the entries and bytes are copied,
   and replace what the module carried before. */
CRV_API bool RegisterModuleResources(const char* name, const ResourceEntry* entries, size_t count);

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

/* Files and folders. A path separates its names with a backslash or '/', and may begin with "C:",
   the one drive there is: its root is the root of the file system and its current directory the
   process's. A path without a drive is taken from the current directory unless it begins with a
   separator. Names reach the file system byte for byte. */

enum { CRV_ONE_DRIVE = 3 }; /* C:, as drives count from A = 1. */

typedef int32_t HFILE;
#define HFILE_ERROR ((HFILE)-1)

/* Access for OpenFile and _lopen; OpenFile also takes the actions. */
enum {
  OF_READ = 0x0000,
  OF_WRITE = 0x0001,
  OF_READWRITE = 0x0002,
  OF_DELETE = 0x0200,
  OF_CREATE = 0x1000,
  OF_EXIST = 0x4000
};

typedef struct OFSTRUCT {
  uint16_t nErrCode;    /* errno of a failure, 0 after success */
  char szPathName[260]; /* the path as given, cut to fit */
} OFSTRUCT;

/* Opens with the access in the low bits, creating or emptying the file with OF_CREATE. OF_EXIST
   opens and closes again and answers a positive number; OF_DELETE deletes and answers 1. `info`
   may be null. HFILE_ERROR on failure. Only plain files open for reading alone, and no open waits
   for the other end of a pipe. */
CRV_API HFILE OpenFile(const char* path, OFSTRUCT* info, uint16_t style);
CRV_API HFILE _lopen(const char* path, int access);
/* Creates the file, or empties it if it exists; `attributes` 0 is a normal file, and 1 makes it
   read-only for others who open it later. Open for writing. */
CRV_API HFILE _lcreat(const char* path, int attributes);
/* The bytes read or written, or -1. */
CRV_API int32_t _lread(HFILE file, void* buffer, uint32_t count);
CRV_API int32_t _lwrite(HFILE file, const void* buffer, uint32_t count);
/* Moves from the start (0), the current place (1) or the end (2); answers the new place, or -1. */
CRV_API int32_t _llseek(HFILE file, int32_t offset, int origin);
/* 0, or HFILE_ERROR for a bad handle. */
CRV_API HFILE _lclose(HFILE file);
CRV_API bool DeleteFile(const char* path);
/* Creates a file where nothing stood, open for reading and writing and private to its owner;
   HFILE_ERROR when something (a link too) is at `path` already or the file cannot be made. */
CRV_API HFILE CreateNewFile(const char* path);
/* Puts the file at `replacement` in the place of `path` in one step, so that `path` names either
   what stood there or the replacement, never neither or a part. False, with both left as they
   were, when something other than a plain file stands at `path` or the move cannot be made (as
   between file systems). The replacement takes the permissions of the file it replaces, or those
   of a new file under the umask; a link at `replacement` is not followed. */
CRV_API bool ReplaceFile(const char* path, const char* replacement);
/* A disk metafile context that records into `file`, open for writing, as CreateMetaFile records
   into the file it makes; `file` stays the caller's, the context writing through a handle of its
   own. Null when `file` is not an open file of the file calls. */
CRV_API HDC CreateMetaFileOn(HFILE file);

typedef struct FileStatus {
  uint32_t size;     /* bytes, saturated */
  uint32_t modified; /* the last write, in seconds since 1 January 1970, saturated */
  bool directory;
  /* Which file it is: two paths with the same pair reach the same file. */
  uint64_t device;
  uint64_t node;
} FileStatus;

/* Fills `status` for the file or directory at `path`, following links. False, with `status`
   untouched, when either is null, the path names another drive, or nothing is there. */
CRV_API bool GetFileStatus(const char* path, FileStatus* status);

/* Free space as clusters of sectors. Each file system counts as part of the one drive: the space
   is that of the one holding `path` (the current directory for an empty path or a drive alone). */
typedef struct DiskFreeSpace {
  uint64_t availableClusters;
  uint32_t sectorsPerCluster;
  uint32_t bytesPerSector;
} DiskFreeSpace;

/* The space left to the user on the nearest existing directory at or above `path`, as clusters
   of one sector of the file system's fragment size. False, with `space` untouched, when either is
   null, the path names another drive, or the file system cannot say. */
CRV_API bool GetDiskFreeSpace(const char* path, DiskFreeSpace* space);

/* Drives count from A = 1. */
CRV_API int GetCurrentDrive(void);
/* False for a drive other than CRV_ONE_DRIVE. */
CRV_API bool SetCurrentDrive(int drive);
/* The current directory of the drive (0 for the current one) as "C:\DIR\SUB", terminated; false
   for another drive or when the buffer is too short. */
CRV_API bool GetDriveDirectory(int drive, char* buffer, size_t size);
/* Changes the process's current directory; false for an empty path, another drive, or a
   directory that cannot be entered. */
CRV_API bool SetCurrentDirectory(const char* path);

/* Attributes of found entries and what a search asks for. */
enum {
  FA_NORMAL = 0x00,
  FA_READONLY = 0x01,
  FA_HIDDEN = 0x02,
  FA_SYSTEM = 0x04,
  FA_LABEL = 0x08,
  FA_DIRECTORY = 0x10,
  FA_ARCHIVE = 0x20
};

/* A search of one directory for the names that match a pattern, in which '*' stands for any run
   of characters and '?' for one, and case does not count; "*.*" matches every name. Entries come
   in the order of their names, so files may be deleted as they are found. There are no volume
   labels. The record holds the whole search: nothing need be freed. */
typedef struct FindData {
  char pattern[260];
  uint8_t wanted;     /* FA_DIRECTORY finds directories as well as files */
  uint8_t attributes; /* of the entry found */
  uint32_t size;
  char name[256];
} FindData;

/* Starts a search with `pattern` (a path whose last name may hold wildcards) and fills `found`
   with the first entry. FA_DIRECTORY in `attributes` admits directories, FA_LABEL finds nothing,
   and the other bits are ignored; names of 256 bytes or more are skipped. False when nothing
   matches, the directory cannot be read, the pattern is too long or names another drive, or an
   argument is null. */
CRV_API bool FindFirstFile(const char* pattern, uint8_t attributes, FindData* found);
/* Moves `found` on to the next entry after the one it holds; false when there is none left or the
   directory can no longer be read, with `found` left as it was. */
CRV_API bool FindNextFile(FindData* found);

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
