// torvane-panel.exe: reads its arguments, opens the panel's window and runs its message loop.
// The loop hands keys to IsDialogMessage first, so Tab, the arrows and the mnemonics move
// between the controls as in a dialog. Exits with 0 when closed, 130 when a Ctrl-C closed it,
// 2 for bad arguments or no window.
#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "close_on_interrupt.h"
#include "message_text.h"
#include "options.h"
#include "panel_window.h"

namespace {

// To standard error when there is one (a console, or a file a caller gave), else nowhere.
void Tell(const std::wstring& text) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const std::string bytes = sim_pipe::Utf8Text(text + L"\n");
  DWORD written = 0;
  ::WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The C runtime's split of the command line (wWinMain's program is built with -municode).
std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> arguments;
  for (int i = 1; i < __argc && __wargv != nullptr; ++i) arguments.emplace_back(__wargv[i]);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  torvane_panel::InstallCloseOnInterrupt();
  const torvane_panel::ParsedOptions parsed = torvane_panel::ParseOptions(Arguments());
  if (!parsed.ok) {
    Tell(L"torvane-panel: " + parsed.error);
    Tell(torvane_panel::UsageText());
    return 2;
  }
  if (parsed.options.help) {
    Tell(torvane_panel::UsageText());
    return 0;
  }
  if (!torvane_panel::RegisterPanelClass(instance)) {
    Tell(L"torvane-panel: cannot register the window class");
    return 2;
  }
  HWND window = torvane_panel::CreatePanel(instance, torvane_panel::PipeName(parsed.options), show);
  if (window == nullptr) {
    Tell(L"torvane-panel: cannot make the window");
    return 2;
  }
  torvane_panel::CloseOnInterrupt(window);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (::IsDialogMessageW(window, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return torvane_panel::InterruptRequested() ? torvane_panel::kInterruptedStatus : 0;
}
