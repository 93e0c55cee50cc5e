/* Basic types of the PM layer: integers, handles, rectangles, points and the
   message parameter packing macros. Handles are 32-bit numbers that index the
   platform's own tables, so a stale or foreign handle is caught, never
   dereferenced. */
#ifndef VORN_PMTYPES_H
#define VORN_PMTYPES_H

#include <stdint.h>

typedef char CHAR;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
/* Exactly 32 bits, also where the C type long has 64; structures laid over file bytes, such as
   BITMAPINFOHEADER2, depend on it. */
typedef int32_t LONG;
typedef uint32_t ULONG;
/* A 32-bit integer, not the C++ bool: a nonzero value other than 1 counts as true in a condition
   but does not equal TRUE. */
typedef ULONG BOOL;
typedef void VOID;
typedef char* PSZ;
typedef const char* PCSZ;
typedef char* PCH;
typedef LONG FIXED;
typedef ULONG APIRET;
typedef ULONG ERRORID;

typedef BYTE* PBYTE;
typedef CHAR* PCHAR;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef BOOL* PBOOL;
typedef void* PVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

#define EXPENTRY
#define APIENTRY

/* The handle types below are all this same integer, so the compiler does not notice a window
   handle passed for a presentation space. */
typedef ULONG LHANDLE;
#define NULLHANDLE ((LHANDLE)0)

typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HDC;
typedef LHANDLE HPS;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPAL;
typedef LHANDLE HMODULE;
typedef LHANDLE HPOINTER;
typedef LHANDLE HSTR;
typedef LHANDLE HINI;
typedef LHANDLE HRGN;

typedef HAB* PHAB;
typedef HWND* PHWND;

/* Message parameters carry either a 32-bit value or a pointer, so they are
   pointer-sized; the packing macros go through uintptr_t. */
typedef void* MPARAM;
typedef void* MRESULT;
typedef MPARAM* PMPARAM;

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(void*)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(USHORT)(UCHAR)(c))
/* The USHORT cast stops sign extension: -1 is packed as 0xFFFF, leaving the upper bits clear. */
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
/* The short takes the low half, c1 bits 16 to 23 and c2 bits 24 to 31: (0x1234, 0x56, 0x78) packs
   to 0x78561234. */
#define MPFROMSH2CH(s, c1, c2)                                             \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | ((ULONG)(UCHAR)(c1) << 16) | \
                       ((ULONG)(UCHAR)(c2) << 24)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((void*)(mp))
/* Keeps the low 32 bits only, as LONGFROMMP does; where pointers are wider, a pointer must be
   taken out with PVOIDFROMMP. */
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
/* Bytes are numbered from the lowest: 0x78561234 gives 0x34, 0x12, 0x56 and 0x78 for CHAR1 to
   CHAR4. */
#define CHAR1FROMMP(mp) ((UCHAR)((ULONG)(uintptr_t)(mp)))
#define CHAR2FROMMP(mp) ((UCHAR)((ULONG)(uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((ULONG)(uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((ULONG)(uintptr_t)(mp) >> 24))
/* The result is unsigned, so a negative value needs a cast to SHORT: -5 packed by MPFROM2SHORT
   comes back as 65531. */
#define SHORT1FROMMP(mp) ((USHORT)(ULONG)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((ULONG)(uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRVOID ((MRESULT)0)
#define MRFROMP(p) ((MRESULT)(void*)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) \
  ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((void*)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(ULONG)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((ULONG)(uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

/* 16.16 fixed point: (1, 0x8000) is 1.5. The fraction always adds upwards, so (-1, 0x8000) is
   -0.5, and FIXEDINT of that gives -1, not 0. */
#define MAKEFIXED(intpart, fractpart) \
  ((FIXED)(((ULONG)(USHORT)(intpart) << 16) | (USHORT)(fractpart)))
#define FIXEDINT(fx) ((SHORT)((fx) >> 16))
#define FIXEDFRAC(fx) ((USHORT)(fx))
/* The low half comes first: (0x5678, 0x1234) makes 0x12345678. */
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

/* The bottom edge is stored before the top one, which matters to initializers that list the values
   in order. */
typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

#endif
