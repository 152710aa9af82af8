// Reading the panel's arguments.
#include "options.h"

namespace torvane_panel {
namespace {

// A process id: decimal digits, 1 to 4294967295.
bool ParsePid(const std::wstring& text, unsigned long* pid) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<unsigned long long>(c - L'0');
  }
  if (value == 0 || value > 0xFFFFFFFFull) return false;
  *pid = static_cast<unsigned long>(value);
  return true;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::wstring>& arguments) {
  ParsedOptions parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (argument == L"--help" || argument == L"-h" || argument == L"/?") {
      parsed.options.help = true;
    } else if (argument == L"--pid") {
      if (parsed.options.pid) {
        parsed.error = L"--pid is given twice";
        return parsed;
      }
      unsigned long pid = 0;
      if (i + 1 == arguments.size() || !ParsePid(arguments[i + 1], &pid)) {
        parsed.error = L"--pid needs a process id (a number from 1 to 4294967295)";
        return parsed;
      }
      parsed.options.pid = pid;
      ++i;
    } else {
      parsed.error = L"unknown argument \"" + argument + L"\"";
      return parsed;
    }
  }
  parsed.ok = true;
  return parsed;
}

std::wstring PipeName(const Options& options) {
  std::wstring name = L"\\\\.\\pipe\\torvane-sim";
  if (options.pid) name += L"-" + std::to_wstring(*options.pid);
  return name;
}

const wchar_t* UsageText() {
  return L"torvane-panel.exe [--pid N]\n\n"
         L"Opens a panel on a running simulated cash changer: insert cash, take the change, jam "
         L"and clear the device, take the cash box out and put it back, and watch the money.\n\n"
         L"--pid N   the simulator of process N (its pipe \\\\.\\pipe\\torvane-sim-N); without it, "
         L"the first simulator started (\\\\.\\pipe\\torvane-sim).";
}

}  // namespace torvane_panel
