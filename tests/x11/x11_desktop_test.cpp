// What the desktop's tools read off the driver's windows: the names in the
// encodings old and new tools expect, the machine beside the process id,
// the program's icon at the sizes task bars draw, the answer to the window
// manager's ping, and the resolution taken from Xft.dpi. Read back with a
// connection of the test's own on an Xvfb of its own.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "drivers/x11/x11_driver.h"
#include "drivers/x11/x11_properties.h"
#include "xvfb_server.h"
#include "xvfb_suite.h"

namespace pm {
namespace {

// --- Without a display: the conversions the names are made by. ---

TEST(Window_names, TitlesBecomeUtf8AndLatin1WhereTheyFit) {
  struct {
    const char* bytes;
    const char* utf8;
    const char* latin1;
    bool exact;
  } cases[] = {
      {"dial.bmp", "dial.bmp", "dial.bmp", true},
      {"Zifferbl\xc3\xa4tter", "Zifferbl\xc3\xa4tter", "Zifferbl\xe4tter", true},
      // A file name from an old system, in Latin-1 itself.
      {"Zifferbl\xe4tter", "Zifferbl\xc3\xa4tter", "Zifferbl\xe4tter", true},
      // Outside Latin-1: what WM_NAME cannot hold is marked.
      {"\xe6\x99\x82\xe8\xa8\x88.bmp", "\xe6\x99\x82\xe8\xa8\x88.bmp", "??.bmp", false},
      {"\xf0\x9f\x95\x90", "\xf0\x9f\x95\x90", "?", false},
      // Broken sequences: an overlong slash, a cut-off ending, a lone
      // continuation byte, a surrogate; each byte is taken as Latin-1.
      {"a\xc0\xaf", "a\xc3\x80\xc2\xaf", "a\xc0\xaf", true},
      {"b\xe2\x82", "b\xc3\xa2\xc2\x82", "b\xe2\x82", true},
      {"\x80x", "\xc2\x80x", "\x80x", true},
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80", "\xed\xa0\x80", true},
      {"", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The second conversion is fed the first one's result, so a lone \xe4 becomes \xc3\xa4 here
    // and must come back as \xe4. This is why the broken sequences count as exact: once read as
    // Latin-1, they fit Latin-1 again.
    std::string utf8 = title_as_utf8(c.bytes);
    EXPECT_EQ(utf8, c.utf8);
    std::string latin1;
    EXPECT_EQ(latin1_of_utf8(utf8, latin1), c.exact);
    EXPECT_EQ(latin1, c.latin1);
  }
}

TEST(Resolution, XftDpiIsReadFromTheResourceDatabase) {
  // A value that is missing, not wholly a number, zero or absurdly large falls back to 96. A
  // fraction is accepted (120.4 gives 120), the later of two entries for the same name wins (300,
  // then 110, gives 110), and a longer name such as Xft.dpiX is no match.
  struct {
    const char* resources;
    int dpi;
  } cases[] = {
      {nullptr, 96},
      {"", 96},
      {"Xft.dpi:\t192\n", 192},
      {"Xft.antialias:\t1\nXft.hinting:\t1\nXft.dpi:\t144\nXcursor.size:\t48\n", 144},
      {"  Xft.dpi :  120.4 \r\n", 120},
      {"Xft.dpi:\t192", 192},  // no line end
      {"Xft.dpiX:\t200\n", 96},
      // Read as Xft reads it, by the resource manager: a loose binding
      // matches, a comment does not count, a line may go on after "\".
      {"*dpi:\t200\n", 200},
      {"! Xft.dpi:\t300\nXft.dpi:\t120\n", 120},
      {"Xft.dpi:\t1\\\n44\n", 144},
      {"Xft.dpi:\t300\nXft.dpi:\t110\n", 110},
      {"Xft.dpi:\tlarge\n", 96},
      {"Xft.dpi:\t192dpi\n", 96},
      {"Xft.dpi:\t0\n", 96},
      {"Xft.dpi:\t1e9\n", 96},
      {"Xft.dpi:\tnan\n", 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resources ? c.resources : "(none)");
    EXPECT_EQ(xft_dpi(c.resources), c.dpi);
  }
}

// --- On a display. ---

class Desktop_properties : public vorn_test::Xvfb_suite {
 protected:
  // A return from the base's SetUp does not end this one, so a skip or failure there has to be
  // looked for before the server is used. The driver is given no display name when it opens;
  // DISPLAY leads it to the test's server and must be set before open_driver.
  void SetUp() override {
    Xvfb_suite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    peer_ = XOpenDisplay(server_->name().c_str());
    ASSERT_NE(peer_, nullptr);
    setenv("DISPLAY", server_->name().c_str(), 1);
  }
  // A property on the root window outlives the client that set it, so a resolution left there
  // could reach a later test on the same server. The peer is null when SetUp stopped early.
  void TearDown() override {
    driver_.reset();
    if (peer_) {
      XDeleteProperty(peer_, DefaultRootWindow(peer_), XA_RESOURCE_MANAGER);
      XCloseDisplay(peer_);
    }
  }

  // Called by each test instead of SetUp, because the resolution test has to change the root
  // window's property between two openings.
  void open_driver() {
    std::string error;
    driver_ = X11_driver::open(error);
    ASSERT_TRUE(driver_) << error;
  }

  // X keeps requests in order within one connection, not between two. The sync at the end is there
  // so that a test can read the window through peer_ straight afterwards.
  Native frame(const std::string& title, std::vector<Icon_image> icons = {}) {
    Native_params p;
    p.rect = {100, 100, 300, 250};
    p.title = title;
    p.task_list = true;
    p.icons = std::move(icons);
    Native n = driver_->create(p);
    driver_->show(n, true);
    driver_->sync();
    return n;
  }

  // Xlib hands over format 32 data as an array of long, even where a long has 64 bits, so the
  // elements are kept as longs and not as 32-bit integers.
  struct Property {
    Atom type = 0;
    int format = 0;
    std::string bytes;        // format 8
    std::vector<long> longs;  // format 32
  };
  // Accepts any type, so that a test can check the type as well as the contents. The length is
  // counted in units of 32 bits, which leaves room for 4 MiB, far more than the icons here need.
  // For a property that does not exist Xlib gives format 0, and both containers stay empty; the
  // checks for a missing icon rest on that.
  Property property(Native n, const char* name) {
    Property p;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(peer_, driver_->x_window(n), XInternAtom(peer_, name, False), 0, 1 << 20,
                       False, AnyPropertyType, &p.type, &p.format, &count, &after, &data);
    if (data && p.format == 8) p.bytes.assign(reinterpret_cast<char*>(data), count);
    if (data && p.format == 32)
      p.longs.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return p;
  }
  std::string atom_name(Atom a) {
    char* name = XGetAtomName(peer_, a);
    std::string out = name ? name : "";
    if (name) XFree(name);
    return out;
  }

  static Icon_image square(int side, uint32_t argb) {
    return {side, side, std::vector<uint32_t>(static_cast<size_t>(side) * side, argb)};
  }

  Display* peer_ = nullptr;
  std::unique_ptr<X11_driver> driver_;
};

TEST_F(Desktop_properties, NamesInEachToolsEncodingAndTheMachineBesideThePid) {
  open_driver();
  Native latin = frame("Zifferbl\xc3\xa4tter");
  Property name = property(latin, "WM_NAME");
  EXPECT_EQ(name.type, XA_STRING);
  EXPECT_EQ(name.bytes, "Zifferbl\xe4tter") << "WM_NAME holds Latin-1, not UTF-8";
  EXPECT_EQ(property(latin, "_NET_WM_NAME").bytes, "Zifferbl\xc3\xa4tter");

  // Text beyond Latin-1 goes as COMPOUND_TEXT, which reads back as itself.
  Native wide = frame("\xe6\x99\x82\xe8\xa8\x88.bmp");
  EXPECT_EQ(atom_name(property(wide, "WM_NAME").type), "COMPOUND_TEXT");
  XTextProperty text{};
  ASSERT_TRUE(XGetWMName(peer_, driver_->x_window(wide), &text));
  // Xutf8TextPropertyToTextList converts by the current locale, so a UTF-8 one is set for the call
  // and the old one put back. Its name is copied first, since a later setlocale may overwrite the
  // string returned here. Where C.UTF-8 is not installed, the reading back is left out.
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = before ? before : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8")) {
    char** list = nullptr;
    int count = 0;
    ASSERT_EQ(Xutf8TextPropertyToTextList(peer_, &text, &list, &count), Success);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0], "\xe6\x99\x82\xe8\xa8\x88.bmp");
    XFreeStringList(list);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  XFree(text.value);

  // HOST_NAME_MAX does not count the terminating zero, hence the extra byte.
  char host[HOST_NAME_MAX + 1] = "";
  ASSERT_EQ(gethostname(host, sizeof host), 0);
  Property machine = property(latin, "WM_CLIENT_MACHINE");
  EXPECT_EQ(machine.type, XA_STRING);
  EXPECT_EQ(machine.bytes, host);
  // A process id means something only together with the machine it belongs to, which is why both
  // properties are checked on the same window.
  EXPECT_EQ(property(latin, "_NET_WM_PID").longs, std::vector<long>{getpid()});

  // The comparison covers the order of the protocols too, not just their presence.
  std::vector<std::string> protocols;
  for (long a : property(latin, "WM_PROTOCOLS").longs) protocols.push_back(atom_name(a));
  EXPECT_EQ(protocols, (std::vector<std::string>{"WM_DELETE_WINDOW", "_NET_WM_PING"}));

  // A rename goes the same ways.
  driver_->set_title(latin, "Zeiger\xc3\xbc");
  driver_->sync();
  EXPECT_EQ(property(latin, "WM_NAME").bytes, "Zeiger\xfc");
  EXPECT_EQ(property(latin, "_NET_WM_NAME").bytes, "Zeiger\xc3\xbc");
}

TEST_F(Desktop_properties, TheIconAtEverySizeGivenAndAPixmapForOldManagers) {
  open_driver();
  // Colours are 0xAARRGGBB: the top byte is the opacity, so olive is opaque and clear is fully
  // transparent.
  const uint32_t olive = 0xFF808000, clear = 0x00000000;
  Icon_image big = square(32, olive);
  big.argb[0] = clear;                                          // the top-left pel is transparent
  Icon_image broken{48, 48, std::vector<uint32_t>(10, olive)};  // too few pels: left out
  Native n = frame("icon", {square(16, olive), big, broken});

  std::vector<long> icon = property(n, "_NET_WM_ICON").longs;
  std::vector<std::pair<long, long>> sizes;
  // The property is a run of images, each a width, a height and then its pels row by row. The 16 x
  // 16 one takes 2 + 256 elements, so the 32 x 32 one begins at 258 and ends at 1284, where the
  // walk stops.
  for (size_t at = 0; at + 2 <= icon.size();) {
    long w = icon[at], h = icon[at + 1];
    sizes.push_back({w, h});
    if (w == 32) {
      // Olive has its top bit set and may come sign-extended in a 64-bit long; the cast compares
      // the low 32 bits alone.
      EXPECT_EQ(static_cast<uint32_t>(icon[at + 2]), clear);
      EXPECT_EQ(static_cast<uint32_t>(icon[at + 3]), olive);
    }
    at += 2 + static_cast<size_t>(w * h);
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<long, long>>{{16, 16}, {32, 32}}));

  XWMHints* hints = XGetWMHints(peer_, driver_->x_window(n));
  ASSERT_NE(hints, nullptr);
  ASSERT_TRUE(hints->flags & IconPixmapHint);
  ASSERT_TRUE(hints->flags & IconMaskHint);
  EXPECT_TRUE(hints->input) << "the hints the frame had are kept";
  // The pixmap must be at least 32 x 32 for this, as the server refuses to read outside a
  // drawable. The mask has a depth of one, so a single plane is asked for.
  XImage* pels = XGetImage(peer_, hints->icon_pixmap, 0, 0, 32, 32, AllPlanes, ZPixmap);
  XImage* mask = XGetImage(peer_, hints->icon_mask, 0, 0, 32, 32, 1, XYPixmap);
  ASSERT_TRUE(pels && mask);
  // A pixmap has no opacity to compare, so the top byte is dropped. Transparency shows in the mask
  // instead: 0 at the cleared pel, 1 at its neighbour.
  EXPECT_EQ(XGetPixel(pels, 5, 5) & 0xFFFFFF, 0x808000u);
  EXPECT_EQ(XGetPixel(mask, 0, 0), 0u);
  EXPECT_EQ(XGetPixel(mask, 1, 0), 1u);
  XDestroyImage(pels);
  XDestroyImage(mask);
  XFree(hints);

  // Without icons nothing is claimed.
  Native bare = frame("bare");
  EXPECT_TRUE(property(bare, "_NET_WM_ICON").longs.empty());
}

// The icon is made after the map request has gone, so that the window
// reaches the screen without waiting for it.
TEST_F(Desktop_properties, TheIconFollowsTheMap) {
  open_driver();
  Native_params p;
  p.rect = {100, 100, 300, 250};
  p.title = "late icon";
  p.task_list = true;
  p.icons = {square(32, 0xFF808000)};
  Native n = driver_->create(p);
  driver_->sync();
  const ::Window w = driver_->x_window(n);
  EXPECT_TRUE(property(n, "_NET_WM_ICON").longs.empty()) << "an icon before the map";
  // Both selections are made on one connection, so the map and the property change arrive in the
  // order in which the server carried them out. The XSync has them in force before the driver is
  // told to show the window.
  XSelectInput(peer_, DefaultRootWindow(peer_), SubstructureNotifyMask);
  XSelectInput(peer_, w, PropertyChangeMask);
  XSync(peer_, False);

  driver_->show(n, true);
  driver_->sync();
  const Atom net_wm_icon = XInternAtom(peer_, "_NET_WM_ICON", False);
  bool mapped = false, icon_after_map = false, icon_before_map = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // XNextEvent would block on an empty queue and overrun the deadline, so XPending is asked first
  // and XSync fetches what has come meanwhile. The driver's wait is not called in this loop: show
  // and sync alone must have sent the icon.
  while (!icon_after_map && !icon_before_map && std::chrono::steady_clock::now() < deadline) {
    if (!XPending(peer_)) {
      XSync(peer_, False);
      continue;
    }
    XEvent ev;
    XNextEvent(peer_, &ev);
    if (ev.type == MapNotify && ev.xmap.window == w) mapped = true;
    // The first change of the icon property decides: it counts as after the map only if the
    // MapNotify was read before it. Either outcome ends the loop.
    if (ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == net_wm_icon)
      (mapped ? icon_after_map : icon_before_map) = true;
  }
  EXPECT_TRUE(icon_after_map) << (icon_before_map ? "the icon came before the map"
                                                  : "no icon came");
  XSelectInput(peer_, DefaultRootWindow(peer_), NoEventMask);
  XSelectInput(peer_, w, NoEventMask);
}

TEST_F(Desktop_properties, ThePingOfTheWindowManagerIsAnswered) {
  open_driver();
  Native n = frame("ping");
  ::Window root = DefaultRootWindow(peer_);
  // A client answers a ping by sending it to the root window, where a window manager listens for
  // events of its children; the peer selects the same events to stand in for one.
  XSelectInput(peer_, root, SubstructureNotifyMask);
  Atom protocols = XInternAtom(peer_, "WM_PROTOCOLS", False);
  Atom ping = XInternAtom(peer_, "_NET_WM_PING", False);
  XClientMessageEvent ev{};
  ev.type = ClientMessage;
  ev.window = driver_->x_window(n);
  ev.message_type = protocols;
  ev.format = 32;
  ev.data.l[0] = static_cast<long>(ping);
  ev.data.l[1] = 4242;  // the manager's timestamp
  ev.data.l[2] = static_cast<long>(ev.window);
  // With an empty event mask the server delivers the event to the client that created the window,
  // here the driver, whatever events that client has selected.
  XSendEvent(peer_, ev.window, False, NoEventMask, reinterpret_cast<XEvent*>(&ev));
  XFlush(peer_);

  // The ping comes as a WM_PROTOCOLS message, just as a request to close does, and differs in its
  // first data element. A driver that confused the two would end up in close_request, so that one
  // fails the test.
  struct Null_sink : Input_sink {
    void pointer_motion(int32_t, int32_t) override {}
    void pointer_button(int32_t, int32_t, int, bool) override {}
    void key(const Key_event&) override {}
    void focus(Native, bool) override {}
    void close_request(Native) override { ADD_FAILURE() << "a ping is no close request"; }
    void configured(Native, const Rect&) override {}
    uint16_t drag_over(int32_t, int32_t, const std::vector<Drag_entry>&) override { return 0; }
    void drag_leave() override {}
    bool drop(int32_t, int32_t, const std::vector<Drag_entry>&) override { return false; }
    void display_lost() override {}
  } sink;
  // One thread plays both sides, so each round first lets the driver run for up to 10 ms and then
  // empties the peer's queue. The answer is the ping itself with root as its window, its timestamp
  // and original window unchanged; other events are passed over.
  bool answered = vorn_test::wait_until(
      [&] {
        driver_->wait(sink, 10, {});
        while (XPending(peer_)) {
          XEvent got;
          XNextEvent(peer_, &got);
          if (got.type == ClientMessage && got.xclient.window == root &&
              got.xclient.message_type == protocols &&
              static_cast<Atom>(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == 4242 &&
              static_cast<::Window>(got.xclient.data.l[2]) == ev.window)
            return true;
        }
        return false;
      },
      std::chrono::seconds(5));
  EXPECT_TRUE(answered) << "no answer to _NET_WM_PING on the root window";
}

TEST_F(Desktop_properties, TheResolutionIsXftDpiOf96WithoutIt) {
  open_driver();
  EXPECT_EQ(driver_->dots_per_inch(), 96);
  driver_.reset();
  const char db[] = "Xft.antialias:\t1\nXft.dpi:\t192\n";
  // The length leaves out the string's terminating zero. The XSync below puts the property on the
  // server before the second driver connects.
  XChangeProperty(peer_, DefaultRootWindow(peer_), XA_RESOURCE_MANAGER, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(db), sizeof db - 1);
  XSync(peer_, False);
  open_driver();
  EXPECT_EQ(driver_->dots_per_inch(), 192);
}

}  // namespace
}  // namespace pm
