// A picture lent to a surface comes back exactly, whatever the surface did
// with its pels meanwhile: the copy-on-write parts laid over what the
// surface still holds, or the whole picture handed back when it changed.
#include <functional>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "core/surface.h"

namespace pm {
namespace {

constexpr int32_t kW = 48, kH = 40;
const Rect kArea{5, 3, 42, 37};  // off the tile grid, so its edges cut tiles

uint32_t picture_pel(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x * 0x010203 + y * 0x30201) & 0xffffff;
}

// A surface whose area shows the picture, lent.
std::unique_ptr<Surface> lent_surface(std::shared_ptr<Lent_pels>& loan) {
  auto s = std::make_unique<Surface>(kW, kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) s->set_pel(x, y, 0x777777);
  for (int32_t y = kArea.y0; y < kArea.y1; ++y)
    for (int32_t x = kArea.x0; x < kArea.x1; ++x)
      s->set_pel(x, y, picture_pel(x - kArea.x0, y - kArea.y0));
  s->take_damage();
  loan = s->lend(kArea);
  return s;
}

// Pels of the handed-back picture that are not the picture's.
int wrong_in_whole(const Lent_pels& l) {
  if (l.surface || l.whole.size() != static_cast<size_t>(kArea.width()) * kArea.height()) return -1;
  int wrong = 0;
  for (int32_t y = 0; y < kArea.height(); ++y)
    for (int32_t x = 0; x < kArea.width(); ++x)
      wrong += l.whole[static_cast<size_t>(y) * kArea.width() + x] != picture_pel(x, y);
  return wrong;
}

int wrong_on_surface(const Surface& s) {
  int wrong = 0;
  for (int32_t y = kArea.y0; y < kArea.y1; ++y)
    for (int32_t x = kArea.x0; x < kArea.x1; ++x)
      wrong += s.pel(x, y) != picture_pel(x - kArea.x0, y - kArea.y0);
  return wrong;
}

void scribble(Surface& s) {
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i)
    s.set_pel(static_cast<int32_t>(rng() % kW), static_cast<int32_t>(rng() % kH), 0);
  s.xor_runs({{0, 20, kW, 21}, {20, 0, 21, 20}}, 0xffffff);  // pending: not applied yet
}

TEST(Lent_pels, ThePictureComesBackWholeWhenTheSurfaceLetsGo) {
  const struct {
    const char* what;
    std::function<void(std::unique_ptr<Surface>&)> let_go;
  } cases[] = {
      {"resized", [](std::unique_ptr<Surface>& s) { s->resize(kW + 8, kH); }},
      {"destroyed", [](std::unique_ptr<Surface>& s) { s.reset(); }},
      {"moved from", [](std::unique_ptr<Surface>& s) { Surface other(std::move(*s)); }},
      {"assigned over", [](std::unique_ptr<Surface>& s) { *s = Surface(4, 4); }},
      {"handed back", [](std::unique_ptr<Surface>& s) { s->hand_back_lent(); }},
      {"lent again",
       [](std::unique_ptr<Surface>& s) {
         (void)s->lend({0, 0, 8, 8});
       }},
  };
  for (const auto& c : cases) {
    std::shared_ptr<Lent_pels> loan;
    auto s = lent_surface(loan);
    scribble(*s);
    (void)s->pel(0, 0);  // the runs applied: copied out first
    scribble(*s);
    c.let_go(s);
    EXPECT_EQ(wrong_in_whole(*loan), 0) << c.what;
  }
}

TEST(Lent_pels, RestoringPutsBackOnlyWhatWasDrawnOver) {
  std::shared_ptr<Lent_pels> loan;
  auto s = lent_surface(loan);
  for (int round = 0; round < 2; ++round) {
    scribble(*s);
    s->restore_lent();
    EXPECT_EQ(wrong_on_surface(*s), 0) << round;
    EXPECT_EQ(loan->surface, s.get());
    EXPECT_TRUE(loan->copied.empty());
  }
  // Untouched since, a restore changes nothing.
  s->take_damage();
  s->restore_lent();
  EXPECT_TRUE(s->take_damage().empty());
  // A copy of a lent surface holds nothing for anyone.
  Surface copy = *s;
  scribble(copy);
  EXPECT_TRUE(loan->copied.empty());
  s->hand_back_lent();
  EXPECT_EQ(wrong_in_whole(*loan), 0);
}

TEST(Lent_pels, AnEndedLoanCopiesNothingMore) {
  std::shared_ptr<Lent_pels> loan;
  auto s = lent_surface(loan);
  s->end_loan();
  EXPECT_EQ(loan->surface, nullptr);
  scribble(*s);
  (void)s->pel(0, 0);
  EXPECT_TRUE(loan->copied.empty());
  EXPECT_TRUE(loan->whole.empty());
}

}  // namespace
}  // namespace pm
