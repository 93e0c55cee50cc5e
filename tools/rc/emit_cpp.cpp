#include "emit_cpp.h"

#include <cstdio>

#include "templates.h"

namespace rc {

namespace {

void array(std::string& out, const std::string& name, const std::vector<uint8_t>& bytes) {
  out += "const unsigned char " + name + "[] = {";
  char hex[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += i % 16 == 0 ? "\n    " : " ";
    std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
    out += hex;
  }
  out += "\n};\n\n";
}

}  // namespace

std::string emit_cpp(const Script& script, const std::vector<Icon>& icons,
                     const std::string& source_name) {
  std::string out = "// The resources of " + source_name +
                    ", written by the resource compiler (tools/rc).\n"
                    "// Do not edit: change the script and build again.\n"
                    "#include \"win/resource.h\"\n\nnamespace {\n\n";
  std::string table;
  for (const Menu& m : script.menus) {
    std::string name = "menu_" + std::to_string(m.id);
    array(out, name, menu_template(m));
    table += "    {RT_MENU, " + std::to_string(m.id) + ", " + name + ", sizeof " + name + "},\n";
  }
  for (size_t i = 0; i < script.pointers.size(); ++i) {
    std::string name = "pointer_" + std::to_string(script.pointers[i].id);
    array(out, name, pointer_data(icons[i]));
    table += "    {RT_POINTER, " + std::to_string(script.pointers[i].id) + ", " + name +
             ", sizeof " + name + "},\n";
  }
  size_t count = script.menus.size() + script.pointers.size();
  // An empty array is not C++; a script with no resources gets one null entry
  // and a count of 0.
  if (count == 0) table = "    {0, 0, nullptr, 0},\n";
  out += "const Pm_resource table[] = {\n" + table + "};\n\n}  // namespace\n\n";
  out +=
      "extern \"C\" const Pm_resource* pm_module_resources(size_t* count) {\n"
      "  if (count) *count = " +
      std::to_string(count) +
      ";\n"
      "  return table;\n}\n";
  return out;
}

}  // namespace rc
