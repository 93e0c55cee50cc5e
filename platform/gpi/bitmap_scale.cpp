// Image scaling through pixman's separable convolution: per direction a
// tent (linear interpolation) when enlarging and a box over the covered
// source pels when shrinking. Edge pels repeat outwards, so the border of
// the picture keeps its own colours instead of fading into nothing.
//
// Both buffers hold rows bottom first; pixman takes row 0 as the top, but the
// mapping is the same one in both directions, so no turning over is needed.
#include "gpi/bitmap_scale.h"

#include <algorithm>
#include <cstdlib>

#include <pixman.h>

#include "core/pel_bands.h"

namespace pm {

namespace {

struct Axis {
  pixman_kernel_t reconstruct;
  pixman_kernel_t sample;
};

Axis axis_for(int32_t from, int32_t to) {
  if (to >= from) return {PIXMAN_KERNEL_LINEAR, PIXMAN_KERNEL_IMPULSE};
  return {PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX};
}

// pixman's box filter spreads one pel's weight over the pels it covers in
// 16.16 fixed point, and shrinking by more than about 800 leaves it all
// black (its transform overflows from 32768 on). A picture shrunk by more
// than this (a sliver millions of pels tall drawn a few pels high) is first
// averaged over blocks of whole pels, as the box filter would average them.
constexpr int32_t kMaxShrink = 256;

// A filtered pel costs about as much as a few copied ones: what a row is
// worth when sharing the rows out between threads.
constexpr uint64_t kRowCostPerPel = 4;

int32_t block_for(int32_t from, int32_t to) {
  return from / to > kMaxShrink ? (from + to * kMaxShrink - 1) / (to * kMaxShrink) : 1;
}

// The part `src` of `img` with each bx x by block of pels averaged into one;
// blocks at the right and top edges hold what is left.
Image averaged(const Image& img, const Rect& src, int32_t bx, int32_t by) {
  Image out;
  out.width = (src.width() + bx - 1) / bx;
  out.height = (src.height() + by - 1) / by;
  out.pels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int32_t oy = 0; oy < out.height; ++oy)
    for (int32_t ox = 0; ox < out.width; ++ox) {
      uint64_t sum[3] = {0, 0, 0}, n = 0;
      for (int32_t y = src.y0 + oy * by; y < std::min(src.y1, src.y0 + (oy + 1) * by); ++y)
        for (int32_t x = src.x0 + ox * bx; x < std::min(src.x1, src.x0 + (ox + 1) * bx); ++x) {
          const uint32_t p = img.pel(x, y);
          sum[0] += (p >> 16) & 0xff;
          sum[1] += (p >> 8) & 0xff;
          sum[2] += p & 0xff;
          ++n;
        }
      out.pels[static_cast<size_t>(oy) * static_cast<size_t>(out.width) + ox] =
          static_cast<uint32_t>(((sum[0] + n / 2) / n) << 16 | ((sum[1] + n / 2) / n) << 8 |
                                ((sum[2] + n / 2) / n));
    }
  return out;
}

// The rows `part` of the result, as scale_into gives them, on this thread.
void scale_band(const Image& img, const Rect& src, int32_t dst_w, int32_t dst_h, const Rect& part,
                uint32_t* first_row, ptrdiff_t stride) {
  // pixman reads through a non-const pointer but does not write the source.
  auto* first = const_cast<uint32_t*>(img.pels.data()) +
                static_cast<size_t>(src.y0) * static_cast<size_t>(img.width) + src.x0;
  pixman_image_t* s =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, src.width(), src.height(), first, img.width * 4);
  pixman_image_t* d =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, part.width(), part.height(), first_row,
                               static_cast<int>(stride * static_cast<ptrdiff_t>(sizeof(uint32_t))));
  if (!s || !d) {
    if (s) pixman_image_unref(s);
    if (d) pixman_image_unref(d);
    for (int32_t r = 0; r < part.height(); ++r)
      std::fill_n(first_row + r * stride, part.width(), uint32_t{0});
    return;
  }
  const double sx = static_cast<double>(src.width()) / dst_w;
  const double sy = static_cast<double>(src.height()) / dst_h;
  pixman_transform_t tr;
  pixman_transform_init_scale(&tr, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(s, &tr);
  pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);

  const Axis ax = axis_for(src.width(), dst_w), ay = axis_for(src.height(), dst_h);
  int n_params = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n_params, pixman_double_to_fixed(sx > 1 ? sx : 1), pixman_double_to_fixed(sy > 1 ? sy : 1),
      ax.reconstruct, ay.reconstruct, ax.sample, ay.sample, 4, 4);
  if (params) {
    pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_params);
    free(params);
  } else {
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, part.x0, part.y0, 0, 0, 0, 0, part.width(),
                           part.height());
  pixman_image_unref(s);
  pixman_image_unref(d);
  // x8r8g8b8 leaves the top byte undefined; device pels keep it 0.
  for (int32_t r = 0; r < part.height(); ++r) {
    uint32_t* row = first_row + r * stride;
    for (int32_t i = 0; i < part.width(); ++i) row[i] &= 0x00ffffff;
  }
}

}  // namespace

std::vector<uint32_t> scale_image(const Image& img, const Rect& src, int32_t dst_w, int32_t dst_h,
                                  const Rect& part) {
  std::vector<uint32_t> out(static_cast<size_t>(part.width()) * static_cast<size_t>(part.height()));
  if (!out.empty()) scale_into(img, src, dst_w, dst_h, part, out.data(), part.width());
  return out;
}

void scale_into(const Image& img, const Rect& src, int32_t dst_w, int32_t dst_h, const Rect& part,
                uint32_t* first_row, ptrdiff_t stride) {
  if (part.empty()) return;
  const int32_t bx = block_for(src.width(), dst_w), by = block_for(src.height(), dst_h);
  if (bx > 1 || by > 1) {
    const Image small = averaged(img, src, bx, by);
    scale_into(small, {0, 0, small.width, small.height}, dst_w, dst_h, part, first_row, stride);
    return;
  }
  // Each row of the result depends only on where it lies, so bands of rows
  // filtered apart, each with images of its own (pixman settles an image's
  // state on first use, which two threads must not share), are the rows
  // filtered whole.
  for_bands(part.height(), static_cast<uint64_t>(part.width()) * kRowCostPerPel,
            [&](int64_t first, int64_t end) {
              const Rect band{part.x0, part.y0 + static_cast<int32_t>(first), part.x1,
                              part.y0 + static_cast<int32_t>(end)};
              scale_band(img, src, dst_w, dst_h, band, first_row + first * stride, stride);
            });
}

}  // namespace pm
