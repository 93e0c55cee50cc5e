/*
 * Collects messages in one log shared by all windows that use logging_proc, from which messages_of
 * picks one window's and describe makes text. Entries stay until a caller clears the log.
 */
#include "msg_log.h"

#include <algorithm>
#include <cstdio>

namespace test {

std::vector<Logged>& message_log() {
  static std::vector<Logged> log;
  return log;
}

MRESULT EXPENTRY logging_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Logged before any processing, so messages sent while this one is handled come after it.
  message_log().push_back({hwnd, msg, WinInSendMsg(0) != FALSE, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  if (msg == WM_PAINT) {
    // Begin and end empty the update region; otherwise WM_PAINT would keep coming.
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<Logged> messages_of(HWND hwnd, const std::vector<ULONG>& keep) {
  std::vector<Logged> out;
  for (const Logged& l : message_log())
    if (l.hwnd == hwnd && (keep.empty() || std::count(keep.begin(), keep.end(), l.msg)))
      out.push_back(l);
  return out;
}

std::string describe(const std::vector<Logged>& log) {
  std::string s;
  char line[96];
  for (const Logged& l : log) {
    std::snprintf(line, sizeof line, "0x%04x %s %08x %08x\n", static_cast<unsigned>(l.msg),
                  l.sent ? "sent  " : "posted", static_cast<unsigned>(l.mp1),
                  static_cast<unsigned>(l.mp2));
    s += line;
  }
  return s;
}

}  // namespace test
