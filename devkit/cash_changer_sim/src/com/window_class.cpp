// Counting the windows of each class.
#include "com/window_class.h"

#include <map>
#include <mutex>
#include <string>

#include "com/module.h"

namespace cash_changer_sim {
namespace {

// Counts the windows of each class by name under one mutex, so that registering and unregistering
// cannot overlap. Each successful acquire needs one release, made after the window is gone.
std::mutex g_class_mutex;

std::map<std::wstring, long>& WindowCounts() {
  static std::map<std::wstring, long> counts;
  return counts;
}

}  // namespace

bool AcquireWindowClass(const wchar_t* name, WNDPROC procedure) {
  std::lock_guard<std::mutex> lock(g_class_mutex);
  long& count = WindowCounts()[name];
  if (count == 0) {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ModuleInstance();
    window_class.lpszClassName = name;
    // A class that is already registered is used as it stands. On any other failure the count
    // stays 0, so the next call tries again.
    if (::RegisterClassExW(&window_class) == 0 &&
        ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return false;
    }
  }
  ++count;
  return true;
}

void ReleaseWindowClass(const wchar_t* name) {
  std::lock_guard<std::mutex> lock(g_class_mutex);
  long& count = WindowCounts()[name];
  // A release without a matching acquire does nothing.
  if (count > 0 && --count == 0) ::UnregisterClassW(name, ModuleInstance());
}

}  // namespace cash_changer_sim
