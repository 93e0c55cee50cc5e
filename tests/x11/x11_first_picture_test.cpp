// The first picture of a frame through the whole window layer on the X11
// driver: the window is mapped only once its client has painted, the
// screen never shows the surface's unpainted grey, and each pel goes to
// the server once up to the first complete picture.
#include <algorithm>

#include "win/queue.h"
#include "win/window.h"
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

// The client paints stripes of four colours, none of them the grey of an
// unpainted surface; while it paints it notes whether the server already
// has its frame mapped.
Display* painting_peer = nullptr;
::Window painted_frame = 0;
int paints = 0, paints_while_mapped = 0;
const LONG stripe_colours[] = {CLR_RED, CLR_BLUE, CLR_GREEN, CLR_YELLOW};
const uint32_t stripe_pels[] = {0xff0000, 0x0000ff, 0x00ff00, 0xffff00};
constexpr uint32_t unpainted = 0xc0c0c0;

MRESULT EXPENTRY striped_proc(HWND h, ULONG m, MPARAM a, MPARAM b) {
  if (m != WM_PAINT) return WinDefWindowProc(h, m, a, b);
  ++paints;
  XWindowAttributes attrs;
  if (painting_peer && painted_frame &&
      XGetWindowAttributes(painting_peer, painted_frame, &attrs) && attrs.map_state != IsUnmapped)
    ++paints_while_mapped;
  RECTL r;
  HPS ps = WinBeginPaint(h, NULLHANDLE, &r);
  WinQueryWindowRect(h, &r);
  const LONG w = r.xRight;
  for (int i = 0; i < 4; ++i) {
    RECTL stripe{w * i / 4, 0, w * (i + 1) / 4, r.yTop};
    WinFillRect(ps, &stripe, stripe_colours[i]);
  }
  WinEndPaint(ps);
  return 0;
}

class X11_first_picture_test : public vorn_test::Xvfb_suite {
 protected:
  void SetUp() override {
    Xvfb_suite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("DISPLAY", server_->name().c_str(), 1);
    std::string error;
    auto d = X11_driver::open(error);
    ASSERT_TRUE(d) << error;
    x11 = d.get();
    set_driver(std::move(d));
    peer = XOpenDisplay(server_->name().c_str());
    ASSERT_NE(peer, nullptr);
    painting_peer = peer;
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "striped", striped_proc, CS_SIZEREDRAW, 0);
    paints = paints_while_mapped = 0;
  }
  void TearDown() override {
    if (hmq) WinDestroyMsgQueue(hmq);
    if (hab) WinTerminate(hab);
    set_driver(nullptr);
    painting_peer = nullptr;
    painted_frame = 0;
    if (peer) XCloseDisplay(peer);
  }

  // The client's pels as the server has them (X's rows, top first), or
  // nothing while the window is not viewable.
  std::vector<uint32_t> client_on_screen(HWND frame, HWND client) {
    x11->sync();
    XSync(peer, False);
    ::Window xid = x11->x_window(find_window(frame)->native);
    XWindowAttributes a;
    if (!XGetWindowAttributes(peer, xid, &a) || a.map_state != IsViewable) return {};
    SWP f, c;
    WinQueryWindowPos(frame, &f);
    WinQueryWindowPos(client, &c);
    XImage* im = XGetImage(peer, xid, c.x, f.cy - c.y - c.cy, c.cx, c.cy, AllPlanes, ZPixmap);
    if (!im) return {};
    std::vector<uint32_t> pels;
    for (int y = 0; y < c.cy; ++y)
      for (int x = 0; x < c.cx; ++x)
        pels.push_back(static_cast<uint32_t>(XGetPixel(im, x, y)) & 0xffffff);
    XDestroyImage(im);
    return pels;
  }
  static bool striped(const std::vector<uint32_t>& pels, int width) {
    if (pels.empty()) return false;
    for (size_t i = 0; i < pels.size(); ++i)
      if (pels[i] != stripe_pels[(i % width) * 4 / width]) return false;
    return true;
  }

  X11_driver* x11 = nullptr;
  Display* peer = nullptr;
  HAB hab = 0;
  HMQ hmq = 0;
};

TEST_F(X11_first_picture_test, TheFrameIsMappedWithItsPaintedPictureSentOnce) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"small", 120, 90}, {"large", 900, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paints = paints_while_mapped = 0;
    ULONG flags = FCF_SIZEBORDER | FCF_TITLEBAR;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "striped", "First", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    WinSetWindowPos(frame, 0, 40, 40, c.width, c.height, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    const Native n = find_window(frame)->native;
    ASSERT_NE(n, 0u);
    painted_frame = x11->x_window(n);
    SWP cl;
    WinQueryWindowPos(client, &cl);
    // The loop runs a step at a time; after each the screen shows either
    // nothing of the window yet or its painted stripes, never the grey.
    bool complete = false;
    int grey_steps = 0;
    const int64_t give_up = now_ms() + 5000;
    while (!complete && now_ms() < give_up) {
      pump_until(now_ms() + 10);
      const std::vector<uint32_t> shown = client_on_screen(frame, client);
      if (std::count(shown.begin(), shown.end(), unpainted) > 0) ++grey_steps;
      complete = striped(shown, cl.cx);
    }
    ASSERT_TRUE(complete) << "the painted picture never reached the screen";
    EXPECT_EQ(grey_steps, 0) << "unpainted pels on the screen";
    EXPECT_GT(paints, 0);
    EXPECT_EQ(paints_while_mapped, 0) << "mapped before the client had painted";
    const uint64_t pels = static_cast<uint64_t>(c.width) * c.height;
    EXPECT_LE(x11->pels_sent(n), pels + pels / 20)
        << "pels of the window sent more than once: " << x11->pels_sent(n) << " for " << pels;
    EXPECT_GE(x11->pels_sent(n), pels);
    WinDestroyWindow(frame);
    painted_frame = 0;
  }
}

}  // namespace
}  // namespace x11_test
}  // namespace pm
