// DevQueryCaps for the device contexts of windows: the display's size and
// the resolution its user set (the driver's, as the controls scale by it),
// so a program can size its own content as the frame around it is sized.
#include <algorithm>

#include "drivers/driver.h"
#include "gpi/ps.h"
#include "pmdev.h"
#include "win/placement.h"

namespace {

LONG caps_item(long long item) {
  const LONG dpi = pm::have_driver() ? std::clamp(pm::driver().dots_per_inch(), 48, 480) : 96;
  switch (item) {
    case CAPS_WIDTH: return pm::desktop_rect().width();
    case CAPS_HEIGHT: return pm::desktop_rect().height();
    case CAPS_HORIZONTAL_RESOLUTION:
    case CAPS_VERTICAL_RESOLUTION: return (dpi * 10000 + 127) / 254;  // an inch is 0.0254 metres
    case CAPS_HORIZONTAL_FONT_RES:
    case CAPS_VERTICAL_FONT_RES: return dpi;
    default: return 0;
  }
}

}  // namespace

extern "C" BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
  if (pm::dc_window(hdc) == 0 || lStart < 0 || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
  for (LONG i = 0; i < lCount; ++i) alArray[i] = caps_item(static_cast<long long>(lStart) + i);
  return TRUE;
}
