// Reading a bitmap file into a bitmap for a presentation space and, for
// pictures of 1 to 8 bits per pel, a palette selected into it.
#ifndef VORN_READBM_H
#define VORN_READBM_H

#include <os2.h>

// Returns the bitmap, or 0 when the file cannot be read as one; width and
// height are set once the whole file has been read.
HBITMAP Read_bitmap(HAB hab, HPS hps, char* file_name, ULONG& width, ULONG& height);

#endif
