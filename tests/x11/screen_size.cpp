/*
 * Gives the server's first output a mode of the asked size, drives it from the first CRTC and
 * resizes the screen to match. Xlib reports errors through a callback, so a temporary handler
 * keeps the first code in a shared variable; success needs both a good CRTC status and no code
 * there.
 */
#include "screen_size.h"

#include <cstring>

#include <X11/extensions/Xrandr.h>

namespace vorn_test {

namespace {

int refused = 0;
int note_error(Display*, XErrorEvent* e) {
  if (!refused) refused = e->error_code;
  return 0;
}

}  // namespace

bool set_screen_size(Display* dpy, int width, int height, std::string& why) {
  int event_base, error_base;
  if (!XRRQueryExtension(dpy, &event_base, &error_base)) {
    why = "the server has no RandR";
    return false;
  }
  ::Window root = DefaultRootWindow(dpy);
  XRRScreenResources* res = XRRGetScreenResources(dpy, root);
  if (!res || res->noutput < 1 || res->ncrtc < 1) {
    if (res) XRRFreeScreenResources(res);
    why = "the server has no output to give a mode";
    return false;
  }
  // Errors of requests made earlier still go to the old handler and are not counted here.
  XSync(dpy, False);
  refused = 0;
  auto old_handler = XSetErrorHandler(note_error);
  std::string name = std::to_string(width) + "x" + std::to_string(height) + "_test";
  XRRModeInfo mode{};
  mode.width = width;
  mode.height = height;
  mode.hTotal = width;
  mode.vTotal = height;
  // The totals leave no blanking, so this clock gives 60 frames a second.
  mode.dotClock = 60ul * width * height;
  mode.name = name.data();
  mode.nameLength = static_cast<unsigned>(name.size());
  RRMode id = XRRCreateMode(dpy, root, &mode);
  XRRAddOutputMode(dpy, res->outputs[0], id);
  Status set = XRRSetCrtcConfig(dpy, res, res->crtcs[0], CurrentTime, 0, 0, id, RR_Rotate_0,
                                res->outputs, 1);
  XRRSetScreenSize(dpy, root, width, height, width / 4, height / 4);
  // Errors arrive late; this round trip brings them in before the old handler is put back.
  XSync(dpy, False);
  XSetErrorHandler(old_handler);
  XRRFreeScreenResources(res);
  if (set != RRSetConfigSuccess || refused) {
    why = "the server refused a " + name + " screen (error " + std::to_string(refused) + ")";
    return false;
  }
  return true;
}

}  // namespace vorn_test
