// Logging out, a terminal closing and Ctrl+C (SIGTERM, SIGHUP, SIGINT) as
// requests to close, like a window manager's close button: the handler only
// writes a byte to a pipe (the self-pipe); the queue has the driver's wait
// watch the pipe, and when it is readable asks every frame and message box
// to close, so the program ends through its ordinary close path and stores
// what it keeps (a box closes as Escape closes it).
//
// More signals before the close is done are more of the same request: a
// session ending sends SIGTERM and SIGHUP together, a closing terminal may
// send SIGHUP twice, and none of them may cut the close short. A program
// that must go at once is sent SIGKILL.
//
// The first close signal also starts the display's give-up
// (core/display_give_up.h), for a server that stopped reading holds the
// program where no wait sees the pipe.
#pragma once

namespace pm {

// Installs the handlers (once; later calls do nothing).
void catch_close_signals();
// Puts back the handlers that were there before and closes the pipe.
void release_close_signals();
// The pipe's read end, for the queue's wait; -1 when not catching.
int close_signal_fd();
// Empties the pipe; true when a close signal came since the last call.
bool take_close_signals();

}  // namespace pm
