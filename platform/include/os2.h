/* The one header a program includes: every service of the PM layer.

   The layer under it lives in platform/: win/ (windows, messages, frames,
   timers, menus, message boxes), gpi/ (presentation spaces and raster
   drawing, bitmaps, palettes, text), prf/ (the user profile), drg/ (drag and
   drop) and drivers/ (the display: x11/ for a desktop, headless/ for tests).
   Start reading at platform/win/window.h. */
#ifndef VORN_OS2_H
#define VORN_OS2_H

#include "pmtypes.h"
#include "pmwin.h"
#include "pmgpi.h"
#include "pmshl.h"
#include "pmdrg.h"
#include "pmmem.h"

#endif
