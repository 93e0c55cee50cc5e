// A shared library the program needs only now and then, or only once its
// window is up (FreeType, at the first text; fontconfig, when the usual font
// files are not there; pixman, when a dial is stretched; libpng, for a
// snapshot), opened the first time it is needed rather than by the loader at
// start: each library loaded at start costs the start-up its mapping, page
// faults and symbol look-ups before the first window can be shown.
#pragma once

namespace pm {

class Late_library {
 public:
  explicit Late_library(const char* soname) : soname_(soname) {}
  Late_library(const Late_library&) = delete;
  Late_library& operator=(const Late_library&) = delete;

  // The function of that name, or nullptr when it cannot be had. Bound to
  // the type the library's header gives it: set(f, "name") for f declared
  // as decltype(&name).
  template <typename F>
  bool set(F*& f, const char* name) {
    f = reinterpret_cast<F*>(symbol(name));
    return f != nullptr;
  }

 private:
  bool open();  // once; false when it cannot be had
  void* symbol(const char* name);
  const char* soname_;
  void* handle_ = nullptr;
  bool tried_ = false;
};

// The table T of a library's functions, filled by bind(library, table) the
// first time it is asked for; nullptr, then and after, when the library or
// any of the functions cannot be had.
template <typename T, bool (*bind)(Late_library&, T&)>
const T* late_functions(const char* soname) {
  static const T* const loaded = [soname]() -> const T* {
    static Late_library library(soname);
    static T table;
    return bind(library, table) ? &table : nullptr;
  }();
  return loaded;
}

}  // namespace pm
