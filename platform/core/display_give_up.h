// A display server that stopped reading (stopped, or busy for good) holds
// the program inside a write to it, where no wait sees anything else. So a
// close that must not wait for it for ever (a close signal,
// win/close_signals.h) starts a timer: a program still running when it runs
// out shuts the display's connection, which ends that write with an error;
// the close then goes on without the display (the profile needs none) and
// the program ends.
#pragma once

namespace pm {

// The connection to shut, or -1 for none: the window layer names the
// driver's (Display_driver::connection_fd).
void set_display_to_give_up(int fd);
// Starts the timer; later calls do nothing. Safe in a signal handler.
void start_display_give_up();
// Whether the connection was shut so: a driver that finds its connection
// gone says which it was.
bool display_given_up();
// How long a close may take before the display is given up, in ms.
constexpr int kCloseGraceMs = 2000;

}  // namespace pm
