// The command line of torvane.exe: `torvane [--json] [--no-device | --installed]
// [--worker-events] [SCRIPT]`, and its usage text.
#ifndef DEVKIT_CLI_OPTIONS_H_
#define DEVKIT_CLI_OPTIONS_H_

#include <string>
#include <vector>

namespace torvane_cli {

// Which cash changer control the plugin creates.
enum class DeviceMode {
  kSimulator,  // the simulated one, activated in the platform thread's apartment (the default)
  kNone,       // none: creating the control is refused (--no-device)
  kInstalled,  // whatever control the registry holds (--installed)
};

struct Options {
  bool json = false;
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
