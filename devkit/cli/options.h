// The command line of torvane.exe: `torvane [--json] [--no-device | --installed]
// [--worker-events] [--device-thread] [--trace FILE] [SCRIPT]` for a session, `torvane --version`, `torvane sim ACTION ... [--pid N] [--json]` and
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
  // --device-thread: the plugin is asked for its device thread before the session's first line.
  bool device_thread = false;
  bool help = false;
  bool version = false;
  // --trace FILE: the plugin's trace lines (both of its streams) go to this file; empty: to
  // standard error.
  std::wstring trace;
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

// The text of --version: "torvane 0.1.0\n", the version of pubspec.yaml.
std::string VersionText();

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_OPTIONS_H_
