// Ctrl-C for torvane.exe: a console control handler that turns the first Ctrl-C into a request
// that the session stop (no further line runs, a wait ends, the reading of input is given up; a
// call in progress still gets its reply), and ends the process at once, with kInterruptedStatus,
// on the second.
#ifndef DEVKIT_CLI_INTERRUPT_H_
#define DEVKIT_CLI_INTERRUPT_H_

#include <windows.h>

namespace torvane_cli {

// The exit status of a session that was interrupted (as a shell reports a process ended by
// SIGINT).
inline constexpr int kInterruptedStatus = 130;

// Installs the handler; call it first thing, so that a Ctrl-C finds it as early as can be.
bool InstallInterruptHandler();

// Whether a Ctrl-C (or Ctrl-Break, or the console closing) asked the session to stop.
bool InterruptRequested();

// A manual-reset event, signalled by the first request: for waits that end on it.
HANDLE InterruptEvent();

// Tells the handler that the session has ended (a closing console waits for that).
void NoteSessionEnded();

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_INTERRUPT_H_
