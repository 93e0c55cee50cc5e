// Message sequences of a frame's client, from creation to closing, compared
// with tables; sending nests, posting queues, WM_PAINT waits for an empty queue.

#include "msg_log.h"
#include "pm_fixture.h"

using test::Logged;
using test::message_log;
using test::messages_of;

namespace {

// One expected log entry. `sent` is true for a message delivered by a direct call and false for
// one that came through the queue; the window is left out because each list is taken for a single
// one.
struct Expect {
  ULONG msg;
  bool sent;
  ULONG mp1;
  ULONG mp2;
};

// Compares entry by entry after the lengths agree. A length mismatch ends only this helper, as a
// fatal assertion returns from the function it stands in, and the calling test goes on.
void expect_sequence(const std::vector<Logged>& got, const std::vector<Expect>& want) {
  std::vector<Logged> w;
  // The wanted entries are turned into log entries, with 0 for the window, just so that both lists
  // can be printed in the same form.
  for (const Expect& e : want) w.push_back({0, e.msg, e.sent, e.mp1, e.mp2});
  ASSERT_EQ(got.size(), want.size()) << "got:\n"
                                     << test::describe(got) << "want:\n"
                                     << test::describe(w);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].msg, want[i].msg) << "message " << i << "\n" << test::describe(got);
    EXPECT_EQ(got[i].sent, want[i].sent) << "message " << i << "\n" << test::describe(got);
    EXPECT_EQ(got[i].mp1, want[i].mp1) << "message " << i << "\n" << test::describe(got);
    EXPECT_EQ(got[i].mp2, want[i].mp2) << "message " << i << "\n" << test::describe(got);
  }
}

class Messages : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    // The log outlives a single test, so entries from an earlier one have to be dropped before any
    // window of this one is created.
    message_log().clear();
    ASSERT_TRUE(WinRegisterClass(hab, "logged", test::logging_proc, CS_SIZEREDRAW, 4));
  }
  // Returns the frame and leaves its client in `client`. The caller destroys the frame; a second
  // call would overwrite the first client's handle.
  HWND make_frame(ULONG style = WS_VISIBLE,
                  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX) {
    HWND f = WinCreateStdWindow(HWND_DESKTOP, style, &flags, "logged", "Title", 0, 0, 0, &client);
    return f;
  }
  HWND client = 0;
};

TEST_F(Messages, CreatingPlacingPaintingAndClosingAFrame) {
  HWND frame = make_frame();
  ASSERT_NE(frame, 0u);
  ASSERT_NE(client, 0u);
  // Only these messages are compared, so others may come in between. The expected mp2 of WM_CREATE
  // cannot be known beforehand and is read from the log's first entry, which requires WM_CREATE to
  // be the first message logged.
  const std::vector<ULONG> interesting = {WM_CREATE, WM_SIZE,    WM_SHOW, WM_PAINT,
                                          WM_CLOSE,  WM_DESTROY, WM_TIMER};
  // Created with no size: WM_CREATE and the show, nothing to paint yet.
  // The client is made visible inside its still hidden frame.
  expect_sequence(messages_of(client, interesting),
                  {{WM_CREATE, true, 0, message_log()[0].mp2}, {WM_SHOW, true, TRUE, 0}});

  message_log().clear();
  // The frame takes 8 of the 208 pels across and 30 of the 230 up, which leaves a client of 200 x
  // 200. The new size is packed into mp2, width in the low half and height in the high half.
  WinSetWindowPos(frame, 0, 50, 60, 208, 230, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  // The client gets its size at once, inside the call, old size then new.
  expect_sequence(messages_of(client, interesting), {{WM_SIZE, true, 0, 200 | (200u << 16)}});

  message_log().clear();
  WinPostMsg(client, WM_USER, MPFROMLONG(7), 0);
  run_pending();
  // The posted message comes first; the paint only when the queue is empty.
  expect_sequence(messages_of(client, {WM_USER, WM_PAINT}),
                  {{WM_USER, false, 7, 0}, {WM_PAINT, false, 0, 0}});

  // Emptied before each step, so that every table lists only what that step caused.
  message_log().clear();
  WinPostMsg(client, WM_CLOSE, 0, 0);
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
  WinDispatchMsg(hab, &q);
  // Default processing of WM_CLOSE posts WM_QUIT, which ends the loop.
  EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
  // WinGetMsg fills in the message even when it returns FALSE, so the reason for the loop's end
  // can be checked.
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
  // The loop is over by now, yet WM_DESTROY still arrives, because it is sent and does not pass
  // through the queue.
  WinDestroyWindow(frame);
  expect_sequence(messages_of(client, interesting),
                  {{WM_CLOSE, false, 0, 0}, {WM_DESTROY, true, 0, 0}});
}

TEST_F(Messages, SentMessagesNestAndReturnTheirResult) {
  HWND frame = make_frame();
  // The procedure below is a lambda without captures, so what it needs to reach has to be static.
  static HWND inner_target;
  static std::vector<int> order;
  order.clear();
  inner_target = client;
  auto proc = [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
    if (m == WM_USER) {
      order.push_back(1);
      // Sends to the very window that is handling WM_USER. The inner call runs to its end before 3
      // is noted, giving 1, 2, 3, and its 41 plus 1 becomes the outer result of 42.
      MRESULT r = WinSendMsg(inner_target, WM_USER + 1, 0, 0);
      order.push_back(3);
      return MRFROMLONG(LONGFROMMR(r) + 1);
    }
    if (m == WM_USER + 1) {
      order.push_back(2);
      return MRFROMLONG(41);
    }
    return WinDefWindowProc(h, m, a, b);
  };
  // Replaces the logging procedure, and the new one passes other messages straight to default
  // processing, so they no longer reach the log.
  WinSubclassWindow(client, proc);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, WM_USER, 0, 0)), 42u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(WinSendMsg(0x12345, WM_USER, 0, 0), MRVOID);  // no such window
  WinDestroyWindow(frame);
}

TEST_F(Messages, PaintIsMadeOncePerInvalidationAndOnlyWhenTheQueueIsEmpty) {
  HWND frame = make_frame();
  WinSetWindowPos(frame, 0, 0, 0, 100, 100, SWP_SIZE | SWP_SHOW);
  // Uses up the paint caused by showing the frame, so that the one counted later stems from the
  // two invalidations alone.
  run_pending();
  message_log().clear();
  // The rectangles do not touch, yet both must be covered by a single WM_PAINT. The messages
  // posted after them still come first.
  RECTL a{0, 0, 10, 10}, b{20, 20, 30, 30};
  WinInvalidateRect(client, &a, FALSE);
  WinInvalidateRect(client, &b, FALSE);
  for (int i = 0; i < 3; ++i) WinPostMsg(client, WM_USER, MPFROMLONG(i), 0);
  run_pending();
  auto got = messages_of(client, {WM_USER, WM_PAINT});
  expect_sequence(got, {{WM_USER, false, 0, 0},
                        {WM_USER, false, 1, 0},
                        {WM_USER, false, 2, 0},
                        {WM_PAINT, false, 0, 0}});
  RECTL r;
  // Handling the one WM_PAINT has to leave nothing to paint, or another would follow.
  EXPECT_FALSE(WinQueryUpdateRect(client, &r));
  WinDestroyWindow(frame);
}

TEST_F(Messages, DestroyingAFrameDestroysItsChildrenWithTheirWordsReadable) {
  HWND frame = make_frame();
  static std::vector<std::pair<HWND, PVOID>> destroyed;
  destroyed.clear();
  int marker = 0;
  // The address of a local serves as a recognisable value: it must be readable during WM_DESTROY
  // and give null once the window is gone.
  WinSetWindowPtr(client, 0, &marker);
  WinSubclassWindow(client, [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
    if (m == WM_DESTROY) destroyed.push_back({h, WinQueryWindowPtr(h, 0)});
    return WinDefWindowProc(h, m, a, b);
  });
  HWND title = WinWindowFromID(frame, FID_TITLEBAR);
  EXPECT_TRUE(WinIsWindow(hab, title));
  EXPECT_TRUE(WinDestroyWindow(frame));
  // Only the client was subclassed, so one entry means that it heard WM_DESTROY exactly once.
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed[0].second, &marker);
  EXPECT_FALSE(WinIsWindow(hab, client));
  EXPECT_FALSE(WinIsWindow(hab, title));
  EXPECT_FALSE(WinIsWindow(hab, frame));
  EXPECT_EQ(WinQueryWindowPtr(client, 0), nullptr);
}

// WM_DESTROY reaches a window while its children still exist, then each
// child, top of the z-order first, then the windows it owns.
TEST_F(Messages, DestroyGoesToTheWindowBeforeItsChildrenAndOwnedWindows) {
  HWND frame = make_frame();
  auto child = [](HWND parent, HWND owner, ULONG id) {
    return WinCreateWindow(parent, "logged", "", WS_VISIBLE, 0, 0, 10, 10, owner, HWND_TOP, id,
                           nullptr, nullptr);
  };
  // Both are created at HWND_TOP, so the later one ends up above the earlier, and `upper` is
  // destroyed before `lower`.
  HWND lower = child(client, 0, 1), upper = child(client, 0, 2);
  HWND grandchild = child(upper, 0, 3);
  // Its parent is HWND_OBJECT, so only ownership ties it to the client. It has to be destroyed all
  // the same, and last.
  HWND owned = child(HWND_OBJECT, client, 4);
  ASSERT_TRUE(lower && upper && grandchild && owned);
  struct Heard {
    HWND hwnd;
    bool children_alive;
  };
  static std::vector<Heard> heard;
  heard.clear();
  auto note = [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
    if (m == WM_DESTROY) {
      bool alive = true;
      // Walks the children from the top. With no child the loop leaves `alive` true, so the entry
      // also demands that one exists; windows without children are therefore recorded as false.
      for (HWND c = WinQueryWindow(h, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
        alive = alive && WinIsWindow(0, c) && WinQueryWindow(c, QW_PARENT) == h;
      heard.push_back({h, alive && WinQueryWindow(h, QW_TOP) != 0});
    }
    return test::logging_proc(h, m, a, b);
  };
  for (HWND h : {client, lower, upper, grandchild, owned}) WinSubclassWindow(h, note);
  ASSERT_TRUE(WinDestroyWindow(client));
  std::vector<HWND> order;
  for (const Heard& h : heard) order.push_back(h.hwnd);
  // Depth first: `upper` is followed by its own child before `lower` has its turn.
  EXPECT_EQ(order, (std::vector<HWND>{client, upper, grandchild, lower, owned}));
  // The client and `upper` have children; each still had them when told.
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_TRUE(heard[0].children_alive);
  EXPECT_TRUE(heard[1].children_alive);
  for (HWND h : order) EXPECT_FALSE(WinIsWindow(hab, h));
  // Destroying the client must not climb to its parent.
  EXPECT_TRUE(WinIsWindow(hab, frame));
  WinDestroyWindow(frame);
}

TEST_F(Messages, WindowWordsStartAtZeroAndHoldAPointer) {
  HWND frame = make_frame();
  EXPECT_EQ(WinQueryWindowPtr(client, QWL_USER), nullptr);
  // Left without a value on purpose, since only its address is stored and compared.
  int x;
  EXPECT_TRUE(WinSetWindowPtr(client, QWL_USER, &x));
  EXPECT_EQ(WinQueryWindowPtr(client, QWL_USER), &x);
  EXPECT_FALSE(WinSetWindowPtr(client, 4, &x));  // only 4 bytes of words
  EXPECT_FALSE(WinSetWindowPtr(client, -8, &x));
  WinDestroyWindow(frame);
}

TEST_F(Messages, FrameWithoutShellPositionStartsAtTheOriginWithNoSize) {
  HWND frame = make_frame(WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER);
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
  EXPECT_EQ(swp.x, 0);
  EXPECT_EQ(swp.y, 0);
  EXPECT_EQ(swp.cx, 0);
  EXPECT_EQ(swp.cy, 0);
  // Visible is a matter of state, not of area: the frame counts as visible at 0 x 0.
  EXPECT_TRUE(WinIsWindowVisible(frame));
  HWND shell = 0;
  ULONG fl = FCF_TITLEBAR | FCF_SHELLPOSITION;
  HWND f2 = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "logged", "x", 0, 0, 0, &shell);
  WinQueryWindowPos(f2, &swp);
  // The size chosen for FCF_SHELLPOSITION is left open; the test asks only that there is one.
  EXPECT_GT(swp.cx, 0);
  EXPECT_GT(swp.cy, 0);
  WinDestroyWindow(f2);
  WinDestroyWindow(frame);
}

}  // namespace
