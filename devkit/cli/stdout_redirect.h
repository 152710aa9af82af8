// Keeping the command's standard output for the session alone. The plugin writes some trace lines
// to standard output; before it is loaded, the process's standard output is pointed at standard
// error at both levels a DLL may write through — the C runtime's descriptor 1 (and so `stdout`)
// and the Win32 STD_OUTPUT_HANDLE (for a runtime that reads it later) — and the session writes to
// a duplicate of the original.
#ifndef DEVKIT_CLI_STDOUT_REDIRECT_H_
#define DEVKIT_CLI_STDOUT_REDIRECT_H_

#include <string>

namespace torvane_cli {

// Redirects as above and returns a C runtime descriptor of the original standard output, in
// binary mode (lines end in "\n"); -1 with *error when there is no standard output to keep.
int KeepStdoutForSession(std::string* error);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_STDOUT_REDIRECT_H_
