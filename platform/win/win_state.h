// The process-wide state of the window layer: one anchor block, one queue.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/window.h"

namespace pm {

struct Win_state {
  HAB hab = 0;
  HMQ hmq = 0;
  ERRORID last_error = 0;
  std::map<std::string, std::unique_ptr<Window_class>> classes;
  std::map<HWND, std::unique_ptr<Window>> windows;
  HWND next_hwnd = 0x80000001;
  std::vector<HWND> desktop_children;  // top-level windows, bottom first
  std::vector<HWND> object_children;   // windows under HWND_OBJECT
  std::deque<QMSG> queue;
  int send_depth = 0;    // nesting of sent messages being processed
  bool in_send = false;  // the innermost procedure call is for a sent message
  ULONG msg_time = 0;
  int modal_depth = 0;
};

Win_state& state();
void unlink_child(Window& w);
void link_child(Window& w, HWND parent, bool on_top);

// The window layer's part of WinInitialize, whose call is above it
// (controls/builtin_classes.cpp gives the built-in classes then): the
// standard streams and the display, once; true when this call made the
// anchor block.
bool begin_anchor_block();

}  // namespace pm
