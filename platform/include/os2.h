/* The one header a program includes: every service of the PM layer.

   pmtypes.h  the types, handles and macros of every call
   pmwin.h    windows, messages, frames, timers, menus, message boxes
   pmgpi.h    presentation spaces, drawing, bitmaps, palettes
   pmdev.h    what a device context's device is (DevQueryCaps)
   pmshl.h    the user profile (Prf*)
   pmdrg.h    drag and drop (Drg*)
   pmmem.h    memory (DosAllocMem, DosFreeMem)

   The layer under it lives in platform/ (platform/README.md has its map):
   win/ (windows, messages, frames, timers), controls/ (menus, message
   boxes and the frame's controls), gpi/ (presentation spaces, raster
   drawing, bitmaps, palettes, text), prf/ (the user profile), drg/ (drag
   and drop), drivers/ (the display: x11/ for a desktop, headless/ for
   tests) and core/ (surfaces, regions, pel memory). */
#ifndef VORN_OS2_H
#define VORN_OS2_H

#include "pmdev.h"
#include "pmdrg.h"
#include "pmgpi.h"
#include "pmmem.h"
#include "pmshl.h"
#include "pmtypes.h"
#include "pmwin.h"

#endif
