// Logging out, a terminal closing and Ctrl+C (SIGTERM, SIGHUP, SIGINT) as
// requests to close, like a window manager's close button: the handler only
// writes a byte to a pipe (the self-pipe); a driver's wait() watches the
// pipe and hands the core a close request for every frame and message box it
// has, so the program ends through its ordinary close path and stores what
// it keeps (a box closes as Escape closes it).
//
// More signals before the close is done are more of the same request: a
// session ending sends SIGTERM and SIGHUP together, a closing terminal may
// send SIGHUP twice, and none of them may cut the close short. A program
// that must go at once is sent SIGKILL.
//
// A display server that stopped reading (stopped, or busy for good) holds
// the program inside a write to it, where no wait sees the pipe. So the
// first close signal also starts a timer: a program still running when it
// runs out shuts the display's connection, which ends that write with an
// error; the close then goes on without the display (the profile needs
// none) and the program ends.
#pragma once

namespace pm {

// Installs the handlers (once; later calls do nothing).
void catch_close_signals();
// Puts back the handlers that were there before and closes the pipe.
void release_close_signals();
// The pipe's read end, for a driver to wait on; -1 when not catching.
int close_signal_fd();
// Empties the pipe; true when a close signal came since the last call.
bool take_close_signals();
// The display connection to shut when a close signal is not done with in
// time, or -1 for none; a driver names it while it has it open.
void set_display_to_give_up(int fd);
// Whether the connection was shut so.
bool display_given_up();
// How long a close signal may take before the display is given up, in ms.
constexpr int kCloseGraceMs = 2000;

}  // namespace pm
