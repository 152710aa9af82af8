// Starting the panel, finding its window among the process's top-level windows, and talking to
// it with window messages.
#include "panel_process.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "panel_ids.h"

namespace panel_test {
namespace {

// Runs the panel as a child process and drives its window from the test. The constructor sends the
// child's output to a temporary file, starts it, and enumerates top-level windows until FindPanel
// meets one with the child's process id and the panel's class; the callback hands it back through
// the Search passed as its LPARAM. The waits for the window, for pending requests and for a normal
// end go through the caller's pump. If no window is found, window_ stays null and start_problem_
// holds the reason, which Output() puts before the child's own text.
struct Search {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK FindPanel(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<Search*>(lparam);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  // The owner is compared as well as the class, so a panel started by another test process is
  // passed over. Returning FALSE ends the enumeration at the first match.
  if (owner == search->process_id && std::wstring(name) == torvane_panel::kWindowClass) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::wstring OwnPipeArguments() { return L"--pid " + std::to_wstring(::GetCurrentProcessId()); }

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // With an explicit length the size counts no terminator. Empty text returns earlier because the
  // API rejects a length of zero.
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

PanelProcess::PanelProcess(const std::wstring& arguments, Pump pump) : pump_(std::move(pump)) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  output_path_ = std::wstring(temp) + L"torvane-panel-" + std::to_wstring(::GetCurrentProcessId()) +
                 L"-" + std::to_wstring(::GetTickCount64()) + L".txt";
  // The TRUE makes the file handle inheritable; the child gets it only because CreateProcessW
  // below is also told to inherit handles.
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  HANDLE output = ::CreateFileW(output_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::wstring command = L"torvane-panel.exe " + arguments;
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process_);
  // Saved before CloseHandle, which may change the last error.
  const DWORD start_error = ::GetLastError();
  if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
  if (!started) {
    start_problem_ = "CreateProcessW failed: " + std::to_string(start_error) + "\n";
    return;
  }
  Search search{process_.dwProcessId, nullptr};
  auto found = [&] {
    // Once found, the window is kept and later checks enumerate nothing.
    if (search.found == nullptr) ::EnumWindows(FindPanel, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  };
  // A Windows process takes a while to start under load; a few rounds of the pump's time.
  for (int round = 0; round < 6 && !found(); ++round) pump_(found);
  window_ = search.found;
  if (window_ != nullptr) return;
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(process_.hProcess, &code);
  start_problem_ = code == STILL_ACTIVE
                       ? "the panel runs but its window did not appear\n"
                       : "the panel ended with " + std::to_string(code) + " before its window appeared\n";
}

PanelProcess::~PanelProcess() {
  if (process_.hProcess == nullptr) return;
  // CloseAndWait also says false for a process that ended with a code other than 0; terminating
  // that one simply fails.
  if (!CloseAndWait()) ::TerminateProcess(process_.hProcess, 99);
  ::WaitForSingleObject(process_.hProcess, 10000);
  ::CloseHandle(process_.hThread);
  ::CloseHandle(process_.hProcess);
  process_ = {};
  ::DeleteFileW(output_path_.c_str());
}

std::wstring PanelProcess::Text(int id) const {
  HWND control = Item(id);
  if (control == nullptr) return L"(no control " + std::to_wstring(id) + L")";
  wchar_t text[1024] = {};
  ::SendMessageW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

bool PanelProcess::Click(int id) {
  HWND control = Item(id);
  if (control == nullptr) return false;
  ::SendMessageW(control, BM_CLICK, 0, 0);
  return true;
}

bool PanelProcess::Settle(const std::function<bool()>& done) {
  return pump_([&] {
    // The pending count is asked first, so `done` runs only when no request is on its way.
    return ::SendMessageW(window_, torvane_panel::kPendingRequestsMessage, 0, 0) == 0 && done();
  });
}

bool PanelProcess::CloseAndWait() {
  if (process_.hProcess == nullptr) return false;
  // WM_CLOSE is posted, not sent, so this thread is free to pump while the panel shuts down.
  if (::WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0 && window_ != nullptr) {
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
  }
  // The panel's last request may wait for this thread to carry it out.
  bool ended = false;
  for (int round = 0; round < 3 && !ended; ++round) {
    ended = pump_([&] { return ::WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; });
  }
  DWORD code = 1;
  return ended && ::GetExitCodeProcess(process_.hProcess, &code) && code == 0;
}

std::string PanelProcess::Output() const {
  // If the file cannot be opened, the iterators yield nothing and only start_problem_ is returned.
  std::ifstream file(std::filesystem::path(output_path_), std::ios::binary);
  return start_problem_ +
         std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace panel_test
