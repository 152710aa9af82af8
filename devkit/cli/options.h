// The command line of torvane.exe: `torvane [--json] [--no-device | --installed]
// [--worker-events] [SCRIPT]` for a session, `torvane sim ACTION ... [--pid N] [--json]` and
// `torvane sim list [--json]` for a simulator that runs elsewhere, and its usage text.
#ifndef DEVKIT_CLI_OPTIONS_H_
#define DEVKIT_CLI_OPTIONS_H_

#include <string>
#include <vector>

namespace torvane_cli {

// Which cash changer control the plugin creates.
enum class DeviceMode {
  kSimulator,  // the simulated one, activated on the platform thread (the default)
  kNone,       // none: creating the control is refused (--no-device)
  kInstalled,  // whatever control the registry holds (--installed)
};

// `torvane sim ...`: no session of its own; the words after "sim" go to a running simulator.
struct RemoteSim {
  bool requested = false;
  // `torvane sim list`: the running simulators, instead of an action.
  bool list = false;
  // The process whose simulator is asked (--pid); 0 for the one on the shared name.
  unsigned long process_id = 0;
  // The action's words, joined by single blanks (UTF-8).
  std::string request;
};

struct Options {
  bool json = false;
  RemoteSim remote;
  DeviceMode device = DeviceMode::kSimulator;
  bool worker_events = false;
  bool help = false;
  // The script file; empty for standard input.
  std::wstring script;
};

struct ParsedOptions {
  bool ok = false;
  Options options;
  // Why the arguments were refused, when !ok.
  std::string error;
};

// Parses the arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::wstring>& arguments);

// The text of --help.
const char* UsageText();

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_OPTIONS_H_
