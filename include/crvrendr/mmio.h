/* Buffered files on disk or in memory, and the RIFF chunks inside them. A RIFF chunk is a 4-byte
   id, a 32-bit little-endian data size, the data, and a pad byte of 0 when the size is odd; the
   data of a "RIFF" or "LIST" chunk begins with a 4-byte type. Call from one thread at a time. */
#ifndef CRVRENDR_MMIO_H
#define CRVRENDR_MMIO_H

#include <stdio.h>

#include "crvrendr/types.h"

typedef uint32_t FOURCC;

/* The four characters in file order. */
#define mmioFOURCC(a, b, c, d)                                                         \
  ((FOURCC)(uint8_t)(a) | ((FOURCC)(uint8_t)(b) << 8) | ((FOURCC)(uint8_t)(c) << 16) | \
   ((FOURCC)(uint8_t)(d) << 24))

#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
/* The two kinds of file: on disk, and a memory buffer. */
#define FOURCC_DOS mmioFOURCC('D', 'O', 'S', ' ')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

typedef struct CrvMmioFile* HMMIO;

/* 0 for success, else one of these. */
typedef uint16_t MMRESULT;
enum {
  MMIOERR_FILENOTFOUND = 1,
  MMIOERR_OUTOFMEMORY,
  MMIOERR_CANNOTOPEN,
  MMIOERR_CANNOTCLOSE,
  MMIOERR_CANNOTREAD,
  MMIOERR_CANNOTWRITE,
  MMIOERR_CANNOTSEEK,
  MMIOERR_CANNOTEXPAND,
  MMIOERR_CHUNKNOTFOUND,
  MMIOERR_INVALIDFILE,
};

/* Flags of mmioOpen. Exactly one of the first three. */
enum {
  MMIO_READ = 0x0000,
  MMIO_WRITE = 0x0001,
  MMIO_READWRITE = 0x0002,
  /* Makes a new, empty disk file, replacing one of the same name. */
  MMIO_CREATE = 0x1000,
  /* Accepted for compatibility: every file is buffered, and no file is shared. */
  MMIO_ALLOCBUF = 0x00010000,
  MMIO_DENYWRITE = 0x0020,
};

/* What describes a file to mmioOpen, and what mmioGetInfo reports of it. */
typedef struct MMIOINFO {
  /* FOURCC_MEM for a memory file; 0 or FOURCC_DOS for a disk file. */
  FOURCC fccIOProc;
  /* Memory file: its bytes and their count. The file is exactly that long, unless it grows. */
  uint8_t* pchBuffer;
  int32_t cchBuffer;
  /* Memory file: the bytes added at a time when a write goes past the end, 0 for a file that
     never grows. A file that grows needs `hMemory`: the global block, locked once by the caller,
     whose bytes `pchBuffer` are. Growing moves the bytes and keeps the block locked once. */
  int32_t growBy;
  HGLOBAL hMemory;
  /* Reported: the position of the next read or write. */
  int32_t lDiskOffset;
  /* Reported by a failed mmioOpen: why. */
  MMRESULT wErrorRet;
} MMIOINFO;

/* Where a chunk lies. */
typedef struct MMCKINFO {
  FOURCC ckid;
  uint32_t cksize;
  /* The type of a "RIFF" or "LIST" chunk. */
  FOURCC fccType;
  /* The file offset of the data, which for "RIFF" and "LIST" starts with the type. */
  uint32_t dwDataOffset;
  uint32_t dwFlags;
} MMCKINFO;

/* Flags of mmioDescend and mmioCreateChunk, and of MMCKINFO. */
enum {
  MMIO_FINDCHUNK = 0x0010, /* the next chunk of id ckid */
  MMIO_FINDRIFF = 0x0020,  /* the next "RIFF" chunk of type fccType */
  MMIO_FINDLIST = 0x0040,  /* the next "LIST" chunk of type fccType */
  MMIO_CREATERIFF = 0x0020,
  MMIO_CREATELIST = 0x0040,
  /* Set by mmioCreateChunk: mmioAscend then writes the chunk's real size. */
  MMIO_DIRTY = 0x10000000,
};

/* A disk file `path`, or with `info` naming FOURCC_MEM a memory file (`path` is then unused).
   Null on failure, with the reason in info->wErrorRet when `info` is given. */
CRV_API HMMIO mmioOpen(const char* path, MMIOINFO* info, uint32_t flags);
/* Frees the handle even when writing the last bytes failed. A memory file's block stays the
   caller's. */
CRV_API MMRESULT mmioClose(HMMIO file, uint32_t flags);
/* The count of bytes read (0 at the end), or -1. */
CRV_API int32_t mmioRead(HMMIO file, void* buffer, int32_t count);
/* `count`, or -1 with nothing written. */
CRV_API int32_t mmioWrite(HMMIO file, const void* buffer, int32_t count);
/* `origin` is SEEK_SET, SEEK_CUR or SEEK_END of <stdio.h>. The new position, or -1 with the
   position unchanged. A memory file cannot be sought beyond
   its end. */
CRV_API int32_t mmioSeek(HMMIO file, int32_t offset, int origin);
CRV_API MMRESULT mmioFlush(HMMIO file, uint32_t flags);
CRV_API MMRESULT mmioGetInfo(HMMIO file, MMIOINFO* info, uint32_t flags);

/* Searches from the current position, within `parent` when it is given, for the chunk that the
   flags name (the next chunk of any id without one), fills `chunk` and leaves the position at
   its data (after the type of "RIFF" and "LIST"). MMIOERR_CHUNKNOTFOUND when the search reaches
   the end. */
CRV_API MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, uint32_t flags);
/* Leaves `chunk` for the byte after it and its pad. A chunk made by mmioCreateChunk first gets
   its real size written over the one it was created with, and its pad byte. */
CRV_API MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, uint32_t flags);
/* Writes the header of a chunk of id ckid (or "RIFF" or "LIST" of type fccType) and size cksize
   at the current position, which then is the chunk's data. */
CRV_API MMRESULT mmioCreateChunk(HMMIO file, MMCKINFO* chunk, uint32_t flags);

#endif
