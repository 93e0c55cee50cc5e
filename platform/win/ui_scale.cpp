// Scaling the controls' metrics by the display's resolution. Asked of the
// driver every time, which is a virtual call: tests change drivers, and
// with them the resolution, within one process.
#include "win/ui_scale.h"

#include <algorithm>

#include "drivers/driver.h"

namespace pm {

int ui_dpi() {
  if (!have_driver()) return 96;
  return std::clamp(driver().dots_per_inch(), 48, 480);
}

int ui_px(int pels_at_96) {
  if (pels_at_96 <= 0) return pels_at_96;
  return std::max(1, (pels_at_96 * ui_dpi() + 48) / 96);
}

int ui_text_size() { return ui_px(13); }

}  // namespace pm
