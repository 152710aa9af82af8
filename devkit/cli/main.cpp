// torvane.exe: the options, the input, the session and the exit status (0 every line was
// understood, 1 some line was an error, 2 the session could not start, 130 it was interrupted);
// or, for `torvane sim`, one action sent to a simulator of another process (remote_sim.h).
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "installed_control.h"
#include "interrupt.h"
#include "line_input.h"
#include "message_text.h"
#include "options.h"
#include "output.h"
#include "remote_sim.h"
#include "runner.h"
#include "session.h"
#include "stdout_redirect.h"

namespace {

constexpr int kAllUnderstood = 0;
constexpr int kSomeLineFailed = 1;
constexpr int kCouldNotStart = 2;

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (list == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(list[i]);
  ::LocalFree(list);
  return arguments;
}

// Where the command's own complaints go: standard error, also when --trace takes descriptor 2.
int complaints = 2;

// A message about the command itself, on standard error (whatever fd 1 is).
void Complain(const std::string& message) {
  std::string line = "torvane: " + message + "\n";
  ::_write(complaints, line.data(), static_cast<unsigned int>(line.size()));
}

// --trace FILE: both of the plugin's streams (descriptors 1 and 2 and the Win32 standard handles,
// which KeepStdoutForSession has already pointed at standard error) go to FILE.
bool SendTraceTo(const std::wstring& path, std::string* error) {
  const int file = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
  if (file < 0) {
    *error = "cannot write the trace file " + sim_pipe::Utf8Text(path);
    return false;
  }
  const int kept = ::_dup(2);
  if (kept >= 0) complaints = kept;
  std::fflush(stdout);
  std::fflush(stderr);
  ::_dup2(file, 1);
  ::_dup2(file, 2);
  ::_close(file);
  ::SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(1)));
  ::SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(2)));
  return true;
}

int Run() {
  // No message boxes for a DLL that cannot be found, nor for a crash.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  torvane_cli::ParsedOptions parsed = torvane_cli::ParseOptions(Arguments());
  if (!parsed.ok) {
    Complain(parsed.error + " (torvane --help shows the usage)");
    return kCouldNotStart;
  }
  const torvane_cli::Options& options = parsed.options;
  if (options.help || options.version) {
    // Lines end in "\n", as the session's do.
    ::_setmode(1, _O_BINARY);
    std::fputs(options.help ? torvane_cli::UsageText() : torvane_cli::VersionText().c_str(),
               stdout);
    std::fflush(stdout);
    return kAllUnderstood;
  }

  if (options.remote.requested) {
    // Standard output as a session's: binary, and UTF-8 on a console.
    std::string error;
    const int out = torvane_cli::KeepStdoutForSession(&error);
    if (out < 0) {
      Complain(error);
      return torvane_cli::kRemoteNoAnswer;
    }
    std::unique_ptr<torvane_cli::Output> output =
        options.json ? torvane_cli::MakeJsonOutput(torvane_cli::LineSink(out))
                     : torvane_cli::MakeReadableOutput(torvane_cli::LineSink(out));
    const int status = torvane_cli::RunRemoteSim(options.remote, output.get(), &error);
    if (!error.empty()) Complain(error);
    // The action was short; an interrupt during it still must not read as success.
    return torvane_cli::InterruptRequested() ? torvane_cli::kInterruptedStatus : status;
  }

  int input = 0;
  if (!options.script.empty()) {
    input = ::_wopen(options.script.c_str(), _O_RDONLY | _O_BINARY);
    if (input < 0) {
      Complain("cannot read the script " + sim_pipe::Utf8Text(options.script));
      return kCouldNotStart;
    }
  } else {
    ::_setmode(0, _O_BINARY);
  }
  const bool interactive = options.script.empty() && ::_isatty(0);

  std::string error;
  int out = torvane_cli::KeepStdoutForSession(&error);
  if (out < 0) {
    Complain(error);
    return kCouldNotStart;
  }
  if (!options.trace.empty() && !SendTraceTo(options.trace, &error)) {
    Complain(error);
    return kCouldNotStart;
  }
  if (options.device == torvane_cli::DeviceMode::kInstalled) {
    const torvane_cli::ControlProbe probe = torvane_cli::ProbeInstalledControl();
    if (!probe.step.empty()) {
      Complain(torvane_cli::ProbeFailureText(probe));
      return kCouldNotStart;
    }
  }
  torvane_cli::LineSink sink(out);
  std::unique_ptr<torvane_cli::Output> output = options.json
                                                    ? torvane_cli::MakeJsonOutput(sink)
                                                    : torvane_cli::MakeReadableOutput(sink);

  std::unique_ptr<torvane_cli::Session> session =
      torvane_cli::Session::Start(options.device, options.worker_events, &error);
  if (!session) {
    Complain(error);
    return kCouldNotStart;
  }
  // Not a line of the session: no output, no number.
  if (options.device_thread && !session->UseDeviceThread(&error)) {
    Complain(error);
    return kCouldNotStart;
  }
  if (interactive) sink.Line("torvane: one line at a time; `help` lists them, `quit` ends.");

  torvane_cli::Runner runner(session.get(), output.get(), torvane_cli::InterruptEvent());
  {
    torvane_cli::LineInput lines(input, torvane_cli::kMaxLineLength, interactive);
    runner.Run(&lines, interactive);
  }
  if (interactive) sink.Line("");
  session.reset();
  if (runner.interrupted()) return torvane_cli::kInterruptedStatus;
  return runner.errors() == 0 ? kAllUnderstood : kSomeLineFailed;
}

}  // namespace

int main() {
  // First, so that a Ctrl-C finds the handler as early as it can be there.
  torvane_cli::InstallInterruptHandler();
  const int status = Run();
  torvane_cli::NoteSessionEnded();
  return status;
}
