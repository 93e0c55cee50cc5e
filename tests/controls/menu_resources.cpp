// This test program's own resources: the program's popup menu, templates
// that are broken in each way a template can be, and a resource of another
// type under a menu's id. pm_module_resources is weak in the platform, so a
// test program may provide its own table, as a program's resource object does.
#include <string>
#include <vector>

#include "os2.h"
#include "win/resource.h"

namespace {

struct Item {
  unsigned style, attribute, id;
  std::string text;
};

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8 & 0xff);
}

std::string menu_template(const std::vector<Item>& items) {
  std::string out;
  put16(out, static_cast<unsigned>(items.size()));
  for (const Item& it : items) {
    put16(out, it.style);
    put16(out, it.attribute);
    put16(out, it.id);
    put16(out, static_cast<unsigned>(it.text.size()));
    out += it.text;
  }
  return out;
}

struct Table {
  std::vector<std::string> blobs;
  std::vector<Pm_resource> entries;

  void add(ULONG type, ULONG id, std::string data) {
    blobs.push_back(std::move(data));
    entries.push_back({type, id, nullptr, 0});
  }
  void finish() {
    for (size_t i = 0; i < entries.size(); ++i) {
      entries[i].data = reinterpret_cast<const unsigned char*>(blobs[i].data());
      entries[i].size = blobs[i].size();
    }
  }
};

Table make_table() {
  Table t;
  std::string popup = menu_template({{MIS_TEXT, 0, 1100, "Titlebar"},
                                     {MIS_TEXT, 0, 1200, "Seconds"},
                                     {MIS_SEPARATOR, MIA_DISABLED, 0xffff, ""},
                                     {MIS_TEXT, 0, 1300, "Close"}});
  t.add(RT_MENU, 1000, popup);
  // Broken templates: cut inside the count, inside an item's fixed part,
  // inside its text, and fewer items than the count says.
  t.add(RT_MENU, 2001, popup.substr(0, 1));
  t.add(RT_MENU, 2002, popup.substr(0, 2 + 5));
  t.add(RT_MENU, 2003, popup.substr(0, 2 + 8 + 3));
  std::string short_count = popup;
  short_count[0] = 9;
  t.add(RT_MENU, 2004, short_count);
  t.add(RT_MENU, 2005, "");
  // An empty menu is a menu.
  t.add(RT_MENU, 2006, menu_template({}));
  // Not a menu, though it has a menu's id.
  t.add(RT_POINTER, 2007, popup);
  t.finish();
  return t;
}

}  // namespace

extern "C" const Pm_resource* pm_module_resources(size_t* count) {
  static const Table table = make_table();
  *count = table.entries.size();
  return table.entries.data();
}
