// The places we ask for a native window, and what the window manager made
// of them, read from the configures that answer them. Most managers carry a
// request out and say so. A tiling manager keeps a window in its tile and
// answers with the tile (ICCCM 4.1.5), as one that holds a window maximised
// answers with that: the size is the manager's, no place of the user's, and
// the core hears that the frame is held. A manager may also put a window
// it takes in elsewhere than asked (fvwm puts it lower by its border's
// height); that first place is asked for once more, never again, so that a
// manager which insists is not fought.
#include <algorithm>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// A manager answers at once; a configure long after the request is a move
// of its own (the user's keys, a new tile layout), not an answer.
constexpr int64_t kAnswerMs = 1500;

bool same_size(const Rect& a, const Rect& b) {
  return a.width() == b.width() && a.height() == b.height();
}

void ask(X11_state& s, X11_native& n, const Rect& r) {
  note_asked(s, n, r, true);
  XMoveResizeWindow(s.dpy, n.xid, r.x0, s.x_y_of_rect(r), r.width(), r.height());
  XFlush(s.dpy);
}

}  // namespace

void note_asked(X11_state& s, X11_native& n, const Rect& r, bool listed) {
  const int64_t now = monotonic_now_ms();
  // Requests carried out without a word (the place did not change) are
  // never answered: they must not be taken for the answer to a later one.
  if (now - n.asked_at >= kAnswerMs) n.placing.clear();
  if (listed) {
    if (n.placing.size() >= 8) n.placing.erase(n.placing.begin());
    n.placing.push_back(r);
    n.place_serial = NextRequest(s.dpy);
  }
  n.asked = r;
  n.asked_at = now;
  (listed ? n.awaiting : n.map_answer_due) = true;
}

bool take_answer(X11_state& s, X11_native& n, const Rect& r, Input_sink& sink) {
  const bool answering =
      (n.awaiting || n.map_answer_due) && monotonic_now_ms() - n.asked_at < kAnswerMs;
  auto asked = std::find(n.placing.begin(), n.placing.end(), r);
  if (asked != n.placing.end()) {
    // The answer to a request of ours; an older one than the latest is stale.
    bool latest = asked + 1 == n.placing.end();
    n.placing.erase(n.placing.begin(), asked + 1);
    if (!latest) return false;
    n.awaiting = false;
    if (n.tiled) {  // carried out as asked: the manager lets the window float now
      n.tiled = false;
      tell_state(s, n, sink, n.maximized, n.minimized);
    }
    return true;
  }
  n.placing.clear();
  n.awaiting = n.map_answer_due = false;
  if (n.kind != Native_kind::frame) return true;
  // A manager places a window it takes in before it maps it: a move
  // after the map is someone's own (a pager, a script), to be followed.
  if (!n.viewable && same_size(r, n.asked) && !n.corrected && !n.user_moved) {
    n.corrected = true;
    ask(s, n, n.asked);
    return false;
  }
  if (answering && !same_size(r, n.asked)) {
    manager_holds(s, n, sink);
  } else if (!answering && n.tiled && same_size(r, n.asked)) {
    // The manager gave the window back its own size: it floats now.
    n.tiled = false;
    tell_state(s, n, sink, n.maximized, n.minimized);
  }
  return true;
}

}  // namespace pm
