// RandR's monitors, asked for on Xlib's own connection with the protocol's
// two requests (QueryVersion once, then GetMonitors), the way an extension
// library does it. libXrandr would do the same, but loading it (with the
// libXext and libXrender it needs) and its start-up round trips cost the
// start more than the whole of what it would do for us here.
#include <cstring>
#include <vector>

#include "drivers/x11/x11_state.h"

// After the C++ headers: Xlib's internal header defines min and max.
#include <X11/Xlibint.h>
#include <X11/extensions/randrproto.h>
#undef min
#undef max

namespace pm {

namespace {

// Monitors came with RandR 1.5.
constexpr CARD32 kMajor = 1, kMinor = 5;
// A reply longer than this (in 4-byte words) is not a list of monitors.
constexpr CARD32 kMaxWords = 1u << 20;

// The extension's major opcode when the server has RandR 1.5 or later, else
// 0; asked once per connection.
int randr_opcode(X11_state& s) {
  if (s.randr_opcode >= 0) return s.randr_opcode;
  s.randr_opcode = 0;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(s.dpy, "RANDR", &opcode, &event, &error)) return 0;
  Display* dpy = s.dpy;
  LockDisplay(dpy);
  xRRQueryVersionReq* req;
  GetReq(RRQueryVersion, req);
  req->reqType = static_cast<CARD8>(opcode);
  req->randrReqType = X_RRQueryVersion;
  req->majorVersion = kMajor;
  req->minorVersion = kMinor;
  xRRQueryVersionReply rep;
  const bool answered = _XReply(dpy, reinterpret_cast<xReply*>(&rep), 0, xTrue) != 0;
  UnlockDisplay(dpy);
  SyncHandle();
  if (answered && (rep.majorVersion > kMajor || (rep.majorVersion == kMajor && rep.minorVersion >= kMinor)))
    s.randr_opcode = opcode;
  return s.randr_opcode;
}

}  // namespace

bool x11_randr_monitors(X11_state& s, std::vector<X11_monitor>& out) {
  out.clear();
  const int opcode = randr_opcode(s);
  if (!opcode) return false;
  Display* dpy = s.dpy;
  LockDisplay(dpy);
  xRRGetMonitorsReq* req;
  GetReq(RRGetMonitors, req);
  req->reqType = static_cast<CARD8>(opcode);
  req->randrReqType = X_RRGetMonitors;
  req->window = static_cast<CARD32>(s.root);
  req->get_active = xTrue;
  xRRGetMonitorsReply rep;
  std::vector<unsigned char> data;
  bool ok = _XReply(dpy, reinterpret_cast<xReply*>(&rep), 0, xFalse) != 0;
  if (ok && rep.length > kMaxWords) {
    _XEatDataWords(dpy, rep.length);
    ok = false;
  } else if (ok) {
    data.resize(size_t{rep.length} * 4);
    _XRead(dpy, reinterpret_cast<char*>(data.data()), static_cast<long>(data.size()));
  }
  UnlockDisplay(dpy);
  SyncHandle();
  if (!ok) return false;
  // Each monitor is its fixed part and then the ids of its outputs.
  size_t at = 0;
  for (CARD32 i = 0; i < rep.nmonitors && at + sz_xRRMonitorInfo <= data.size(); ++i) {
    xRRMonitorInfo m;
    std::memcpy(&m, data.data() + at, sz_xRRMonitorInfo);
    at += sz_xRRMonitorInfo + size_t{m.noutput} * 4;
    out.push_back({m.x, m.y, m.width, m.height, m.primary != 0});
  }
  return true;
}

}  // namespace pm
