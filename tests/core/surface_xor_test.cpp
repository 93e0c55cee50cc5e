// Exclusive-or runs kept on a surface instead of applied: whatever reads the
// pels sees them applied, a display that applies them itself ends with the
// surface's pels, and they fall back to tiles whenever that would not hold.
#include <random>

#include <gtest/gtest.h>

#include "core/surface.h"

namespace pm {
namespace {

Surface noise(int32_t w, int32_t h, unsigned seed) {
  Surface s(w, h);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.set_pel(x, y, rng() & 0xffffff);
  s.take_damage();
  return s;
}

// The same operation on plain pels.
void xor_plain(pm::Pels& px, int32_t w, int32_t h, const std::vector<Rect>& runs, uint32_t v) {
  for (const Rect& r : runs)
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) px[static_cast<size_t>(h - 1 - y) * w + x] ^= v;
}

// A display that applies what it is given: tiles copied from the surface,
// runs as exclusive-or on what it showed before.
struct Display_copy {
  pm::Pels px;
  int32_t w, h;
  explicit Display_copy(const Surface& s) : px(s.pels()), w(s.width()), h(s.height()) {}
  void present(Surface& s) {
    for (const Rect& r : s.take_damage(true))
      for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x)
          px[static_cast<size_t>(h - 1 - y) * w + x] = s.pel(x, y);
    xor_plain(px, w, h, s.xor_damage(), s.xor_value());
    s.forget_xor_damage();
  }
};

struct Step {
  const char* what;
  std::vector<Rect> runs;  // empty: an ordinary drawing of `fill` instead
  uint32_t value;
  Rect fill;
};

const Rect kHandA{10, 10, 11, 30}, kHandB{11, 10, 30, 11};

TEST(Surface_xor, ReadersAndDisplaysSeeEveryStepApplied) {
  const std::vector<Step> steps = {
      {"draw", {kHandA}, 0xffffff, {}},
      {"erase and draw elsewhere", {kHandA}, 0xffffff, {}},
      {"", {kHandB, {5, 5, 6, 6}}, 0xffffff, {}},
      {"another value", {{20, 20, 22, 24}}, 0x00ff00, {}},
      {"ordinary drawing over runs", {}, 0, {0, 8, 40, 12}},
      {"runs after ordinary drawing", {kHandB}, 0xffffff, {}},
      {"the same runs twice in one present", {kHandA}, 0xffffff, {}},
      {"", {kHandA}, 0xffffff, {}},
  };
  Surface s = noise(40, 32, 1);
  pm::Pels model = s.pels();
  Display_copy shown(s);
  for (const Step& st : steps) {
    if (st.runs.empty()) {
      for (int32_t y = st.fill.y0; y < st.fill.y1; ++y)
        for (int32_t x = st.fill.x0; x < st.fill.x1; ++x) {
          s.set_pel(x, y, 0x123456);
          model[static_cast<size_t>(31 - y) * 40 + x] = 0x123456;
        }
      s.damage(st.fill);
    } else {
      s.xor_runs(st.runs, st.value);
      xor_plain(model, 40, 32, st.runs, st.value);
    }
    // Only some steps are presented on their own; the rest share a present.
    if (*st.what) {
      shown.present(s);
      ASSERT_EQ(s.pels(), model) << st.what;
      ASSERT_EQ(shown.px, model) << st.what;
    }
  }
  shown.present(s);
  EXPECT_EQ(shown.px, model);
  EXPECT_EQ(s.pels(), model);
}

TEST(Surface_xor, RunsStayForTheDisplayOnlyWhenNothingElseChanged) {
  Surface s = noise(64, 64, 2);
  s.xor_runs({kHandA}, 0xffffff);
  EXPECT_TRUE(s.damaged());
  EXPECT_TRUE(s.take_damage(true).empty());
  EXPECT_EQ(s.xor_damage(), std::vector<Rect>{kHandA});
  s.forget_xor_damage();
  EXPECT_FALSE(s.damaged());

  // With other damage, or for a caller that does not ask for runs, they go
  // as tiles that cover them.
  const struct {
    const char* what;
    bool other_damage, xor_for_display;
  } cases[] = {{"tiles besides", true, true}, {"not asked for", false, false}};
  for (const auto& c : cases) {
    s.xor_runs({kHandA}, 0xffffff);
    if (c.other_damage) s.damage({50, 50, 51, 51});
    std::vector<Rect> tiles = s.take_damage(c.xor_for_display);
    EXPECT_TRUE(s.xor_damage().empty()) << c.what;
    for (int32_t y = kHandA.y0; y < kHandA.y1; ++y) {
      bool in = false;
      for (const Rect& t : tiles) in = in || t.contains(kHandA.x0, y);
      EXPECT_TRUE(in) << c.what << " row " << y;
    }
  }
}

TEST(Surface_xor, AHandDrawnBackCancelsWithoutTouchingThePels) {
  Surface s = noise(50, 50, 3);
  const pm::Pels before = s.pels();
  const uint32_t* memory = s.top_down();
  // Drawn, then erased and drawn elsewhere, over many ticks: what is
  // pending stays one hand, and the pels in memory are as they were
  // until something reads them.
  std::vector<Rect> hand = {kHandA};
  s.xor_runs(hand, 0xffffff);
  for (int tick = 0; tick < 100; ++tick) {
    s.xor_runs(hand, 0xffffff);
    hand = {tick % 2 ? kHandA : kHandB};
    s.xor_runs(hand, 0xffffff);
    s.take_damage(true);
    s.forget_xor_damage();
  }
  ASSERT_EQ(hand, std::vector<Rect>{kHandA});
  const size_t at = static_cast<size_t>(49 - kHandA.y0) * 50 + kHandA.x0;
  EXPECT_EQ(memory[at], before[at]) << "the pels themselves are not walked each tick";
  pm::Pels want = before;
  xor_plain(want, 50, 50, hand, 0xffffff);
  EXPECT_EQ(s.pels(), want);
}

TEST(Surface_xor, ResizingKeepsTheRunsApplied) {
  Surface s = noise(30, 30, 4);
  s.xor_runs({{2, 2, 20, 3}}, 0xffffff);
  const uint32_t want = s.pel(5, 2);
  Surface t = s;
  t.resize(40, 40);
  EXPECT_EQ(t.pel(5, 2), want);
  t.resize(0, 0);
  t.resize(10, 10);  // nothing pending is left to apply to a new size
  EXPECT_EQ(t.pel(5, 2), 0x00c0c0c0u);

  // A new surface gets its memory late; runs drawn before then, and sizes
  // given before then, still come out right.
  const struct {
    const char* what;
    uint32_t second_fill;
  } cases[] = {{"same fill", 0x000000}, {"another fill", 0x00ffffff}};
  for (const auto& c : cases) {
    Surface u;
    u.resize(20, 20, 0x000000);
    u.xor_runs({{0, 0, 20, 1}}, 0x0000ff);
    u.resize(30, 30, c.second_fill);
    EXPECT_EQ(u.pel(3, 0), 0x0000ffu) << c.what;
    EXPECT_EQ(u.pel(3, 1), 0x000000u) << c.what;
    EXPECT_EQ(u.pel(25, 25), c.second_fill) << c.what;
    EXPECT_NE(u.memory(), nullptr);
  }
}

}  // namespace
}  // namespace pm
