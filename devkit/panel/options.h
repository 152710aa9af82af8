// The panel's command line: torvane-panel.exe [--pid N], and the pipe it names.
#ifndef DEVKIT_PANEL_OPTIONS_H_
#define DEVKIT_PANEL_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

namespace torvane_panel {

struct Options {
  std::optional<unsigned long> pid;  // the simulator of this process; else the first one
  bool help = false;
};

struct ParsedOptions {
  bool ok = false;
  Options options;
  std::wstring error;
};

// The arguments after the program's name.
ParsedOptions ParseOptions(const std::vector<std::wstring>& arguments);

// \\.\pipe\torvane-sim-<pid> for a process's simulator, \\.\pipe\torvane-sim for the first one.
std::wstring PipeName(const Options& options);

const wchar_t* UsageText();

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_OPTIONS_H_
