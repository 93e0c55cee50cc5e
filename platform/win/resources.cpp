// Resources of the program's own module: the table its resource object hands
// over through the weak pm_module_resources. A program linked without one
// simply has no resources.
#include "win/resource.h"

namespace pm {

const Pm_resource* find_resource(ULONG type, ULONG id) {
  if (!pm_module_resources) return nullptr;
  size_t count = 0;
  const Pm_resource* table = pm_module_resources(&count);
  if (!table) return nullptr;
  for (size_t i = 0; i < count; ++i)
    if (table[i].type == type && table[i].id == id && table[i].data) return &table[i];
  return nullptr;
}

const Pm_resource* find_first_resource(ULONG type) {
  if (!pm_module_resources) return nullptr;
  size_t count = 0;
  const Pm_resource* table = pm_module_resources(&count);
  const Pm_resource* first = nullptr;
  for (size_t i = 0; table && i < count; ++i)
    if (table[i].type == type && table[i].data && (!first || table[i].id < first->id))
      first = &table[i];
  return first;
}

}  // namespace pm
