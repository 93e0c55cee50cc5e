/* Memory for a program: DosAllocMem and DosFreeMem. A block of 1 MiB or
   more has all its pages put in when it is allocated, so that reading a
   large file into it costs no page fault per 4 KiB. */
#ifndef VORN_PMMEM_H
#define VORN_PMMEM_H

#include "pmtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PAG_READ 0x0001UL
#define PAG_WRITE 0x0002UL
#define PAG_COMMIT 0x0010UL

#ifndef NO_ERROR
#define NO_ERROR 0UL
#endif
#define ERROR_NOT_ENOUGH_MEMORY 8UL
#define ERROR_INVALID_PARAMETER 87UL
#define ERROR_INVALID_ADDRESS 487UL

/* Allocates cb bytes (more than 0), readable and writable, committed: flag
   holds PAG_READ, PAG_WRITE and PAG_COMMIT (executable or guard pages are
   refused). *ppb is the block, or untouched on failure. */
APIRET APIENTRY DosAllocMem(PVOID* ppb, ULONG cb, ULONG flag);
/* Frees a block from DosAllocMem; ERROR_INVALID_ADDRESS for anything else. */
APIRET APIENTRY DosFreeMem(PVOID pb);

#ifdef __cplusplus
}
#endif

#endif
