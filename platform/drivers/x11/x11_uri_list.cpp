// text/uri-list as drag sources send it: RFC 2483 lines of URIs, with file:
// URIs (RFC 8089) for local files. Sources differ in small ways: some end
// lines with LF only, some end the data with a NUL, some write
// "file://localhost/..." or the short "file:/..." form; all of these are read.
#include "drivers/x11/x11_uri_list.h"

#include <climits>
#include <string>

namespace pm {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool starts_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equal_nocase(s.substr(0, prefix.size()), prefix);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes %XX escapes; false for a '%' not followed by two hex digits.
bool percent_decode(std::string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (s.size() - i < 3) return false;
    int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

}  // namespace

bool local_file_path(std::string_view uri, std::string& path) {
  if (!starts_nocase(uri, "file:")) return false;
  std::string_view rest = uri.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equal_nocase(host, "localhost")) return false;
    rest.remove_prefix(slash);
  } else if (rest.empty() || rest.front() != '/') {
    return false;
  }
  // A raw '#' starts a fragment, which names no file; sources write a '#' in
  // a file name as %23.
  if (rest.find('#') != std::string_view::npos) return false;
  for (char c : rest)
    if (c == '\0') return false;
  std::string decoded;
  if (!percent_decode(rest, decoded)) return false;
  if (decoded.find('\0') != std::string::npos) return false;
  if (decoded.size() >= PATH_MAX) return false;  // no room for the terminator
  path = std::move(decoded);
  return true;
}

std::vector<Drag_entry> parse_uri_list(std::string_view data, size_t max_entries) {
  const std::vector<Drag_entry> refused{Drag_entry{false, "(too much drag data)"}};
  if (data.size() > max_uri_list_bytes) return refused;
  while (!data.empty() && data.back() == '\0') data.remove_suffix(1);

  std::vector<Drag_entry> entries;
  while (!data.empty()) {
    size_t nl = data.find('\n');
    std::string_view line = trimmed(data.substr(0, nl));
    data.remove_prefix(nl == std::string_view::npos ? data.size() : nl + 1);
    if (line.empty() || line.front() == '#') continue;
    if (entries.size() == max_entries) return refused;
    Drag_entry e;
    e.is_file = local_file_path(line, e.path);
    if (!e.is_file) e.path = std::string(line);
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace pm
