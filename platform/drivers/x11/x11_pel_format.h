// How the surface's 0x00RRGGBB pels become the pixel values of a visual:
// one table per colour channel, summed. On TrueColor and DirectColor the
// sum is the pixel (each table puts its channel's level, or the colormap
// index of that level, under the channel's mask); on colormapped visuals
// it is the number of a colour of a cube or a grey ramp, looked up in
// `cells`. Free of Xlib, so that the conversion is a step of its own that
// any way of sending pels can call.
#pragma once

#include <cstdint>
#include <vector>

namespace pm {

class Pel_format {
 public:
  uint32_t pixel(uint32_t rgb) const {
    const uint32_t i =
        (red_[rgb >> 16 & 0xff] + green_[rgb >> 8 & 0xff] + blue_[rgb & 0xff]) >> shift_;
    return cells_.empty() ? i : cells_[i];
  }
  // `count` pels into pixels of 8, 16 or 32 bits each, in this machine's
  // byte order; false for any other size (the caller then stores each
  // pixel itself).
  bool convert(const uint32_t* pels, int32_t count, void* out, int bits_per_pixel) const;
  // Whether a display's exclusive-or of pixel(v) into pixel(a) gives
  // pixel(a ^ v) for every colour a, so that it may apply exclusive-or
  // runs itself: only where each channel's pixel bits follow its colour
  // bits (not through a colormap's arbitrary cells).
  bool keeps_exclusive_or(uint32_t v) const;

  // One channel of a TrueColor or DirectColor pixel: where it goes, and the
  // pixel value of each of its levels (on TrueColor, the level itself).
  struct Channel {
    int shift = 0;
    std::vector<uint32_t> levels;
  };
  static Pel_format channels(const Channel& red, const Channel& green, const Channel& blue);
  // A TrueColor channel of `mask`.
  static Channel true_channel(unsigned long mask);
  // A cube of n levels a channel (n^3 cells, red slowest, then green); each
  // colour goes to its nearest cube colour.
  static Pel_format cube(int n, const std::vector<uint32_t>& cells);
  // A grey ramp of cells.size() levels, black first; each colour goes to
  // the grey nearest to its luminance.
  static Pel_format greys(const std::vector<uint32_t>& cells);
  // A cube as above and a ramp of greys beside it, so that greys (most of
  // what frames and menus are drawn in) stay grey: each colour goes to the
  // nearer of its nearest cube colour and its nearest grey, as its top five
  // bits a channel tell them.
  static Pel_format cube_and_greys(int n, const std::vector<uint32_t>& cube,
                                   const std::vector<uint32_t>& greys);

  // The level nearest to 8-bit value c among n evenly spread ones, and the
  // 16-bit X colour value of level i of n.
  static int nearest_level(int c, int n) { return (c * (n - 1) + 127) / 255; }
  static uint16_t level_value(int i, int n) { return static_cast<uint16_t>(i * 65535 / (n - 1)); }

 private:
  uint32_t red_[256] = {}, green_[256] = {}, blue_[256] = {};
  int shift_ = 0;
  std::vector<uint32_t> cells_;  // empty: the sum is the pixel
};

}  // namespace pm
