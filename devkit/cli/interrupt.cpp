// The console control handler. Windows runs it on a thread of its own; under Wine a SIGINT
// reaches it as CTRL_C_EVENT (SIGTERM and SIGHUP do not: Wine ends the process without it).
#include "interrupt.h"

#include <atomic>

namespace torvane_cli {
namespace {

std::atomic<bool> requested{false};
// Made before the handler is installed, never closed: the process's own for its whole life.
HANDLE request_event = nullptr;
HANDLE ended_event = nullptr;

// How long a closing console may wait for the session to end before Windows ends the process
// itself (it allows about 5 s).
constexpr DWORD kCloseWaitMs = 4500;

BOOL WINAPI OnConsoleControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    // Ctrl-Break and a closing console cannot be raised under Wine, where this is developed and
    // tested: these two take the same path untested here.
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      break;
    default:
      return FALSE;
  }
  if (requested.exchange(true)) {
    // The second one: the user insists. Nothing is waited for.
    ::TerminateProcess(::GetCurrentProcess(), kInterruptedStatus);
    return TRUE;
  }
  ::SetEvent(request_event);
  // Returning from a close ends the process: give the session its time to finish first.
  if (type == CTRL_CLOSE_EVENT) ::WaitForSingleObject(ended_event, kCloseWaitMs);
  return TRUE;
}

}  // namespace

bool InstallInterruptHandler() {
  request_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ended_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (request_event == nullptr || ended_event == nullptr) return false;
  return ::SetConsoleCtrlHandler(OnConsoleControl, TRUE) != FALSE;
}

bool InterruptRequested() { return requested.load(); }

HANDLE InterruptEvent() { return request_event; }

void NoteSessionEnded() {
  if (ended_event != nullptr) ::SetEvent(ended_event);
}

}  // namespace torvane_cli
