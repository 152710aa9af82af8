// Reading the panel's arguments.
#include "options.h"

#include "process_id_text.h"
#include "sim_pipe.h"

namespace torvane_panel {

// Turns the argument list into options, and the options into the name of the pipe to open. Reading
// stops at the first argument that is unknown, repeated or without a valid value, with `error` set
// and `ok` still false; `ok` becomes true only once the whole list has been read, so arguments
// after --help are still checked.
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
      // The end of the list is tested first, so a trailing --pid never reads past it.
      if (i + 1 == arguments.size() || !sim_pipe::ParseProcessId(arguments[i + 1], &pid)) {
        parsed.error = L"--pid needs a process id (a number from 1 to 4294967295)";
        return parsed;
      }
      parsed.options.pid = pid;
      // Steps over the number just read, which would otherwise be refused as an unknown argument.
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
  return options.pid ? sim_pipe::PipeNameForProcess(*options.pid)
                     : std::wstring(sim_pipe::kSharedPipeName);
}

const wchar_t* UsageText() {
  return L"torvane-panel.exe [--pid N]\n\n"
         L"Opens a panel on a running simulated cash changer: insert cash, take the change, jam "
         L"and clear the device, take the cash box out and put it back, and watch the money.\n\n"
         L"--pid N   the simulator of process N (its pipe \\\\.\\pipe\\torvane-sim-N); without it, "
         L"the first simulator started (\\\\.\\pipe\\torvane-sim).";
}

}  // namespace torvane_panel
