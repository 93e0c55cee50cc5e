// bmp2png IN.bmp OUT.png: shows a bitmap file as the clock would read it
// and writes the picture as an 8-bit RGBA PNG, top row first. The file goes
// through the program's own reader and the platform's bitmap drawing, on the
// headless display, so the PNG is what a window would show at the
// picture's own size.
#include <cstdio>
#include <memory>
#include <string>

#include "bitmap/readbm.h"
#include "core/png.h"
#include "drivers/headless/headless_driver.h"
#include "os2.h"
#include "win/window_ps.h"

namespace {

int fail(const char* in) {
  std::fprintf(stderr, "Can't open '%s'.\n", in);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage:  bmp2png IN.bmp OUT.png\n");
    return 2;
  }
  // The file is read first, into a presentation space of no window, so that
  // the desktop can then be made large enough for the picture.
  HPS reader = GpiCreatePS(0, 0, nullptr, PU_PELS | GPIT_MICRO | GPIA_NOASSOC);
  ULONG width = 0, height = 0;
  HBITMAP bitmap = Read_bitmap(0, reader, argv[1], width, height);
  if (!bitmap) return fail(argv[1]);
  BITMAPINFOHEADER2 info{};
  info.cbFix = sizeof info;
  if (!GpiQueryBitmapInfoHeader(bitmap, &info)) return fail(argv[1]);
  const auto w = static_cast<int32_t>(info.cx), h = static_cast<int32_t>(info.cy);

  pm::set_driver(std::make_unique<pm::Headless_driver>(w, h));
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "bmp2png", WinDefWindowProc, 0, 0);
  ULONG flags = 0;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "bmp2png", "", 0, 0, 0, &client);
  RECTL r{0, 0, w, h};
  WinCalcFrameRect(frame, &r, FALSE);
  WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                  SWP_SIZE | SWP_MOVE | SWP_SHOW);
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(hab, WinOpenWindowDC(client), &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  POINTL origin{0, 0};
  WinDrawBitmap(hps, bitmap, nullptr, &origin, 0, 0, DBM_NORMAL);

  pm::Draw_target t;
  std::string why = "no window of the picture's size to draw it in";
  bool written = pm::window_draw_target(client, t) &&
                 pm::write_png(argv[2], *t.surface, {t.ox, t.oy, t.ox + w, t.oy + h}, &why);
  GpiDestroyPS(hps);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  GpiDeleteBitmap(bitmap);
  GpiDestroyPS(reader);
  if (!written) {
    std::fprintf(stderr, "Can't write '%s': %s.\n", argv[2], why.c_str());
    return 1;
  }
  return 0;
}
