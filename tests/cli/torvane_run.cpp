// Starting torvane.exe with its standard streams on files, waiting for it, reading what it wrote.
#include "torvane_run.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>

namespace torvane_cli_test {
namespace {

// Runs a console program once per call and hands back everything it produced. RunTorvane writes
// the script into a fresh ScratchFolder, builds a quoted command line, starts the child on
// inheritable file handles and reads the files only after the child has ended. The folder goes
// away on return, so RunResult carries copies of the text. CallLine and NumberedCalls build
// expected lines to compare with out_lines. The counter here is shared by all folders and, with
// the process id, keeps their names apart.
std::atomic<int> next_folder{0};

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The TRUE in the security attributes lets the child inherit the handle. The caller closes it; a
// failed open comes back as INVALID_HANDLE_VALUE, unchecked here.
HANDLE OpenInheritable(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// An empty argument becomes "" so that it still counts as one. Quotes inside are escaped: say "hi"
// becomes "say \"hi\"".
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"') quoted += L'\\';
    quoted += c;
  }
  return quoted + L"\"";
}

}  // namespace

ScratchFolder::ScratchFolder() {
  wchar_t temp[MAX_PATH + 1];
  DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW's path ends in a backslash, so the folder name is appended directly.
  std::wstring base(temp, length);
  path_ = base + L"torvane_cli_test_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
          std::to_wstring(next_folder++);
  ::CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  // Files go first, because RemoveDirectoryW removes only an empty folder.
  for (const std::wstring& file : files_) ::DeleteFileW(file.c_str());
  ::RemoveDirectoryW(path_.c_str());
}

std::wstring ScratchFolder::File(const std::wstring& name) {
  std::wstring file = path_ + L"\\" + name;
  // Registers the name without creating the file. The destructor deletes only registered files.
  files_.push_back(file);
  return file;
}

std::wstring ScratchFolder::Write(const std::wstring& name, const std::string& bytes) {
  std::wstring file = File(name);
  std::ofstream out(file.c_str(), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

void ScratchFolder::CopyFromBin(const std::wstring& name) {
  ::CopyFileW(name.c_str(), File(name).c_str(), FALSE);
}

std::vector<nlohmann::json> RunResult::Json() const {
  std::vector<nlohmann::json> lines;
  for (const std::string& line : out_lines) {
    // With exceptions off, a bad line still adds an element, so indexes match out_lines.
    lines.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  return lines;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// With id 3, {"call":"m","args":1,"reply":2} becomes {"call":"m","args":1,"id":3,"reply":2}. Lines
// of another shape come back unchanged.
std::string NumberedCall(const std::string& line, size_t id) {
  const size_t reply = line.find(",\"reply\":");
  if (line.rfind("{\"call\":", 0) != 0 || reply == std::string::npos) return line;
  return line.substr(0, reply) + ",\"id\":" + std::to_string(id) + line.substr(reply);
}

std::string CallLine(const std::string& method, const std::string& rest) {
  return "{\"call\":\"" + method + "\"," + rest;
}

std::vector<std::string> NumberedCalls(std::vector<std::string> lines, size_t first) {
  size_t id = first;
  for (std::string& line : lines) {
    if (line.rfind("{\"call\":", 0) == 0) line = NumberedCall(line, id++);
  }
  return lines;
}

bool SessionsOnTheDeviceThread() {
  wchar_t value[8] = {};
  return ::GetEnvironmentVariableW(L"TORVANE_TEST_DEVICE_THREAD", value, 8) > 0 &&
         value[0] == L'1';
}

bool IsSession(const std::vector<std::wstring>& arguments) {
  for (const std::wstring& argument : arguments) {
    if (argument == L"--version" || argument == L"--help" || argument == L"-h") return false;
  }
  return arguments.empty() || arguments[0] != L"sim";
}

RunResult RunTorvane(const std::vector<std::wstring>& arguments, const std::string& script,
                     const RunOptions& options) {
  RunResult result;
  ScratchFolder folder;
  std::wstring script_path = folder.Write(L"script.txt", script);
  std::wstring empty_path = folder.Write(L"empty.txt", "");
  std::wstring out_path = folder.File(L"out.txt");
  std::wstring err_path = folder.File(L"err.txt");

  std::wstring command_line = Quoted(options.program);
  if (SessionsOnTheDeviceThread() && IsSession(arguments)) command_line += L" --device-thread";
  for (const std::wstring& argument : arguments) command_line += L" " + Quoted(argument);
  // A given script_path wins over both flags; the scratch script is named only when neither flag
  // is set.
  if (!options.script_path.empty()) {
    command_line += L" " + Quoted(options.script_path);
  } else if (!options.script_on_stdin && !options.no_script) {
    command_line += L" " + Quoted(script_path);
  }

  // Without a script on standard input the child reads an empty file, so it meets the end of input
  // at once instead of waiting.
  HANDLE in = OpenInheritable(options.script_on_stdin ? script_path : empty_path, false);
  HANDLE out = OpenInheritable(out_path, true);
  HANDLE err = OpenInheritable(err_path, true);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to its command line, so it gets a mutable, terminated copy.
  std::vector<wchar_t> writable(command_line.begin(), command_line.end());
  writable.push_back(L'\0');
  result.started = ::CreateProcessW(options.program.c_str(), writable.data(), nullptr, nullptr,
                                    TRUE, 0, nullptr, nullptr, &startup, &process) != FALSE;
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  if (!result.started) return result;

  result.finished = ::WaitForSingleObject(process.hProcess, options.timeout_ms) == WAIT_OBJECT_0;
  // TerminateProcess returns before the process is gone; the second wait makes sure it has ended
  // before the exit code, then 255, and the files are read.
  if (!result.finished) {
    ::TerminateProcess(process.hProcess, 255);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  ::GetExitCodeProcess(process.hProcess, &result.exit_code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  result.out_lines = SplitLines(result.out);
  return result;
}

}  // namespace torvane_cli_test
