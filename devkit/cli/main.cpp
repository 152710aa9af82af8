// torvane.exe: the options, the input, the session and the exit status (0 every line was
// understood, 1 some line was an error, 2 the session could not start); or, for `torvane sim`,
// one action sent to a simulator of another process (remote_sim.h).
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "line_reader.h"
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

// A message about the command itself, on standard error (descriptor 2, whatever fd 1 is).
void Complain(const std::string& message) {
  std::string line = "torvane: " + message + "\n";
  ::_write(2, line.data(), static_cast<unsigned int>(line.size()));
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
  if (options.help) {
    std::fputs(torvane_cli::UsageText(), stdout);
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
    return status;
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
  if (interactive) sink.Line("torvane: one line at a time; `help` lists them, `quit` ends.");

  torvane_cli::Runner runner(session.get(), output.get());
  torvane_cli::LineReader reader(input, torvane_cli::kMaxLineLength);
  runner.Run(&reader, interactive);
  if (interactive) sink.Line("");
  session.reset();
  return runner.errors() == 0 ? kAllUnderstood : kSomeLineFailed;
}

}  // namespace

int main() { return Run(); }
