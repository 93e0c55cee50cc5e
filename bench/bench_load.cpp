// Loading 4096 x 4096 bitmap files (24-bit, 8-bit, RLE8, 32-bit B-G-R-x and
// B-G-R-A) into 32-bit pels, in bytes of file per second: the clock's reader
// (Read_bitmap: the file read whole and decoded into the device format)
// beside the floor of any loader (copying the bytes already in memory, and
// reading the file into memory), beside the platform's
// decoder on its own (the pels from the bytes in memory), and beside stb_image
// and SDL2's BMP loader decoding the same files in the same run. SDL2's
// surface is converted to 32 bits, and stb_image is asked for four channels,
// so every loader ends with a 32-bit picture. Counter Mpels/s compares the
// formats per pel.
#include <benchmark/benchmark.h>
#ifdef VORN_BENCH_STB
#include <stb_image.h>
#endif
#ifdef VORN_BENCH_SDL2
#include <SDL.h>
#endif

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "bench_session.h"
#include "bitmap/readbm.h"
#include "bmp_files.h"
#include "gpi/dib_decode.h"

namespace {

constexpr int kSide = 4096;

using bench::Bmp_kind;

const bench::Bmp_files& files() {
  static bench::Bmp_files f(kSide);
  return f;
}

void account(benchmark::State& state, Bmp_kind k) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(files().bytes(k).size()));
  state.counters["Mpels/s"] = benchmark::Counter(
      static_cast<double>(kSide) * kSide * state.iterations() / 1e6, benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(files().bytes(k).size()) / 1e6;
}

Bmp_kind kind_of(const benchmark::State& state) { return static_cast<Bmp_kind>(state.range(0)); }

void BM_read_bitmap(benchmark::State& state) {
  const Bmp_kind k = kind_of(state);
  bench::Session session;
  HPS hps = GpiCreatePS(0, 0, nullptr, PU_PELS | GPIT_MICRO | GPIA_NOASSOC);
  std::string path = files().path(k);
  for (auto _ : state) {
    ULONG w = 0, h = 0;
    HBITMAP bm = Read_bitmap(session.hab(), hps, path.data(), w, h);
    if (!bm || w != kSide || h != kSide) {
      state.SkipWithError("Read_bitmap refused the file");
      break;
    }
    GpiDeleteBitmap(bm);
  }
  GpiDestroyPS(hps);
  account(state, k);
}

// The platform's decoder alone, from the file's bytes already in memory:
// what the pels cost once the file is read, a new picture each time.
void BM_decode_dib(benchmark::State& state) {
  const Bmp_kind k = kind_of(state);
  const auto& f = files().bytes(k);
  const size_t offset = f[10] | f[11] << 8 | f[12] << 16 | size_t{f[13]} << 24;
  for (auto _ : state) {
    pm::Image img;
    if (!pm::decode_dib(f.data() + 14, f.size() - 14, f.data() + offset, f.size() - offset, img)) {
      state.SkipWithError("decode_dib refused the file");
      break;
    }
    benchmark::DoNotOptimize(img.pels.data());
  }
  account(state, k);
}

void BM_memcpy(benchmark::State& state) {
  const Bmp_kind k = kind_of(state);
  const auto& bytes = files().bytes(k);
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  account(state, k);
}

void BM_read_file(benchmark::State& state) {
  const Bmp_kind k = kind_of(state);
  const size_t size = files().bytes(k).size();
  for (auto _ : state) {
    // A fresh buffer each time, as the reader makes one.
    PVOID block = nullptr;
    if (DosAllocMem(&block, static_cast<ULONG>(size), PAG_READ | PAG_WRITE | PAG_COMMIT) !=
        NO_ERROR) {
      state.SkipWithError("no memory");
      break;
    }
    auto* buffer = static_cast<uint8_t*>(block);
    const int fd = open(files().path(k).c_str(), O_RDONLY);
    size_t got = 0;
    while (fd >= 0 && got < size) {
      const ssize_t n = read(fd, buffer + got, size - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (fd >= 0) close(fd);
    benchmark::DoNotOptimize(buffer);
    DosFreeMem(block);
    if (got != size) {
      state.SkipWithError("short read");
      break;
    }
  }
  account(state, k);
}

// The peers, each where its package was found when the benchmarks were
// configured.
#ifdef VORN_BENCH_STB
void BM_stb_from_memory(benchmark::State& state) {
  const Bmp_kind k = kind_of(state);
  const auto& bytes = files().bytes(k);
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    stbi_uc* pels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!pels) {
      state.SkipWithError(stbi_failure_reason());
      break;
    }
    benchmark::DoNotOptimize(pels);
    stbi_image_free(pels);
  }
  account(state, k);
}

#endif

#ifdef VORN_BENCH_SDL2
// SDL2 from a file, as Read_bitmap works, and from memory, as stb_image does.
void sdl_load(benchmark::State& state, bool from_file) {
  const Bmp_kind k = kind_of(state);
  const auto& bytes = files().bytes(k);
  for (auto _ : state) {
    SDL_RWops* rw = from_file ? SDL_RWFromFile(files().path(k).c_str(), "rb")
                              : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    SDL_Surface* converted =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!converted) {
      state.SkipWithError(SDL_GetError());
      break;
    }
    benchmark::DoNotOptimize(converted->pixels);
    SDL_FreeSurface(converted);
  }
  account(state, k);
}

void BM_sdl_from_file(benchmark::State& state) { sdl_load(state, true); }
void BM_sdl_from_memory(benchmark::State& state) { sdl_load(state, false); }
#endif

void kinds(benchmark::internal::Benchmark* b) {
  b->ArgName("rgb24=0,pal8=1,rle8=2,rgb32=3,rgba32=4");
  for (int k = 0; k < bench::kBmp_kinds; ++k) b->Arg(k);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_read_bitmap)->Apply(kinds);
BENCHMARK(BM_decode_dib)->Apply(kinds);
BENCHMARK(BM_memcpy)->Apply(kinds);
BENCHMARK(BM_read_file)->Apply(kinds);
#ifdef VORN_BENCH_STB
BENCHMARK(BM_stb_from_memory)->Apply(kinds);
#endif
#ifdef VORN_BENCH_SDL2
BENCHMARK(BM_sdl_from_file)->Apply(kinds);
BENCHMARK(BM_sdl_from_memory)->Apply(kinds);
#endif

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  files();  // written before any timing starts
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
