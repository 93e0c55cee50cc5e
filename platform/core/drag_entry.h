// One entry of a drag from a display's source, as a driver hands it to the
// window layer and the drag information is made from it (drg/drag_files.h).
#pragma once

#include <string>

namespace pm {

// One entry of a drag that hovers over or drops on a window: a local file,
// or something else the source offers (a URL, text), which is not a file.
struct Drag_entry {
  bool is_file = false;
  std::string path;  // absolute path of the file, or the item's text
};

}  // namespace pm
