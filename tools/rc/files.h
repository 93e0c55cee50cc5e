// File helpers of the resource compiler: whole-file reads, paths relative to
// the file that names them, and writes that leave no half-written output.
#pragma once

#include <optional>
#include <string>

namespace rc {

std::optional<std::string> read_text(const std::string& path);
// `name` as seen from the folder of `from` (unchanged when absolute).
std::string relative_to(const std::string& from, const std::string& name);
bool file_exists(const std::string& path);
// Writes into a temporary file beside `path`, then renames it over `path`.
bool write_atomically(const std::string& path, const std::string& bytes);

}  // namespace rc
