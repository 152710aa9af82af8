// PanelProcess: torvane-panel.exe run as a child process on a simulator's pipe, and its window
// driven from outside as a person or an accessibility tool would: buttons clicked with BM_CLICK,
// labels read back with WM_GETTEXT, its pending requests asked for with the panel's own message.
// The simulator lives in the test's process, so every wait pumps the test's thread: the pipe
// carries the panel's requests out on it.
#ifndef TORVANE_TESTS_PANEL_PANEL_PROCESS_H_
#define TORVANE_TESTS_PANEL_PANEL_PROCESS_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace panel_test {

// Pumps the test's thread until the condition holds or its time is up; says whether it held.
using Pump = std::function<bool(const std::function<bool()>&)>;

class PanelProcess {
 public:
  // Starts the panel with `arguments`, its output on a file; waits for its window.
  PanelProcess(const std::wstring& arguments, Pump pump);
  // Closes the window and waits for the process to end (it is killed if it does not).
  ~PanelProcess();
  PanelProcess(const PanelProcess&) = delete;
  PanelProcess& operator=(const PanelProcess&) = delete;

  HWND window() const { return window_; }
  HWND Item(int id) const { return ::GetDlgItem(window_, id); }
  std::wstring Text(int id) const;

  // BM_CLICK on the control `id`; false when there is no such control.
  bool Click(int id);
  // Pumps until the panel has no request on its way and `done` holds.
  bool Settle(const std::function<bool()>& done = [] { return true; });

  // Closes the window; says whether the process then ended by itself, and with 0.
  bool CloseAndWait();
  // Why the window was not found, if it was not, then what the panel wrote to standard error.
  std::string Output() const;

 private:
  Pump pump_;
  PROCESS_INFORMATION process_ = {};
  HWND window_ = nullptr;
  std::wstring output_path_;
  std::string start_problem_;
};

// The pipe name arguments for this process's own simulator.
std::wstring OwnPipeArguments();

// The UTF-16 text of UTF-8 `text`.
std::wstring Wide(const std::string& text);

}  // namespace panel_test

#endif  // TORVANE_TESTS_PANEL_PANEL_PROCESS_H_
