/*
 * Opens the library at the first look-up and remembers failure too, so dlopen() runs once.
 */
#include "core/late_library.h"

#include <dlfcn.h>

namespace pm {

bool Late_library::open() {
  if (!tried_) {
    tried_ = true;
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
  }
  return handle_ != nullptr;
}

void* Late_library::symbol(const char* name) { return open() ? dlsym(handle_, name) : nullptr; }

}  // namespace pm
