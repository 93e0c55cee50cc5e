// RandR's monitors through libXrandr: the server's version asked once per
// connection (monitors came with RandR 1.5), then XRRGetMonitors each time
// the core asks, since RandR changes them while we run.
#include <vector>

#include <X11/extensions/Xrandr.h>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

constexpr int kMajor = 1, kMinor = 5;

bool has_monitors(X11_state& s) {
  if (s.randr_monitors < 0) {
    int event = 0, error = 0, major = 0, minor = 0;
    s.randr_monitors = XRRQueryExtension(s.dpy, &event, &error) &&
                       XRRQueryVersion(s.dpy, &major, &minor) &&
                       (major > kMajor || (major == kMajor && minor >= kMinor));
  }
  return s.randr_monitors > 0;
}

}  // namespace

bool x11_randr_monitors(X11_state& s, std::vector<X11_monitor>& out) {
  out.clear();
  if (!has_monitors(s)) return false;
  int n = 0;
  XRRMonitorInfo* list = XRRGetMonitors(s.dpy, s.root, True, &n);
  if (!list) return false;
  for (int i = 0; i < n; ++i)
    out.push_back({list[i].x, list[i].y, list[i].width, list[i].height, list[i].primary != 0});
  XRRFreeMonitors(list);
  return true;
}

}  // namespace pm
