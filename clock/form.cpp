#include <cstdarg>
#include <cstdio>

#include "clock/clock_window.h"

// vsnprintf never writes past the buffer and always terminates it, so a
// text longer than 255 characters is cut there.
char* form(const char* format, ...) {
  static char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}
