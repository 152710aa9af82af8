// Where torvane.exe finds its DLLs: the folder it was started from, never the search path (on a
// till, the app's folder holds the real flutter_windows.dll, which has no driver API).
#ifndef DEVKIT_CLI_MODULE_PATH_H_
#define DEVKIT_CLI_MODULE_PATH_H_

#include <string>

namespace torvane_cli {

// The full path of `file_name` in the folder of the running program.
std::wstring BesideProgram(const wchar_t* file_name);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_MODULE_PATH_H_
