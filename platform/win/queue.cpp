// Messages: sent ones run the window procedure at once (and may nest), posted
// ones wait in the queue. When the queue is empty the loop reads the
// display's input, then makes WM_PAINT for windows with something to paint,
// then WM_TIMER for timers that are due, then presents what changed and
// waits for the display, and for a close signal (win/close_signals.h) or a
// new time zone (core/local_zone.h) beside it.
#include "win/queue.h"

#include "core/local_zone.h"
#include "gpi/text.h"
#include "win/close_signals.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/timers.h"
#include "win/top_level.h"
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

int64_t now_ms() { return driver().monotonic_ms(); }

// Calls a window procedure, noting for WinInSendMsg whether the message was sent.
static MRESULT call_proc(Window& w, ULONG msg, MPARAM mp1, MPARAM mp2, bool sent) {
  Win_state& s = state();
  bool outer = s.in_send;
  s.in_send = sent;
  ++s.send_depth;
  MRESULT r = w.proc ? w.proc(w.hwnd, msg, mp1, mp2) : MRVOID;
  --s.send_depth;
  s.in_send = outer;
  return r;
}

MRESULT send_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = find_window(hwnd);
  if (!w) return MRVOID;
  return call_proc(*w, msg, mp1, mp2, true);
}

void post_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QMSG q{};
  q.hwnd = hwnd;
  q.msg = msg;
  q.mp1 = mp1;
  q.mp2 = mp2;
  q.time = static_cast<ULONG>(now_ms());
  state().queue.push_back(q);
}

static bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
  if (filter && m.hwnd != filter) return false;
  if (first == 0 && last == 0) return true;
  if (first <= last) return m.msg >= first && m.msg <= last;
  return m.msg >= first || m.msg <= last;  // a wrapped range excludes the middle
}

// Whether the display's input has been read since the queue last handed out
// a message: input outranks WM_PAINT and WM_TIMER, so before making either
// the queue looks at the display unless it has just done so.
static bool input_fresh = false;

// The display's input, and what the queue watches beside it.
static void read_input(int64_t timeout_ms) {
  Watched watched[] = {{close_signal_fd()}, {local_zone_fd()}};
  driver().wait(input_sink(), timeout_ms, watched);
  input_fresh = true;
  // A new zone shows at the next tick, which reads the time again.
  if (watched[1].ready) take_local_zone_change();
  if (watched[0].ready && take_close_signals()) input_sink().close_all_requested();
}

// Makes the WM_PAINT or WM_TIMER that is next for `filter`, without using up
// the due timer.
static bool make_message(QMSG& out, HWND filter, ULONG first, ULONG last) {
  QMSG m{};
  m.hwnd = filter;
  m.msg = WM_PAINT;
  if (matches(m, filter, first, last))
    if (Window* w = next_window_to_paint(filter)) {
      out = m;
      out.hwnd = w->hwnd;
      out.time = static_cast<ULONG>(now_ms());
      return true;
    }
  m.msg = WM_TIMER;
  return matches(m, filter, first, last) && take_due_timer(out, filter, false);
}

// Finds the next message in PM's order: posted messages, input, WM_PAINT,
// WM_TIMER. Waits for the display when `wait` is set and nothing is there;
// without `wait` it looks at the display once before giving up.
static bool next_message(QMSG& out, HWND filter, ULONG first, ULONG last, bool remove, bool wait) {
  Win_state& s = state();
  bool looked = false;
  for (;;) {
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
      if (!matches(*it, filter, first, last)) continue;
      out = *it;
      if (remove) s.queue.erase(it);
      input_fresh = false;
      return true;
    }
    // Without the display nothing more comes: once the closes it asked for
    // have run their course, the program ends.
    if (s.queue.empty() && display_gone_and_idle()) {
      post_message(0, WM_QUIT, 0, 0);
      continue;
    }
    QMSG made{};
    bool have = make_message(made, filter, first, last);
    if (have ? !input_fresh : (!wait && !looked)) {
      read_input(0);
      looked = true;
      continue;
    }
    if (have) {
      if (remove && made.msg == WM_TIMER) take_due_timer(made, filter, true);
      out = made;
      input_fresh = false;
      return true;
    }
    present_all();
    if (!wait) return false;
    text::release_faces();
    QMSG timer{};
    timer.msg = WM_TIMER;
    int64_t deadline = matches(timer, 0, first, last) ? next_timer_deadline(filter) : -1;
    int64_t timeout = deadline < 0 ? -1 : std::max<int64_t>(0, deadline - now_ms());
    read_input(timeout);
  }
}

void pump_until(int64_t until_ms) {
  Win_state& s = state();
  for (;;) {
    QMSG m;
    if (next_message(m, 0, 0, 0, true, false)) {
      if (m.msg == WM_QUIT) {
        s.queue.push_front(m);  // left for the loop that owns it
        return;
      }
      WinDispatchMsg(s.hab, &m);
      continue;
    }
    int64_t now = now_ms();
    if (now >= until_ms) return;
    int64_t deadline = next_timer_deadline(0);
    int64_t stop = deadline < 0 ? until_ms : std::min(deadline, until_ms);
    read_input(std::max<int64_t>(0, stop - now));
  }
}

bool modal_loop(bool (*done)(void*), void* ctx) {
  Win_state& s = state();
  ++s.modal_depth;
  bool ok = true;
  while (!done(ctx)) {
    QMSG m;
    if (!WinGetMsg(s.hab, &m, 0, 0, 0)) {
      post_message(0, WM_QUIT, m.mp1, m.mp2);  // the outer loop must see it too
      ok = false;
      break;
    }
    WinDispatchMsg(s.hab, &m);
  }
  --s.modal_depth;
  return ok;
}

}  // namespace pm

using namespace pm;

extern "C" {

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return send_message(hwnd, msg, mp1, mp2);
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (state().hmq == 0) return FALSE;
  if (hwnd != 0 && !find_window(hwnd)) return FALSE;
  post_message(hwnd, msg, mp1, mp2);
  return TRUE;
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hmq == 0 || hmq != state().hmq) return FALSE;
  post_message(0, msg, mp1, mp2);
  return TRUE;
}

BOOL APIENTRY WinGetMsg(HAB hab, PQMSG q, HWND filter, ULONG first, ULONG last) {
  Win_state& s = state();
  if (!q || hab == 0 || hab != s.hab || s.hmq == 0) return FALSE;
  next_message(*q, filter, first, last, true, true);
  s.msg_time = q->time;
  return q->msg != WM_QUIT;
}

BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG q, HWND filter, ULONG first, ULONG last, ULONG fl) {
  Win_state& s = state();
  if (!q || hab == 0 || hab != s.hab || s.hmq == 0) return FALSE;
  return next_message(*q, filter, first, last, (fl & PM_REMOVE) != 0, false);
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG q) {
  if (!q) return MRVOID;
  Window* w = find_window(q->hwnd);
  if (!w) return MRVOID;
  state().msg_time = q->time;
  return call_proc(*w, q->msg, q->mp1, q->mp2, false);
}

ULONG APIENTRY WinQueryMsgTime(HAB) { return state().msg_time; }

BOOL APIENTRY WinInSendMsg(HAB) { return state().in_send ? TRUE : FALSE; }

}  // extern "C"
