// Records what a window procedure receives, so a test can compare the
// sequence with a table: message, whether it was sent or posted, parameters.
#pragma once

#include <string>
#include <vector>

#include "os2.h"

namespace test {

struct Logged {
  HWND hwnd;
  ULONG msg;
  bool sent;
  ULONG mp1;
  ULONG mp2;
};

// The log of every window whose procedure is `logging_proc`.
std::vector<Logged>& message_log();
// Records and then gives default processing.
MRESULT EXPENTRY logging_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The messages of one window, keeping only those in `keep` (all when empty).
std::vector<Logged> messages_of(HWND hwnd, const std::vector<ULONG>& keep = {});
std::string describe(const std::vector<Logged>& log);

}  // namespace test
