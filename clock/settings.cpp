// The per-dial settings record: its key, reading it at start-up and writing
// it on every close of a window that was placed (and, when the profile could
// not be read at start-up, only once the user changed something).
#include "clock/settings.h"

#include <cstring>

#include "clock/clock_window.h"

char App_name[] = "vornek";

static const size_t kRecordSize = 18;
static const size_t kKeySize = 100;

static_assert(sizeof(RECTL) == 16, "the record starts with a 16-byte rectangle");

char* To_lower(const char* source, char* destination) {
  char* d = destination;
  for (; *source; ++source, ++d) {
    unsigned char c = static_cast<unsigned char>(*source);
    *d = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
  }
  *d = 0;
  return destination;
}

// The base name starts behind the last separator: a backslash, else a colon,
// and on this system also a slash, so that a dial finds its record wherever
// the file lies.
static const char* base_name(const char* name) {
  const char* base = std::strrchr(name, '\\');
  if (!base) base = std::strrchr(name, ':');
  const char* slash = std::strrchr(name, '/');
  if (slash && (!base || slash > base)) base = slash;
  return base ? base + 1 : name;
}

bool settings_key(const char* file_name, char key[kKeySize]) {
  const char* base = base_name(file_name);
  // A name that does not fit would be cut, and two long names that share
  // their first 99 characters would share a record; such a dial gets none.
  if (std::strlen(base) >= kKeySize) return false;
  To_lower(base, key);
  return true;
}

static void put_long(unsigned char* p, LONG v) {
  ULONG u = static_cast<ULONG>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

static LONG get_long(const unsigned char* p) {
  ULONG u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<ULONG>(p[i]) << (8 * i);
  return static_cast<LONG>(u);
}

// Why a profile query failed: no value, or the profile could not tell.
static Settings_lookup failed_lookup() {
  return WinGetLastError(OS2_window::hab) == PMERR_PRF_UNAVAILABLE ? Settings_lookup::unread
                                                                   : Settings_lookup::none;
}

Settings_lookup find_settings(const char* file_name, Clock_settings& settings) {
  char key[kKeySize];
  if (!settings_key(file_name, key)) return Settings_lookup::none;
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, App_name, key, &size)) return failed_lookup();
  if (size != kRecordSize) return Settings_lookup::none;
  unsigned char record[kRecordSize];
  if (!PrfQueryProfileData(HINI_USERPROFILE, App_name, key, record, &size)) return failed_lookup();
  if (size != kRecordSize) return Settings_lookup::none;
  settings.client.xLeft = get_long(record);
  settings.client.yBottom = get_long(record + 4);
  settings.client.xRight = get_long(record + 8);
  settings.client.yTop = get_long(record + 12);
  settings.show_seconds = record[16];
  settings.show_titlebar = record[17];
  return Settings_lookup::found;
}

static bool same_rect(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

void Clock_window::save_ini() {
  // A window whose dial could not be read at start-up was never placed: its
  // rectangle must not replace what the profile holds.
  if (!bitmap) return;
  RECTL rect;
  get_client_rect(rect);
  // Closed while maximised or minimised, or while the window manager holds
  // the frame at a place of its own (full screen, maximised one way, a
  // tile): the user expects the clock back at its normal place and size,
  // which the restore words keep, not covering the screen.
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  SHORT x = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_XRESTORE));
  SHORT y = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_YRESTORE));
  USHORT cx = WinQueryWindowUShort(frame, QWS_CXRESTORE);
  USHORT cy = WinQueryWindowUShort(frame, QWS_CYRESTORE);
  bool elsewhere = x != static_cast<SHORT>(swp.x) || y != static_cast<SHORT>(swp.y) ||
                   cx != static_cast<USHORT>(swp.cx) || cy != static_cast<USHORT>(swp.cy);
  if ((swp.fl & (SWP_MAXIMIZE | SWP_MINIMIZE)) || elsewhere) {
    rect = {x, y, x + cx, y + cy};
    WinCalcFrameRect(frame, &rect, TRUE);
  }
  // When the profile could not be read at start-up, the window took the
  // first-start place, which is no placement the user had: storing it would
  // replace a record never seen. Only what the user changed is stored.
  if (record_unread && show_seconds == 1 && show_titlebar == 1 && same_rect(rect, start_client))
    return;
  unsigned char record[kRecordSize];
  put_long(record, rect.xLeft);
  put_long(record + 4, rect.yBottom);
  put_long(record + 8, rect.xRight);
  put_long(record + 12, rect.yTop);
  record[16] = show_seconds;
  record[17] = show_titlebar;
  char key[kKeySize];
  if (!settings_key(bitmap_file, key)) return;
  PrfWriteProfileData(HINI_USERPROFILE, App_name, key, record, kRecordSize);
}
