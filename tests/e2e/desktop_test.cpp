// The clock as the desktop's tools see it, under each window manager: the
// names, machine, process and icon on its frame, the answer to a ping, a
// failed start that shows only its message box (listed in the task bar),
// the box of a failed drop that stays with the clock, above a window that
// covers it, and a frame sized for a HiDPI screen.
// GoogleTest (through the fixture) first: Xlib's macros would break it.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

// A connection of the test's own for reading properties and for playing
// the part of another program's window.
class Look {
 public:
  explicit Look(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
  ~Look() {
    if (d_) XCloseDisplay(d_);
  }
  Display* dpy() const { return d_; }
  Atom atom(const char* name) { return XInternAtom(d_, name, False); }

  struct Property {
    Atom type = 0;
    std::string bytes;
    std::vector<long> longs;
  };
  Property property(Window w, const char* name) {
    Property p;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d_, w, atom(name), 0, 1 << 20, False, AnyPropertyType, &p.type, &format,
                       &count, &after, &data);
    if (data && format == 8) p.bytes.assign(reinterpret_cast<char*>(data), count);
    if (data && format == 32)
      p.longs.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return p;
  }

  // The program's viewable top-level windows (by WM_CLASS), wherever a
  // manager has put them in the tree.
  std::vector<Window> program_windows() {
    std::vector<Window> all, out;
    walk(DefaultRootWindow(d_), all);
    for (Window w : all) {
      XClassHint cls{};
      bool ours =
          XGetClassHint(d_, w, &cls) && cls.res_class && std::strcmp(cls.res_class, "vorn") == 0;
      if (cls.res_name) XFree(cls.res_name);
      if (cls.res_class) XFree(cls.res_class);
      XWindowAttributes a{};
      if (ours && XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable &&
          !a.override_redirect)
        out.push_back(w);
    }
    return out;
  }
  Window program_window(const std::string& utf8_name) {
    for (Window w : program_windows())
      if (property(w, "_NET_WM_NAME").bytes == utf8_name) return w;
    return 0;
  }

  bool skips_task_bar(Window w) {
    Atom skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
    for (long a : property(w, "_NET_WM_STATE").longs)
      if (static_cast<Atom>(a) == skip) return true;
    return false;
  }
  Window transient_for(Window w) {
    Window owner = 0;
    return XGetTransientForHint(d_, w, &owner) ? owner : 0;
  }

 private:
  void walk(Window w, std::vector<Window>& out) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d_, w, &root, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
      out.push_back(children[i]);
      walk(children[i], out);
    }
    if (children) XFree(children);
  }
  Display* d_;
};

using Desktop = E2e_test;

TEST_P(Desktop, TheFrameCarriesNamesMachineIconAndAnswersAPing) {
  // A dial named as a German user might: the title is no ASCII.
  std::string path = session.folder() + "/Zifferbl\xc3\xa4tter.bmp";
  ASSERT_TRUE(dial.write(path));
  start_clock(path, session.pm_box(50, 50, dial.width, dial.height), dial);
  if (HasFatalFailure()) return;
  Look look(session.display());
  ASSERT_NE(look.dpy(), nullptr);
  Window frame = 0;
  ASSERT_TRUE(poll_until([&] { return (frame = look.program_window(path)) != 0; }));

  std::string latin1 = session.folder() + "/Zifferbl\xe4tter.bmp";
  Look::Property name = look.property(frame, "WM_NAME");
  EXPECT_EQ(name.type, XA_STRING);
  EXPECT_EQ(name.bytes, latin1) << "WM_NAME is Latin-1";
  char host[HOST_NAME_MAX + 1] = "";
  ASSERT_EQ(gethostname(host, sizeof host), 0);
  EXPECT_EQ(look.property(frame, "WM_CLIENT_MACHINE").bytes, host);
  EXPECT_EQ(look.property(frame, "_NET_WM_PID").longs.size(), 1u);

  // The program's own icon at the sizes task bars draw, not a blank.
  std::vector<long> icon = look.property(frame, "_NET_WM_ICON").longs;
  std::vector<long> sizes;
  for (size_t at = 0; at + 2 <= icon.size(); at += 2 + static_cast<size_t>(icon[at] * icon[at + 1]))
    sizes.push_back(icon[at]);
  EXPECT_EQ(sizes, (std::vector<long>{16, 32, 48, 64}));
  if (icon.size() > 2 + 16 * 5 + 5) {
    EXPECT_EQ(static_cast<uint32_t>(icon[2 + 16 * 5 + 5]), 0xFFFFFF00u) << "the yellow face";
  }
  XWMHints* hints = XGetWMHints(look.dpy(), frame);
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE(hints->flags & IconPixmapHint);
  XFree(hints);

  // A ping, as a manager sends it to see whether the program hangs.
  Window root = DefaultRootWindow(look.dpy());
  XSelectInput(look.dpy(), root, SubstructureNotifyMask);
  XClientMessageEvent ping{};
  ping.type = ClientMessage;
  ping.window = frame;
  ping.message_type = look.atom("WM_PROTOCOLS");
  ping.format = 32;
  ping.data.l[0] = static_cast<long>(look.atom("_NET_WM_PING"));
  ping.data.l[1] = 777;
  ping.data.l[2] = static_cast<long>(frame);
  XSendEvent(look.dpy(), frame, False, NoEventMask, reinterpret_cast<XEvent*>(&ping));
  XFlush(look.dpy());
  bool answered = poll_until([&] {
    while (XPending(look.dpy())) {
      XEvent ev;
      XNextEvent(look.dpy(), &ev);
      if (ev.type == ClientMessage && ev.xclient.window == root &&
          ev.xclient.data.l[0] == ping.data.l[0] && ev.xclient.data.l[1] == 777 &&
          static_cast<Window>(ev.xclient.data.l[2]) == frame)
        return true;
    }
    return false;
  });
  EXPECT_TRUE(answered) << "the ping was not answered";
}

TEST_P(Desktop, AFailedStartShowsOnlyItsBoxWhichTheTaskBarLists) {
  std::string missing = session.folder() + "/missing.bmp";
  ASSERT_TRUE(session.start_vorn(missing));
  Look look(session.display());
  ASSERT_NE(look.dpy(), nullptr);
  Window box = 0;
  ASSERT_TRUE(poll_until([&] { return (box = look.program_window("Vorn.exe")) != 0; }))
      << "no message box";
  // Give a speck of a frame the time to turn up before saying there is none.
  sleep_to_mid_second();
  std::vector<Window> shown = look.program_windows();
  EXPECT_EQ(shown, std::vector<Window>{box})
      << shown.size() << " windows of the program on the screen";
  EXPECT_FALSE(look.skips_task_bar(box)) << "the box is what the user can find";
  EXPECT_EQ(look.transient_for(box), 0u);

  session.xdotool({"key", "Return"});
  std::optional<int> status = session.wait_vorn_exit(std::chrono::seconds(10));
  ASSERT_TRUE(status) << "Return did not end the program";
  EXPECT_EQ(*status, 0);
}

TEST_P(Desktop, TheBoxOfAFailedDropStaysWithTheClockAboveAWindowOverIt) {
  Box client = session.pm_box(50, 50, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  Look look(session.display());
  ASSERT_NE(look.dpy(), nullptr);
  Window frame = 0;
  ASSERT_TRUE(poll_until([&] { return (frame = look.program_window(dial_path)) != 0; }));

  // Another program's window (a file manager, say) over the clock's right
  // part, where the box will be centred, with the keyboard.
  Display* d = look.dpy();
  const int cover_x = client.x + client.w * 3 / 4;
  Window cover =
      XCreateSimpleWindow(d, DefaultRootWindow(d), cover_x, 0, 700,
                          static_cast<unsigned>(session.screen_height()), 0, 0, 0x00FF00);
  XSizeHints size{};
  size.flags = USPosition | USSize;
  size.x = cover_x;
  size.width = 700;
  size.height = session.screen_height();
  XSetWMNormalHints(d, cover, &size);
  XStoreName(d, cover, "cover");
  XMapRaised(d, cover);
  XSync(d, False);
  ASSERT_TRUE(poll_until([&] {
    auto covers = session.windows_named("cover");
    return !covers.empty() &&
           session.grab({client.x + client.w - 2, client.y + 2, 1, 1}).pels[0] == 0x00FF00;
  })) << "the cover window does not cover the clock";
  session.xdotool({"windowactivate", std::to_string(cover)});

  std::string broken = session.folder() + "/broken.bmp";
  ASSERT_TRUE(write_file(broken, "BM this is no bitmap at all"));
  pid_t source = session.start_program(
      {XDND_SOURCE, std::to_string(client.x + client.w / 3), std::to_string(client.y + 10), broken},
      "xdnd_source");
  Window box = 0;
  ASSERT_TRUE(poll_until([&] { return (box = look.program_window("Vorn.exe")) != 0; }))
      << "no message box";
  EXPECT_EQ(look.transient_for(box), frame) << "the box is not transient for the clock";
  EXPECT_TRUE(look.skips_task_bar(box)) << "a box of the clock needs no entry of its own";

  // On the screen: the box shows in full, the cover nowhere within it.
  std::vector<Box> boxes;
  ASSERT_TRUE(poll_until([&] { return (boxes = session.windows_named("Vorn.exe")).size() == 1; }));
  EXPECT_GT(boxes[0].x + boxes[0].w, cover_x + 20) << "the box does not reach under the cover";
  bool above = poll_until([&] {
    Shot s = session.grab(boxes[0]);
    return std::count(s.pels.begin(), s.pels.end(), 0x00FF00u) == 0;
  });
  if (!above) keep(session.grab_screen(), "box-under-cover");
  EXPECT_TRUE(above) << "the box is behind the other window";

  session.xdotool({"key", "Return"});
  EXPECT_TRUE(poll_until([&] { return look.program_window("Vorn.exe") == 0; }))
      << "Return did not dismiss the box";
  EXPECT_TRUE(session.wait_program(source, std::chrono::seconds(15))) << "the drag never ended";
  XDestroyWindow(d, cover);
  XSync(d, False);
}

// With the screen set to 192 dpi the way toolkits are told (Xft.dpi in the
// resource database), the frame is twice as thick (an 8-pel border and a
// 44-pel title row instead of 4 and 22) and a first start shows the dial at
// twice its size, twice as far from the corner, as it looks at 96 dpi.
TEST_P(Desktop, AtXftDpi192TheDialAndTheFrameAreTwiceAsLarge) {
  Look look(session.display());
  ASSERT_NE(look.dpy(), nullptr);
  const char db[] = "Xft.antialias:\t1\nXft.dpi:\t192\n";
  XChangeProperty(look.dpy(), DefaultRootWindow(look.dpy()), XA_RESOURCE_MANAGER, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(db), sizeof db - 1);
  XSync(look.dpy(), False);
  Box client = session.pm_box(100, 100, 2 * dial.width, 2 * dial.height);
  ASSERT_TRUE(session.start_vorn(dial_path));
  // Enlarged smoothly, the dial's pels are blended with their neighbours'
  // by a level or two of the test dial's gentle gradients.
  if (!poll_until([&] { return shows_dial(session.grab(client), client, dial, {}, 6); })) {
    keep(session.grab_screen(), "no-dial");
    FAIL() << "the dial did not appear on " << describe(client) << ": "
           << read_face(session.grab(client), client, dial, {}, 6).first_problem;
  }
  std::optional<Box> frame;
  ASSERT_TRUE(poll_until([&] { return (frame = frame_box(dial_path)).has_value(); }));
  EXPECT_EQ(frame->x, client.x - 2 * kBorder);
  EXPECT_EQ(frame->w, client.w + 4 * kBorder);
  EXPECT_EQ(frame->y + frame->h, client.y + client.h + 2 * kBorder);
  EXPECT_EQ(frame->h, client.h + 4 * kBorder + 44);
  if (HasFailure()) keep(session.grab(grown(*frame, 10)), "hidpi-frame");
}

INSTANTIATE_TEST_SUITE_P(Wm, Desktop, ::testing::ValuesIn(all_managers()), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
