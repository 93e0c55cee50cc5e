// libFuzzer entry for bitmap files: each input is a file on disk (an
// in-memory one, reached by its /proc name) read with Read_bitmap as the
// clock reads its dial, then drawn stretched into a small window the way the
// clock paints its face. The headless display and the window are made once.
//
// Build and run with tests/fuzz/run.sh bitmap SECONDS [CORPUS...].
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bitmap/readbm.h"
#include "drivers/headless/headless_driver.h"
#include "gpi/bitmap.h"
#include "os2.h"

namespace {

// An odd size, so that scaling in both directions hits uneven steps.
constexpr LONG kDrawWidth = 37, kDrawHeight = 23;

struct Canvas {
  HAB hab = 0;
  HWND frame = 0, client = 0;
  HPS hps = 0;
  int fd = -1;
  std::string path;  // the in-memory file's name
};

Canvas* canvas = nullptr;

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_bitmap: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  canvas = new Canvas;
  pm::set_driver(std::make_unique<pm::Headless_driver>(320, 240, 0));
  canvas->hab = WinInitialize(0);
  WinCreateMsgQueue(canvas->hab, 0);
  WinRegisterClass(canvas->hab, "fuzzcanvas", WinDefWindowProc, 0, 4);
  ULONG flags = 0;
  canvas->frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "fuzzcanvas", "", 0, 0, 0,
                                     &canvas->client);
  WinSetWindowPos(canvas->frame, 0, 10, 10, 64, 48, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  SIZEL page{0, 0};
  canvas->hps = GpiCreatePS(canvas->hab, WinOpenWindowDC(canvas->client), &page,
                            PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
  if (!canvas->client || !canvas->hps) fail("no window to draw in");
  canvas->fd = memfd_create("fuzz_bitmap", 0);
  if (canvas->fd < 0) fail("memfd_create failed");
  canvas->path = "/proc/self/fd/" + std::to_string(canvas->fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ftruncate(canvas->fd, 0) != 0) fail("ftruncate failed");
  if (size && pwrite(canvas->fd, data, size, 0) != static_cast<ssize_t>(size))
    fail("pwrite failed");

  ULONG width = 0xdead, height = 0xbeef;
  HBITMAP bm = Read_bitmap(canvas->hab, canvas->hps, canvas->path.data(), width, height);
  // Files that do not start with "BM" are refused before anything is read.
  if ((size < 2 || data[0] != 'B' || data[1] != 'M') && (bm || width != 0xdead))
    fail("a file without the signature was taken");

  if (bm) {
    const pm::Image* image = pm::bitmap_pixels(bm);
    if (!image || image->width <= 0 || image->height <= 0) fail("a bitmap without pels");
    if (image->pels.size() != size_t(image->width) * size_t(image->height))
      fail("pel count does not match the size");
    RECTL target{3, 5, 3 + kDrawWidth, 5 + kDrawHeight};
    if (!WinDrawBitmap(canvas->hps, bm, nullptr, reinterpret_cast<PPOINTL>(&target), 0, 0,
                       DBM_STRETCH))
      fail("a stretched draw of a good bitmap failed");
    // A source rectangle that pokes out of the picture must be clipped too.
    RECTL part{image->width / 2, image->height / 2, image->width + 5, image->height + 5};
    POINTL at{0, 0};
    WinDrawBitmap(canvas->hps, bm, &part, &at, 0, 0, DBM_NORMAL);
    if (!GpiDeleteBitmap(bm)) fail("the bitmap could not be deleted");
  }
  // The reader leaves its palette selected for the clock to keep; here it
  // would pile up over millions of inputs, so it goes.
  if (HPAL old = GpiSelectPalette(canvas->hps, NULLHANDLE)) GpiDeletePalette(old);
  return 0;
}
