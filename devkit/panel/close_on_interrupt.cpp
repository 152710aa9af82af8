// The handler and the input thread run on threads of their own; the window is closed from its own
// thread's loop.
#include "close_on_interrupt.h"

#include <atomic>

namespace torvane_panel {
namespace {

std::atomic<bool> requested{false};
std::atomic<bool> close_asked{false};
std::atomic<HWND> panel{nullptr};

void AskToClose() {
  close_asked.store(true);
  const HWND window = panel.load();
  if (window != nullptr) ::PostMessageW(window, WM_CLOSE, 0, 0);
}

BOOL WINAPI OnConsoleControl(DWORD type) {
  // Ctrl-Break and a closing console cannot be raised under Wine: untested here.
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  if (requested.exchange(true)) {
    ::TerminateProcess(::GetCurrentProcess(), kInterruptedStatus);
    return TRUE;
  }
  AskToClose();
  return TRUE;
}

// Reads standard input (a pipe) to its end, then closes the panel.
DWORD WINAPI WaitForInputEnd(void* input) {
  char buffer[256];
  DWORD read = 0;
  while (::ReadFile(static_cast<HANDLE>(input), buffer, sizeof(buffer), &read, nullptr) &&
         read > 0) {
  }
  AskToClose();
  return 0;
}

}  // namespace

void InstallCloseOnInterrupt() {
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  if (::GetFileType(input) != FILE_TYPE_PIPE) return;
  const HANDLE thread = ::CreateThread(nullptr, 0, WaitForInputEnd, input, 0, nullptr);
  if (thread != nullptr) ::CloseHandle(thread);
}

void CloseOnInterrupt(HWND window) {
  panel.store(window);
  if (close_asked.load()) ::PostMessageW(window, WM_CLOSE, 0, 0);
}

bool InterruptRequested() { return requested.load(); }

}  // namespace torvane_panel
