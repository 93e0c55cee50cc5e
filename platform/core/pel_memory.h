// Memory for pel buffers. A fresh buffer is faulted in by the kernel a small
// page at a time, and under a hypervisor each fault costs microseconds: an
// 800 x 800 dial's 2.5 MB took longer to fault in than to decode. Buffers of
// 2 MiB and more therefore have a mapping of their own, whose pages are all
// put in at once, since the pels are written in full as soon as they are
// made (several threads share that for the largest, core/pel_bands.h).
// The last large block freed serves the next lasting buffer that fits in it,
// until the next present. Smaller ones come from new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace pm {

// How a buffer is used: pels, written in full at once and kept; or a brief
// block that a read fills and that goes soon after (a file being decoded),
// which from 1 MiB up is mapped and put in at once as well: the read that
// fills it would fault in every one of its pages.
enum class Pel_use { lasting, brief };

void* pel_memory_allocate(size_t bytes, Pel_use use = Pel_use::lasting);  // throws std::bad_alloc
void pel_memory_free(void* p, size_t bytes, Pel_use use = Pel_use::lasting);
// The last large block freed is kept for the next lasting buffer that fits
// in it (its pages are in and cleared already); this lets it go.
void pel_memory_drop_spare();

// All of a fresh block's pages asked for at once rather than by a fault
// each, shared out over threads for a large one (pel buffers, and a
// display's shared memory): the kernel clears each fresh page before it
// hands it out, and under a hypervisor a page it has not backed yet costs
// far more than clearing; at a large start that was most of the time to
// the first picture. Several threads bring the pages in together, each
// about as fast as one alone.
void put_in_pages(void* block, size_t length);

template <typename T>
struct Pel_allocator {
  using value_type = T;
  Pel_allocator() = default;
  template <typename U>
  Pel_allocator(const Pel_allocator<U>&) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(pel_memory_allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) { pel_memory_free(p, n * sizeof(T)); }
  // Pels made or added without a value are left as the memory has them:
  // each such buffer is written in full by whoever sizes it (a decode, a
  // scaling, a fill), and clearing tens of megabytes first, on one thread,
  // was a good part of a large start. With a value they are all set to it.
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const Pel_allocator<U>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const Pel_allocator<U>&) const {
    return false;
  }
};

using Pels = std::vector<uint32_t, Pel_allocator<uint32_t>>;

}  // namespace pm
