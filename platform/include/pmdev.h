/* Device services: what a device context's device can do and how fine
   its pels are. */
#ifndef VORN_PMDEV_H
#define VORN_PMDEV_H

#include "pmtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* DevQueryCaps items. */
#define CAPS_HEIGHT 4L
#define CAPS_WIDTH 5L
#define CAPS_VERTICAL_RESOLUTION 8L   /* pels per metre */
#define CAPS_HORIZONTAL_RESOLUTION 9L /* pels per metre */
#define CAPS_HORIZONTAL_FONT_RES 37L  /* dots per inch that text is made for */
#define CAPS_VERTICAL_FONT_RES 38L

/* Fills alArray[0 .. lCount - 1] with items lStart onwards; an item this
   device does not know is 0. FALSE for an unknown device context. */
BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

#ifdef __cplusplus
}
#endif

#endif
