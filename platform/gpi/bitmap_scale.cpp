// Image scaling through pixman's separable convolution: per direction a
// tent (linear interpolation) when enlarging and a box over the covered
// source pels when shrinking. Edge pels repeat outwards, so the border of
// the picture keeps its own colours instead of fading into nothing.
//
// Both buffers hold rows bottom first; pixman takes row 0 as the top, but the
// mapping is the same one in both directions, so no turning over is needed.
//
// pixman makes the filter's weights; the convolution itself is done here,
// the way pixman's fetcher does it (the same fixed-point positions, phases,
// products of weights and rounding, so the same pels), but with what only
// depends on the column or the row worked out once and four channels at a
// time: pixman's general path took most of a large start.
#include "gpi/bitmap_scale.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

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

Scaler scaler = Scaler::vector;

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

// A separable convolution filter as pixman lays it out: the kernel's width
// and height, then for each x phase its width's weights, then for each y
// phase its height's, all 16.16.
struct Filter {
  int32_t cw = 0, ch = 0;         // taps across and up
  int x_shift = 0, y_shift = 0;   // 16 less the phase bits
  int32_t x_off = 0, y_off = 0;   // half the kernel less half a pel, 16.16
  pixman_fixed_t mx = 0, my = 0;  // the transform's scale
  std::vector<int32_t> products;  // per y phase and x phase, ch x cw tap weights
};

// The largest kernel worked out here (the weights of every phase pair are
// kept); a larger one (a shrink by more than about 6) goes through pixman.
constexpr int32_t kMostTaps = 64;
// pixman's positions are 16.16 in 32 bits.
constexpr int32_t kMostSide = 32767;

bool make_filter(const pixman_fixed_t* params, pixman_fixed_t mx, pixman_fixed_t my, Filter& f) {
  f.cw = pixman_fixed_to_int(params[0]);
  f.ch = pixman_fixed_to_int(params[1]);
  const int xb = pixman_fixed_to_int(params[2]), yb = pixman_fixed_to_int(params[3]);
  if (f.cw <= 0 || f.ch <= 0 || f.cw * f.ch > kMostTaps || xb < 0 || yb < 0 || xb > 8 || yb > 8)
    return false;
  f.x_shift = 16 - xb;
  f.y_shift = 16 - yb;
  f.x_off = ((f.cw << 16) - pixman_fixed_1) >> 1;
  f.y_off = ((f.ch << 16) - pixman_fixed_1) >> 1;
  f.mx = mx;
  f.my = my;
  const pixman_fixed_t* xs = params + 4;
  const pixman_fixed_t* ys = xs + (size_t{1} << xb) * f.cw;
  const int nx = 1 << xb, ny = 1 << yb, taps = f.cw * f.ch;
  f.products.resize(static_cast<size_t>(nx) * ny * taps);
  for (int py = 0; py < ny; ++py)
    for (int px = 0; px < nx; ++px)
      for (int i = 0; i < f.ch; ++i)
        for (int j = 0; j < f.cw; ++j)
          f.products[(static_cast<size_t>(py) * nx + px) * taps + i * f.cw + j] =
              static_cast<int32_t>(
                  (static_cast<int64_t>(xs[px * f.cw + j]) * ys[py * f.ch + i] + 0x8000) >> 16);
  return true;
}

// Where pixman's fetcher samples for pel `at` of the result along one axis:
// the centre of the pel through the scale (31.16 with rounding, as its
// transform of a point), moved to the middle of its phase; gives the phase
// and the first tap.
struct Sample {
  int32_t first;
  int32_t phase;
};
Sample sample_at(int64_t at, pixman_fixed_t m, int shift, int32_t off) {
  const auto v = static_cast<int32_t>(m * at + ((int64_t{m} * 0x8000 + 0x8000) >> 16));
  const int32_t c = ((v >> shift) << shift) + ((1 << shift) >> 1);
  return {(c - pixman_fixed_e - off) >> 16, (c & 0xffff) >> shift};
}

// One pel from its taps: rows[i][cols[j]] weighted by w[i * cw + j], the
// channels summed in 32 bits, rounded off their 16 bits and clamped.
uint32_t convolve_plain(const uint32_t* const* rows, const int32_t* cols, const int32_t* w,
                        int32_t cw, int32_t ch) {
  int32_t r = 0, g = 0, b = 0;
  for (int32_t i = 0; i < ch; ++i)
    for (int32_t j = 0; j < cw; ++j) {
      const uint32_t p = rows[i][cols[j]];
      const int32_t f = w[i * cw + j];
      r += static_cast<int32_t>((p >> 16) & 0xff) * f;
      g += static_cast<int32_t>((p >> 8) & 0xff) * f;
      b += static_cast<int32_t>(p & 0xff) * f;
    }
  r = std::clamp((r + 0x8000) >> 16, 0, 255);
  g = std::clamp((g + 0x8000) >> 16, 0, 255);
  b = std::clamp((b + 0x8000) >> 16, 0, 255);
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

void convolve_row_plain(const uint32_t* const* rows, const int32_t* cols, const int32_t* w,
                        const int32_t* phase, int32_t taps, int32_t cw, int32_t ch, int32_t n,
                        uint32_t* out) {
  for (int32_t k = 0; k < n; ++k)
    out[k] = convolve_plain(rows, cols + static_cast<ptrdiff_t>(k) * cw,
                            w + static_cast<ptrdiff_t>(phase[k]) * taps, cw, ch);
}

// The same, the four channels at once (the fourth, the pels' top byte, is
// dropped at the end); packing with saturation is the clamp.
#if defined(__x86_64__)
__attribute__((target("sse4.1"))) uint32_t convolve_sse41(const uint32_t* const* rows,
                                                          const int32_t* cols, const int32_t* w,
                                                          int32_t cw, int32_t ch) {
  __m128i sum = _mm_setzero_si128();
  for (int32_t i = 0; i < ch; ++i) {
    const uint32_t* row = rows[i];
    for (int32_t j = 0; j < cw; ++j) {
      const __m128i p = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(row[cols[j]])));
      sum = _mm_add_epi32(sum, _mm_mullo_epi32(p, _mm_set1_epi32(w[i * cw + j])));
    }
  }
  sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(0x8000)), 16);
  const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(sum, sum), sum);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(packed)) & 0x00ffffff;
}

__attribute__((target("sse4.1"))) void convolve_row_sse41(const uint32_t* const* rows,
                                                          const int32_t* cols, const int32_t* w,
                                                          const int32_t* phase, int32_t taps,
                                                          int32_t cw, int32_t ch, int32_t n,
                                                          uint32_t* out) {
  for (int32_t k = 0; k < n; ++k)
    out[k] = convolve_sse41(rows, cols + static_cast<ptrdiff_t>(k) * cw,
                            w + static_cast<ptrdiff_t>(phase[k]) * taps, cw, ch);
}
#endif

// The filter with what depends only on the column worked out for the
// columns of the part: each one's x phase and its taps' columns, clamped
// (pixman's pad repeats the edge pels outwards). Made once for all bands.
struct Convolution {
  Filter f;
  std::vector<int32_t> phase;
  std::vector<int32_t> cols;
};

// pixman's weights for the filter scale_into uses, 16.16; null if it made none.
pixman_fixed_t* filter_params(const Rect& src, int32_t dst_w, int32_t dst_h, int* n_params) {
  const double sx = static_cast<double>(src.width()) / dst_w;
  const double sy = static_cast<double>(src.height()) / dst_h;
  const Axis ax = axis_for(src.width(), dst_w), ay = axis_for(src.height(), dst_h);
  return pixman_filter_create_separable_convolution(
      n_params, pixman_double_to_fixed(sx > 1 ? sx : 1), pixman_double_to_fixed(sy > 1 ? sy : 1),
      ax.reconstruct, ay.reconstruct, ax.sample, ay.sample, 4, 4);
}

// False where pixman must do it: a kernel too large to keep every phase
// pair's weights, or sides its 16.16 positions cannot reach.
bool prepare_convolution(const Rect& src, int32_t dst_w, int32_t dst_h, const Rect& part,
                         Convolution& c) {
  if (std::max({src.width(), src.height(), dst_w, dst_h}) > kMostSide) return false;
  int n_params = 0;
  pixman_fixed_t* params = filter_params(src, dst_w, dst_h, &n_params);
  if (!params) return false;
  // The transform's scale, as pixman_transform_init_scale stores it.
  const pixman_fixed_t mx = pixman_double_to_fixed(static_cast<double>(src.width()) / dst_w);
  const pixman_fixed_t my = pixman_double_to_fixed(static_cast<double>(src.height()) / dst_h);
  const bool made = n_params >= 4 && make_filter(params, mx, my, c.f);
  free(params);
  if (!made) return false;
  const int32_t pw = part.width(), cw = c.f.cw;
  c.phase.resize(static_cast<size_t>(pw));
  c.cols.resize(static_cast<size_t>(pw) * cw);
  for (int32_t k = 0; k < pw; ++k) {
    const Sample at = sample_at(part.x0 + k, c.f.mx, c.f.x_shift, c.f.x_off);
    c.phase[k] = at.phase;
    for (int32_t j = 0; j < cw; ++j)
      c.cols[static_cast<size_t>(k) * cw + j] = std::clamp(at.first + j, 0, src.width() - 1);
  }
  return true;
}

// Rows [first, end) of `part` of the result through the filter: pixman's
// pels without pixman's compositor. Row r goes to first_row + r * stride.
void convolve_rows(const Image& img, const Rect& src, const Convolution& c, const Rect& part,
                   int32_t first, int32_t end, uint32_t* first_row, ptrdiff_t stride) {
  const Filter& f = c.f;
  const int32_t cw = f.cw, ch = f.ch, taps = cw * ch, pw = part.width();
  const int32_t nx = 1 << (16 - f.x_shift);
  std::array<const uint32_t*, kMostTaps> rows{};
  for (int32_t r = first; r < end; ++r) {
    const Sample at = sample_at(part.y0 + r, f.my, f.y_shift, f.y_off);
    for (int32_t i = 0; i < ch; ++i) {
      const int32_t y = src.y0 + std::clamp(at.first + i, 0, src.height() - 1);
      rows[i] = img.pels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width) + src.x0;
    }
    const int32_t* w = f.products.data() + static_cast<size_t>(at.phase) * nx * taps;
    uint32_t* out = first_row + r * stride;
#if defined(__x86_64__)
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    if (sse41 && scaler == Scaler::vector) {
      convolve_row_sse41(rows.data(), c.cols.data(), w, c.phase.data(), taps, cw, ch, pw, out);
      continue;
    }
#endif
    convolve_row_plain(rows.data(), c.cols.data(), w, c.phase.data(), taps, cw, ch, pw, out);
  }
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

  int n_params = 0;
  pixman_fixed_t* params = filter_params(src, dst_w, dst_h, &n_params);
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

Scaler set_scaler(Scaler s) {
  const Scaler before = scaler;
  scaler = s;
  return before;
}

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
  // filtered apart are the rows filtered whole. The bands share the
  // columns' sampling, made here; through pixman each has images of its
  // own (pixman settles an image's state on first use, which two threads
  // must not share).
  Convolution c;
  if (scaler != Scaler::pixman && prepare_convolution(src, dst_w, dst_h, part, c)) {
    for_bands(part.height(), static_cast<uint64_t>(part.width()) * kRowCostPerPel,
              [&](int64_t first, int64_t end) {
                convolve_rows(img, src, c, part, static_cast<int32_t>(first),
                              static_cast<int32_t>(end), first_row, stride);
              });
    return;
  }
  for_bands(part.height(), static_cast<uint64_t>(part.width()) * kRowCostPerPel,
            [&](int64_t first, int64_t end) {
              const Rect band{part.x0, part.y0 + static_cast<int32_t>(first), part.x1,
                              part.y0 + static_cast<int32_t>(end)};
              scale_band(img, src, dst_w, dst_h, band, first_row + first * stride, stride);
            });
}

}  // namespace pm
