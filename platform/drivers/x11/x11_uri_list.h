// Reading the text/uri-list data that a drag source hands over (XDND offers
// it; the X11 driver reads it and the core sees the entries). Plain C++,
// free of Xlib, so the fuzzer can read it without a display.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "drivers/driver.h"

namespace pm {

// Data beyond this size is not parsed at all; a drag of that much is refused.
constexpr size_t max_uri_list_bytes = size_t{1} << 20;
constexpr size_t default_max_uri_entries = 256;

// The entries of a uri-list, one per URI line (CRLF or LF; '#' lines are
// comments, blank lines skipped). A file: URI with an empty or "localhost"
// host becomes a file entry with its percent-decoded path; every other line
// is kept, as sent, as a non-file entry: other hosts and schemes, and file
// URIs whose path cannot be a local file name (malformed escapes, %00,
// longer than PATH_MAX, a fragment).
//
// Data larger than max_uri_list_bytes or with more than `max_entries` lines
// gives one non-file entry in their place, so that every target refuses it
// the ordinary way and nobody receives a list cut short.
std::vector<Drag_entry> parse_uri_list(std::string_view data,
                                       size_t max_entries = default_max_uri_entries);

// The path of one local file: URI, or false when the URI is not one.
bool local_file_path(std::string_view uri, std::string& path);

}  // namespace pm
