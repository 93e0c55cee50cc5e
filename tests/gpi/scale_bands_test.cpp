// Scaling shared out over threads in bands of rows gives the pels that one
// thread gives, pel for pel: for shrinking, enlarging, both at once, a part
// of the picture and a part of the result, and the block averaging before
// an enormous shrink; into rows bottom first and top down alike. And the
// filter's sums worked out here give pixman's own pels.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pel_bands.h"
#include "gpi/bitmap_scale.h"

namespace {

// Pels that differ from their neighbours everywhere, so a row or a column
// out of place shows.
pm::Image noise(int32_t w, int32_t h) {
  pm::Image img;
  img.width = w;
  img.height = h;
  img.pels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  uint32_t v = 12345;
  for (uint32_t& p : img.pels) {
    v = v * 1664525u + 1013904223u;
    p = v >> 8;
  }
  return img;
}

struct Case {
  const char* what;
  int32_t w, h;  // the picture
  pm::Rect src;  // the part of it scaled
  int32_t dw, dh;
  pm::Rect part;  // the part of the result made
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Scale_bands : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { pm::set_pel_workers(before_); }
  int before_ = pm::set_pel_workers(0);
};

std::vector<uint32_t> scaled_with(int workers, const pm::Image& img, const Case& c) {
  pm::set_pel_workers(workers);
  return pm::scale_image(img, c.src, c.dw, c.dh, c.part);
}

TEST_P(Scale_bands, ThePelsAreThoseOfOneThread) {
  const Case c = GetParam();
  const pm::Image img = noise(c.w, c.h);
  const std::vector<uint32_t> one = scaled_with(1, img, c);
  ASSERT_EQ(one.size(), static_cast<size_t>(c.part.width()) * c.part.height());
  // A flat result (a filter that gave up) would match anything.
  ASSERT_NE(std::adjacent_find(one.begin(), one.end(), std::not_equal_to<>()), one.end());
  for (int workers : {2, 3, 8, 16}) {
    SCOPED_TRACE(workers);
    const std::vector<uint32_t> shared = scaled_with(workers, img, c);
    ASSERT_EQ(shared.size(), one.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < one.size(); ++i)
      if (shared[i] != one[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at " << first % c.part.width() << ", "
                          << first / c.part.width();
  }
  // Top down into a surface's rows, as a window's surface keeps them.
  pm::set_pel_workers(8);
  const int32_t pw = c.part.width(), ph = c.part.height();
  std::vector<uint32_t> surface(static_cast<size_t>(pw) * ph, 0xdeadbeef);
  pm::scale_into(img, c.src, c.dw, c.dh, c.part, surface.data() + static_cast<size_t>(ph - 1) * pw,
                 -static_cast<ptrdiff_t>(pw));
  size_t differ = 0;
  for (int32_t r = 0; r < ph; ++r)
    for (int32_t x = 0; x < pw; ++x)
      differ +=
          surface[static_cast<size_t>(ph - 1 - r) * pw + x] != one[static_cast<size_t>(r) * pw + x];
  EXPECT_EQ(differ, 0u) << "top down";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sizes, Scale_bands,
    ::testing::Values(
        Case{"a big dial shrunk", 1300, 1300, {0, 0, 1300, 1300}, 1000, 1000, {0, 0, 1000, 1000}},
        Case{"enlarged", 400, 300, {0, 0, 400, 300}, 1200, 900, {0, 0, 1200, 900}},
        Case{"shrunk, enlarged", 1600, 500, {0, 0, 1600, 500}, 900, 1100, {0, 0, 900, 1100}},
        Case{"parts of both", 1400, 1200, {100, 50, 1300, 1150}, 1000, 700, {37, 20, 960, 690}},
        Case{"averaged first", 60000, 2, {0, 0, 60000, 2}, 100, 3000, {0, 0, 100, 3000}}),
    [](const auto& p) { return "case" + std::to_string(p.index); });
// clang-format on

// The convolution done here against pixman's compositor doing it, at
// factors whose kernels are of every width it takes (and one beyond, which
// goes through pixman), at edges, in parts and for pictures of a pel or two.
TEST(Scale_direct, ThePelsArePixmansOwn) {
  const Case cases[] = {
      {"the start's shrink", 1300, 1300, {0, 0, 1300, 1300}, 1003, 1003, {0, 0, 1003, 1003}},
      {"enlarged almost four times", 200, 210, {0, 0, 200, 210}, 760, 770, {0, 0, 760, 770}},
      {"a hair smaller and larger", 700, 700, {0, 0, 700, 700}, 699, 701, {0, 0, 699, 701}},
      {"shrunk six times", 1200, 900, {0, 0, 1200, 900}, 200, 150, {0, 0, 200, 150}},
      {"shrunk ten times, through pixman",
       2000,
       1000,
       {0, 0, 2000, 1000},
       200,
       100,
       {0, 0, 200, 100}},
      {"one way shrunk, the other enlarged", 900, 60, {0, 0, 900, 60}, 310, 640, {0, 0, 310, 640}},
      {"a part of each", 800, 700, {33, 17, 790, 650}, 500, 420, {11, 7, 480, 400}},
      {"a pel", 1, 1, {0, 0, 1, 1}, 9, 5, {0, 0, 9, 5}},
      {"a picture of two pels", 2, 1, {0, 0, 2, 1}, 1, 7, {0, 0, 1, 7}},
      {"to a single pel", 13, 17, {0, 0, 13, 17}, 1, 1, {0, 0, 1, 1}},
  };
  const int workers = pm::set_pel_workers(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pm::Image img = noise(c.w, c.h);
    pm::set_scaler(pm::Scaler::pixman);
    const std::vector<uint32_t> theirs = pm::scale_image(img, c.src, c.dw, c.dh, c.part);
    for (pm::Scaler s : {pm::Scaler::vector, pm::Scaler::plain}) {
      SCOPED_TRACE(s == pm::Scaler::vector ? "four channels at a time" : "one at a time");
      pm::set_scaler(s);
      const std::vector<uint32_t> ours = pm::scale_image(img, c.src, c.dw, c.dh, c.part);
      ASSERT_EQ(ours.size(), theirs.size());
      size_t differ = 0, first = 0;
      for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != theirs[i] && differ++ == 0) first = i;
      EXPECT_EQ(differ, 0u) << "first at " << first % c.part.width() << ", "
                            << first / c.part.width() << ": " << std::hex << ours[first] << " for "
                            << theirs[first];
    }
  }
  pm::set_scaler(pm::Scaler::vector);
  pm::set_pel_workers(workers);
}

}  // namespace
