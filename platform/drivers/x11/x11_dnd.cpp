// The XDND protocol (version 5), target side, on every frame window. The
// source announces itself and its types (XdndEnter), reports positions and
// waits for a status after each, then leaves or drops. The core needs the
// files themselves to answer, so the first position asks for the
// text/uri-list data and its status waits until the data is here; the
// entries are kept for the rest of the drag. A drag whose data does not
// come, is too large or cannot be read is refused throughout.
#include <X11/Xatom.h>

#include "drivers/x11/x11_state.h"
#include "drivers/x11/x11_uri_list.h"
#include "pmdrg.h"

namespace pm {

namespace {

constexpr long xdnd_version = 5;
constexpr int64_t data_wait_ms = 2000;
constexpr long max_types = 1024;

void send_to(X11_state& s, ::Window source, ::Window target, Atom type, long l1, long l2, long l3,
             long l4) {
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.display = s.dpy;
  m.window = source;
  m.message_type = type;
  m.format = 32;
  m.data.l[0] = static_cast<long>(target);
  m.data.l[1] = l1;
  m.data.l[2] = l2;
  m.data.l[3] = l3;
  m.data.l[4] = l4;
  XSendEvent(s.dpy, source, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
  XFlush(s.dpy);
}

void send_to_source(X11_state& s, Atom type, long l1, long l2, long l3, long l4) {
  send_to(s, s.drag.source, s.drag.target, type, l1, l2, l3, l4);
}

bool offers(const X11_drag& d, Atom type) {
  for (Atom t : d.types)
    if (t == type) return true;
  return false;
}

void read_type_list(X11_state& s, ::Window source, std::vector<Atom>& types) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  trap_x_errors();  // the source may be gone already
  int r = XGetWindowProperty(s.dpy, source, s.atoms.xdnd_type_list, 0, max_types, False, XA_ATOM,
                             &type, &format, &count, &after, &data);
  untrap_x_errors(s.dpy);
  if (r == Success && data && type == XA_ATOM && format == 32) {
    auto* atoms = reinterpret_cast<unsigned long*>(data);
    types.assign(atoms, atoms + count);
  }
  if (data) XFree(data);
}

// Asks the core about the last position and tells the source its answer.
void answer_position(X11_state& s, Input_sink& sink) {
  X11_drag& d = s.drag;
  d.answer_pending = false;
  uint16_t indicator = DOR_NEVERDROP;
  if (!d.data_refused) indicator = sink.drag_over(d.x, d.y, d.entries);
  d.accepted = indicator == DOR_DROP;
  // Bit 1: keep sending positions, the answer depends on the window below.
  long flags = (d.accepted ? 1 : 0) | 2;
  send_to_source(s, s.atoms.xdnd_status, flags, 0, 0,
                 d.accepted ? static_cast<long>(s.atoms.xdnd_action_copy) : None);
}

void enter(X11_state& s, const XClientMessageEvent& ev) {
  X11_drag& d = s.drag;
  d = {};
  long version = static_cast<unsigned long>(ev.data.l[1]) >> 24;
  if (version < 3) return;  // older sources speak a different protocol
  d.active = true;
  d.source = static_cast<::Window>(ev.data.l[0]);
  d.target = ev.window;
  if (ev.data.l[1] & 1) {
    read_type_list(s, d.source, d.types);
  } else {
    for (int i = 2; i <= 4; ++i)
      if (ev.data.l[i]) d.types.push_back(static_cast<Atom>(ev.data.l[i]));
  }
}

void position(X11_state& s, const XClientMessageEvent& ev, Input_sink& sink) {
  X11_drag& d = s.drag;
  if (!d.active || static_cast<::Window>(ev.data.l[0]) != d.source) return;
  unsigned long at = static_cast<unsigned long>(ev.data.l[2]);
  d.x = static_cast<int32_t>((at >> 16) & 0xffff);
  d.y = s.pm_y_of_point(static_cast<int>(at & 0xffff));
  if (d.have_entries || d.data_refused) {
    answer_position(s, sink);
    return;
  }
  if (!offers(d, s.atoms.text_uri_list)) {
    // Not files: the core sees one item that is not a file, and says no.
    char* name = XGetAtomName(s.dpy, d.types.empty() ? XA_STRING : d.types.front());
    d.entries = {Drag_entry{false, name ? name : ""}};
    if (name) XFree(name);
    d.have_entries = true;
    answer_position(s, sink);
    return;
  }
  d.answer_pending = true;
  if (d.converting) return;
  d.converting = true;
  d.convert_deadline = monotonic_now_ms() + data_wait_ms;
  Time when = static_cast<Time>(ev.data.l[3]);
  XConvertSelection(s.dpy, s.atoms.xdnd_selection, s.atoms.text_uri_list, s.atoms.vorn_drop_data,
                    d.target, when ? when : CurrentTime);
  XFlush(s.dpy);
}

void leave(X11_state& s, const XClientMessageEvent& ev, Input_sink& sink) {
  if (!s.drag.active || static_cast<::Window>(ev.data.l[0]) != s.drag.source) return;
  s.drag = {};
  sink.drag_leave();
}

// The drag is over once dropped: its state is cleared before the core
// handles the drop, since a message box there runs the loop and another drag
// may begin meanwhile. The source hears how it ended as soon as the target
// says (xdnd_finish_drop), at the latest when the core is done with it.
void drop(X11_state& s, const XClientMessageEvent& ev, Input_sink& sink) {
  X11_drag d = std::move(s.drag);
  s.drag = {};
  if (!d.active || static_cast<::Window>(ev.data.l[0]) != d.source) {
    if (d.active) s.drag = std::move(d);  // not this drag's drop
    return;
  }
  const X11_dropping outer = s.dropping;
  s.dropping = {d.source, d.target};
  bool taken = false;
  if (d.accepted && d.have_entries && !d.data_refused) taken = sink.drop(d.x, d.y, d.entries);
  else sink.drag_leave();
  xdnd_finish_drop(s, taken);
  s.dropping = outer;
}

// The converted data, read whole and at most max_uri_list_bytes of it;
// false when it is missing, in pieces (INCR) or larger.
bool read_drop_data(X11_state& s, std::string& out) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const long longs = static_cast<long>(max_uri_list_bytes / 4);
  int r = XGetWindowProperty(s.dpy, s.drag.target, s.atoms.vorn_drop_data, 0, longs, True,
                             AnyPropertyType, &type, &format, &count, &after, &data);
  bool ok = r == Success && data && format == 8 && type != s.atoms.incr && after == 0;
  if (ok) out.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  if (after > 0) XDeleteProperty(s.dpy, s.drag.target, s.atoms.vorn_drop_data);
  return ok;
}

}  // namespace

void make_drop_target(X11_state& s, X11_native& n) {
  Atom version = xdnd_version;
  XChangeProperty(s.dpy, n.xid, s.atoms.xdnd_aware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&version), 1);
}

void xdnd_client_message(X11_state& s, const XClientMessageEvent& ev, Input_sink& sink) {
  if (ev.format != 32) return;
  Atom t = ev.message_type;
  if (t == s.atoms.xdnd_enter) enter(s, ev);
  else if (t == s.atoms.xdnd_position) position(s, ev, sink);
  else if (t == s.atoms.xdnd_leave) leave(s, ev, sink);
  else if (t == s.atoms.xdnd_drop) drop(s, ev, sink);
}

void xdnd_selection_notify(X11_state& s, const XSelectionEvent& ev, Input_sink& sink) {
  X11_drag& d = s.drag;
  // Any client can send a SelectionNotify: only an answer on our own
  // window, in the property we named, is read (or cleared) there.
  if (ev.selection != s.atoms.xdnd_selection || !s.find_xid(ev.requestor)) return;
  if (ev.property != None && ev.property != s.atoms.vorn_drop_data) return;
  if (!d.active || !d.converting || ev.requestor != d.target) {
    // An answer that comes after we gave up: only its property to clear.
    if (ev.property != None) XDeleteProperty(s.dpy, ev.requestor, ev.property);
    return;
  }
  d.converting = false;
  std::string data;
  if (ev.property == None || !read_drop_data(s, data)) {
    d.data_refused = true;
  } else {
    d.entries = parse_uri_list(data);
    d.have_entries = true;
  }
  if (d.answer_pending) answer_position(s, sink);
}

void xdnd_check_deadline(X11_state& s, Input_sink& sink) {
  X11_drag& d = s.drag;
  if (!d.active || !d.converting || monotonic_now_ms() < d.convert_deadline) return;
  d.converting = false;
  d.data_refused = true;
  if (d.answer_pending) answer_position(s, sink);
}

void xdnd_finish_drop(X11_state& s, bool taken) {
  X11_dropping& d = s.dropping;
  if (!d.source || s.lost) return;
  send_to(s, d.source, d.target, s.atoms.xdnd_finished, taken ? 1 : 0,
          taken ? static_cast<long>(s.atoms.xdnd_action_copy) : None, 0, 0);
  d.source = 0;
}

int64_t xdnd_deadline(const X11_state& s) {
  return s.drag.active && s.drag.converting ? s.drag.convert_deadline : -1;
}

}  // namespace pm
