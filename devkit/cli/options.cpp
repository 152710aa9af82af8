// Parsing the command line of torvane.exe.
#include "options.h"

#include <windows.h>

namespace torvane_cli {
namespace {

// UTF-8 text of an argument, for error messages.
std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                   nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "?";
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size,
                        nullptr, nullptr);
  return text;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::wstring>& arguments) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  bool device_given = false;
  bool only_operands = false;
  for (const std::wstring& argument : arguments) {
    if (!only_operands && argument.size() > 1 && argument[0] == L'-') {
      if (argument == L"--") {
        only_operands = true;
      } else if (argument == L"--json") {
        options.json = true;
      } else if (argument == L"--worker-events") {
        options.worker_events = true;
      } else if (argument == L"--help" || argument == L"-h") {
        options.help = true;
      } else if (argument == L"--no-device" || argument == L"--installed") {
        DeviceMode mode = argument == L"--no-device" ? DeviceMode::kNone : DeviceMode::kInstalled;
        if (device_given && options.device != mode) {
          parsed.error = "--no-device and --installed exclude each other";
          return parsed;
        }
        device_given = true;
        options.device = mode;
      } else {
        parsed.error = "unknown option " + Narrow(argument);
        return parsed;
      }
      continue;
    }
    if (!options.script.empty()) {
      parsed.error = "one script at most (got " + Narrow(options.script) + " and " +
                     Narrow(argument) + ")";
      return parsed;
    }
    if (argument.empty()) {
      parsed.error = "the script's name is empty";
      return parsed;
    }
    options.script = argument;
  }
  if (options.worker_events && options.device != DeviceMode::kSimulator) {
    parsed.error = "--worker-events is an option of the simulator; it goes with neither "
                   "--no-device nor --installed";
    return parsed;
  }
  parsed.ok = true;
  return parsed;
}

const char* UsageText() {
  return "Usage: torvane [--json] [--no-device | --installed] [--worker-events] [SCRIPT]\n"
         "\n"
         "Runs torvane_plugin.dll in the engine stand-in (flutter_windows.dll) as an app would,\n"
         "and plays the app's side: each line of SCRIPT (or of standard input) calls a method on\n"
         "the channel \"torvane\", acts on the simulated cash changer, or waits for events.\n"
         "The DLLs are taken from the folder of torvane.exe.\n"
         "\n"
         "  --json           JSON Lines on standard output instead of aligned text\n"
         "  --no-device      no cash changer: creating the control is refused\n"
         "  --installed      the control the registry holds (on a till: the vendor's own)\n"
         "  --worker-events  the simulator fires its events from a worker thread\n"
         "  --help           this text\n"
         "\n"
         "Without either device option the simulator (cash_changer_sim.dll) plays the cash\n"
         "changer. Type `help` in a session for its lines. The plugin's trace lines go to\n"
         "standard error; standard output carries only the session.\n"
         "\n"
         "Exit status: 0 every line was understood; 1 a line was not understood, a wait timed\n"
         "out or a sim action was refused (the session still runs to its end); 2 the session\n"
         "could not start (bad options, an unreadable script, or the engine, the plugin or the\n"
         "simulator could not be loaded).\n";
}

}  // namespace torvane_cli
