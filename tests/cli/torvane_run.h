// Running torvane.exe as a child process for the command's tests: its arguments, a script (as a
// file named on the command line, or as standard input), its exit status, its standard output
// split into lines and its standard error. Output goes to files, never to pipes.
#ifndef TORVANE_TESTS_CLI_TORVANE_RUN_H_
#define TORVANE_TESTS_CLI_TORVANE_RUN_H_

#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace torvane_cli_test {

// A folder of its own under the temporary folder, with the files the test put there; removed
// with them.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // The path of `name` in the folder (the file is removed with the folder).
  std::wstring File(const std::wstring& name);
  // Writes `bytes` to `name` in the folder; returns its path.
  std::wstring Write(const std::wstring& name, const std::string& bytes);
  // Copies a file of the build's bin folder (the tests' working folder) into the folder.
  void CopyFromBin(const std::wstring& name);

 private:
  std::wstring path_;
  std::vector<std::wstring> files_;
};

struct RunOptions {
  // The program; relative paths are taken from the working folder (build/bin).
  std::wstring program = L"torvane.exe";
  // Give the script on standard input instead of naming it on the command line.
  bool script_on_stdin = false;
  // No script at all (the arguments are all there is).
  bool no_script = false;
  // A script file to name instead of the given text.
  std::wstring script_path;
  DWORD timeout_ms = 60000;
};

struct RunResult {
  bool started = false;
  bool finished = false;  // false: killed after the time-out
  DWORD exit_code = 0;
  std::string out;
  std::string err;
  std::vector<std::string> out_lines;
  // Each line of standard output parsed as JSON (discarded values for lines that are not).
  std::vector<nlohmann::json> Json() const;
};

// Whether this test program's sessions run with the plugin's device thread: the environment
// variable TORVANE_TEST_DEVICE_THREAD is 1 (CTest runs the session tests once with it).
bool SessionsOnTheDeviceThread();
// Whether `arguments` start a session (not `sim ...`, --version or --help).
bool IsSession(const std::vector<std::wstring>& arguments);

// Runs the program with `arguments`, then the script's path (unless on standard input); with
// SessionsOnTheDeviceThread(), a session's arguments start with --device-thread.
RunResult RunTorvane(const std::vector<std::wstring>& arguments, const std::string& script,
                     const RunOptions& options = RunOptions());

// The lines of `text` without their "\n" (and without a last empty line).
std::vector<std::string> SplitLines(const std::string& text);

// `lines` (JSON lines as the session prints them, written without their "id") with each call
// line numbered as the session numbers its calls, from `first`: `"id":N` put before its "reply".
std::vector<std::string> NumberedCalls(std::vector<std::string> lines, size_t first = 1);

// One call line numbered `id`.
std::string NumberedCall(const std::string& line, size_t id);

// The JSON line of a call of `method` as the session prints it, without its "id": `{"call":"`,
// the method's name, `",`, then `rest` (the line from its "args" on).
std::string CallLine(const std::string& method, const std::string& rest);

}  // namespace torvane_cli_test

#endif  // TORVANE_TESTS_CLI_TORVANE_RUN_H_
