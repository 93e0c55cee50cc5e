// Resources of a module. A program's resources are compiled (tools/rc) into
// a table that the program links; the platform finds it through
// pm_module_resources, which the program's resource object defines. A program
// without resources links none, and every load then fails as it should.
#pragma once

#include <cstddef>

#include "pmtypes.h"

#define RT_POINTER 1
#define RT_MENU 4

struct Pm_resource {
  ULONG type;  // RT_*
  ULONG id;
  const unsigned char* data;
  size_t size;
};

// Menu template data, as tools/rc writes it and WinLoadMenu reads it, all
// little-endian: a USHORT item count, then per item USHORT style, USHORT
// attribute, USHORT id, USHORT text length n, n bytes of text (no NUL).
//
// Pointer (icon) data: USHORT width, USHORT height, then width * height
// 0x00RRGGBB ULONGs, rows from the bottom up, then the 1-bit mask as one
// byte per pel (1 = opaque).

extern "C" const Pm_resource* pm_module_resources(size_t* count) __attribute__((weak));

namespace pm {
// The resource (type, id) of the program's module, or nullptr.
const Pm_resource* find_resource(ULONG type, ULONG id);
// The resource of that type with the lowest id, or nullptr.
const Pm_resource* find_first_resource(ULONG type);
}  // namespace pm
