// Presenting surfaces: rows the right way up, only what changed, repaints on
// exposure, and exclusive-or runs applied by the server.
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

class X11_present_test : public X11_driver_test, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << why_;
    if (!GetParam()) setenv("VORN_X11_COPY", "1", 1);
    open_driver();
  }
};

constexpr uint32_t red = 0xff0000, blue = 0x0000ff, green = 0x00ff00, white = 0xffffff;

// Bottom half red, top half blue, one green pel in the bottom-left corner.
Surface test_pattern() {
  Surface s(200, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) s.set_pel(x, y, y < 50 ? red : blue);
  s.set_pel(0, 0, green);
  return s;
}

TEST_P(X11_present_test, RowsAreFlippedAndOnlyDamageIsCopied) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  EXPECT_EQ(pixel(n, 0, 99), green);  // bottom-left in X's terms
  EXPECT_EQ(pixel(n, 10, 90), red);
  EXPECT_EQ(pixel(n, 10, 10), blue);
  EXPECT_EQ(pixel(n, 199, 0), blue);

  // Change two places, report only one of them.
  for (int32_t y = 10; y < 20; ++y)
    for (int32_t x = 100; x < 120; ++x) s.set_pel(x, y, white);
  s.set_pel(150, 80, green);
  driver_->present(n, s, {{100, 10, 120, 20}});
  EXPECT_EQ(pixel(n, 100, 89), white);  // PM row 10 is X row 89
  EXPECT_EQ(pixel(n, 119, 80), white);
  EXPECT_EQ(pixel(n, 120, 85), red);
  EXPECT_EQ(pixel(n, 150, 19), blue) << "an undamaged change is not presented";
}

TEST_P(X11_present_test, ResizedSurfaceIsPresentedWhole) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  driver_->place(n, {50, 50, 350, 200});
  Surface big(300, 150);
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 300; ++x) big.set_pel(x, y, x < 150 ? green : white);
  // Damage that says little: a new size must still be presented entirely.
  driver_->present(n, big, {{0, 0, 1, 1}});
  EXPECT_TRUE(pump_until([&] { return geometry_is(n, 50, screen_h - 200, 300, 150); }));
  EXPECT_EQ(pixel(n, 10, 10), green);
  EXPECT_EQ(pixel(n, 299, 149), white);
}

TEST_P(X11_present_test, ExposedPelsAreRepaintedWithoutTheCore) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  // The map's own exposure first, so that the one counted below is ours.
  ASSERT_TRUE(pump_until([&] { return sink_.exposures > 0; }));
  sink_.exposures = 0;
  // Another client scribbles over the window, then the server says the
  // pels are lost.
  ::Window xid = driver_->x_window(n);
  GC gc = XCreateGC(peer_, xid, 0, nullptr);
  XSetForeground(peer_, gc, 0x123456);
  XFillRectangle(peer_, xid, gc, 0, 0, 200, 100);
  XFreeGC(peer_, gc);
  EXPECT_EQ(pixel(n, 10, 90), 0x123456u);
  // An exposure left over from the map may be counted before the server's
  // new one arrives, so wait for the repainted pels themselves.
  XClearArea(peer_, xid, 0, 0, 0, 0, True);
  XFlush(peer_);
  ASSERT_TRUE(pump_until([&] { return pixel(n, 10, 90) == red; }));
  EXPECT_GT(sink_.exposures, 0);
  EXPECT_EQ(pixel(n, 0, 99), green);
  EXPECT_EQ(pixel(n, 10, 10), blue);
}

// A compositor can miss the redraw that follows a resize and keep a stale
// picture, with no Expose to tell us: a while after the server reports a
// new size, all of the window goes out again without the core.
TEST_P(X11_present_test, AResizedWindowIsSentWholeAgainAWhileLater) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  ::Window xid = driver_->x_window(n);
  const int exposed = sink_.exposures;
  XResizeWindow(peer_, xid, 200, 120);  // another program resizes it
  XFlush(peer_);
  // Its Expose is taken in first, so that only the resend can mend what
  // is drawn over the window below.
  ASSERT_TRUE(pump_until([&] { return geometry(n).height == 120 && sink_.exposures > exposed; }));
  Surface bigger(200, 120);
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 200; ++x) bigger.set_pel(x, y, y < 60 ? red : blue);
  driver_->present(n, bigger, {bigger.bounds()});
  // The redraw lands, then is lost where the compositor would have lost it.
  ASSERT_EQ(pixel(n, 10, 110), red);
  GC gc = XCreateGC(peer_, xid, 0, nullptr);
  XSetForeground(peer_, gc, 0x123456);
  XFillRectangle(peer_, xid, gc, 0, 0, 200, 120);
  XFreeGC(peer_, gc);
  ASSERT_EQ(pixel(n, 10, 110), 0x123456u);
  EXPECT_TRUE(pump_until([&] { return pixel(n, 10, 110) == red; }))
      << "the window was not sent again after its resize";
  EXPECT_EQ(pixel(n, 10, 10), blue);

  // Only once: what is drawn over it later stays (nothing is resent
  // tick after tick).
  gc = XCreateGC(peer_, xid, 0, nullptr);
  XSetForeground(peer_, gc, 0x123456);
  XFillRectangle(peer_, xid, gc, 0, 0, 200, 120);
  XFreeGC(peer_, gc);
  pump_until([] { return false; }, 2500);
  EXPECT_EQ(pixel(n, 10, 110), 0x123456u);
}

// Pels presented before the window is on the screen are not sent (the
// server would drop them); the first Expose sends what the surface has then.
TEST_P(X11_present_test, PelsPresentedBeforeTheMapArriveWithTheFirstExpose) {
  Native_params params;
  params.kind = Native_kind::frame;
  params.rect = {50, 50, 250, 150};
  Native n = driver_->create(params);
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  s.set_pel(150, 80, white);  // changed after the present, never reported
  const int exposed = sink_.exposures;
  driver_->show(n, true);
  ASSERT_TRUE(pump_until([&] { return viewable(n) && sink_.exposures > exposed; }));
  EXPECT_EQ(pixel(n, 0, 99), green);
  EXPECT_EQ(pixel(n, 10, 10), blue);
  EXPECT_EQ(pixel(n, 150, 19), white) << "the surface as it is at the Expose";
}

// A second hand sent as exclusive-or runs for the server to apply: over a
// surface of noise, tick after tick, with a thick black hand now and then
// (tiles and runs in one present), the window ends with the surface's pels.
TEST_P(X11_present_test, ExclusiveOrRunsLeaveTheWindowAsTheSurfaceIs) {
  Native n = shown_frame({50, 50, 250, 150});
  Hand_sweep sweep;
  Surface& s = sweep.surface;
  driver_->present(n, s, {s.bounds()});
  sweep.first();
  for (int tick = 1; tick <= 14; ++tick) {
    sweep.tick(tick);
    std::vector<Rect> damage = s.take_damage(true);
    EXPECT_EQ(s.xor_damage().empty(), Hand_sweep::black_at(tick)) << "tick " << tick;
    driver_->present(n, s, damage);
    s.forget_xor_damage();
    if (!Hand_sweep::black_at(tick)) {
      // The server applied the runs; the memory has yet to.
      const pm::Pels memory(s.memory(), s.memory() + 200 * 100);
      EXPECT_NE(memory, s.pels()) << "tick " << tick << ": presenting applied the runs";
    }
    driver_->sync();
    XImage* im = XGetImage(peer_, driver_->x_window(n), 0, 0, 200, 100, AllPlanes, ZPixmap);
    ASSERT_NE(im, nullptr);
    int wrong = 0, first_x = -1, first_y = -1;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x)
        if ((static_cast<uint32_t>(XGetPixel(im, x, 99 - y)) & 0xffffff) != s.pel(x, y) &&
            wrong++ == 0)
          first_x = x, first_y = y;
    XDestroyImage(im);
    ASSERT_EQ(wrong, 0) << "tick " << tick << ", first at " << first_x << "," << first_y;
  }
}

INSTANTIATE_TEST_SUITE_P(Images, X11_present_test, testing::Values(true, false),
                         [](const auto& tried) { return tried.param ? "direct" : "converted"; });

}  // namespace
}  // namespace x11_test
}  // namespace pm
