// Parsing the command line of torvane.exe.
#include "options.h"

#include <windows.h>

#include "message_text.h"
#include "process_id_text.h"

namespace torvane_cli {
namespace {

// The arguments after "sim": options anywhere (until "--"), the rest the action's words.
ParsedOptions ParseRemoteSim(const std::vector<std::wstring>& arguments) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  RemoteSim& remote = options.remote;
  // Set before any argument is looked at, so the result is marked as a remote request even when
  // parsing fails. `ok` is set only after the last check; each early return leaves a message in
  // `error` instead.
  remote.requested = true;
  std::vector<std::wstring> words;
  bool only_words = false;
  bool pid_given = false;
  // Starts at 1 because arguments[0] is the "sim" that ParseOptions matched.
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // Only words that start with "--" and go on are options here. A bare "--" falls through to the
    // test below, and a word with a single dash, such as "-5", belongs to the action, unlike in
    // ParseOptions.
    if (!only_words && argument.size() > 2 && argument.compare(0, 2, L"--") == 0) {
      if (argument == L"--json") {
        options.json = true;
      } else if (argument == L"--help") {
        options.help = true;
      } else if (argument == L"--pid" || argument.compare(0, 6, L"--pid=") == 0) {
        std::wstring value;
        if (argument == L"--pid") {
          if (i + 1 >= arguments.size()) {
            parsed.error = "--pid needs a process id";
            return parsed;
          }
          // Takes the next argument whatever it looks like: in `--pid --json` the text "--json" is
          // handed to ParseProcessId as the id and is not read as an option.
          value = arguments[++i];
        } else {
          // 6 is the length of "--pid=", so "--pid=42" leaves "42".
          value = argument.substr(6);
        }
        if (!sim_pipe::ParseProcessId(value, &remote.process_id)) {
          parsed.error = "--pid needs a process id (a decimal number from 1), got \"" +
                         sim_pipe::Utf8Text(value) + "\"";
          return parsed;
        }
        // Recorded apart from the id itself, for the check on `list` after the loop. A repeated
        // --pid is accepted and the last one counts.
        pid_given = true;
      } else {
        parsed.error = "unknown option " + sim_pipe::Utf8Text(argument) +
                       " of torvane sim (it takes --pid N and --json; words after -- are the "
                       "action's)";
        return parsed;
      }
      continue;
    }
    if (!only_words && argument == L"--") {
      only_words = true;
      continue;
    }
    words.push_back(argument);
  }
  // Checked once all arguments are read, so `list --pid 5` and `--pid 5 list` are refused alike.
  if (!words.empty() && words[0] == L"list") {
    if (words.size() > 1) {
      std::string extra;
      // Each word brings its own leading blank, which also separates the first from "got": `list a
      // b` ends in "got a b".
      for (size_t i = 1; i < words.size(); ++i) extra += " " + sim_pipe::Utf8Text(words[i]);
      parsed.error = "torvane sim list takes no words after list; got" + extra;
      return parsed;
    }
    if (pid_given) {
      parsed.error = "torvane sim list lists every running simulator; it takes no --pid";
      return parsed;
    }
    remote.list = true;
  }
  // The words are joined by single blanks, so the grouping of a quoted argument is lost: "a" and
  // "b c" become `a b c`. No words at all leave the request empty, which is not an error here.
  for (const std::wstring& word : words) {
    if (!remote.request.empty()) remote.request += ' ';
    remote.request += sim_pipe::Utf8Text(word);
  }
  parsed.ok = true;
  return parsed;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::wstring>& arguments) {
  // Only the very first argument selects the remote form. In `torvane --json sim` the word is an
  // operand and names a script.
  if (!arguments.empty() && arguments[0] == L"sim") return ParseRemoteSim(arguments);
  ParsedOptions parsed;
  Options& options = parsed.options;
  bool device_given = false;
  bool only_operands = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // The size test makes a lone "-" an operand, so it is taken as a script name. After "--" the
    // same goes for names that start with a dash.
    if (!only_operands && argument.size() > 1 && argument[0] == L'-') {
      if (argument == L"--") {
        only_operands = true;
      } else if (argument == L"--json") {
        options.json = true;
      } else if (argument == L"--worker-events") {
        options.worker_events = true;
      } else if (argument == L"--device-thread") {
        options.device_thread = true;
      } else if (argument == L"--help" || argument == L"-h") {
        // Help doesn't end the parsing: a bad option after it still makes the whole command line
        // an error.
        options.help = true;
      } else if (argument == L"--version") {
        options.version = true;
      } else if (argument == L"--trace" || argument.compare(0, 8, L"--trace=") == 0) {
        if (argument == L"--trace") {
          if (i + 1 >= arguments.size()) {
            parsed.error = "--trace needs a file name";
            return parsed;
          }
          options.trace = arguments[++i];
        } else {
          // 8 is the length of "--trace=". With nothing after it the name is empty, which the
          // check below catches together with `--trace ""`. Run takes an empty trace as no trace
          // wanted, so without that check the option would be ignored silently.
          options.trace = argument.substr(8);
        }
        if (options.trace.empty()) {
          parsed.error = "--trace needs a file name";
          return parsed;
        }
      } else if (argument == L"--no-device" || argument == L"--installed") {
        DeviceMode mode = argument == L"--no-device" ? DeviceMode::kNone : DeviceMode::kInstalled;
        // Giving the same option twice is fine; only two different modes clash. device_given
        // separates a mode that was chosen from the one options.device starts with, which would
        // otherwise clash with the first option given.
        if (device_given && options.device != mode) {
          parsed.error = "--no-device and --installed exclude each other";
          return parsed;
        }
        device_given = true;
        options.device = mode;
      } else {
        parsed.error = "unknown option " + sim_pipe::Utf8Text(argument);
        return parsed;
      }
      continue;
    }
    // A non-empty script doubles as the mark that one was already given.
    if (!options.script.empty()) {
      parsed.error = "one script at most (got " + sim_pipe::Utf8Text(options.script) + " and " +
                     sim_pipe::Utf8Text(argument) + ")";
      return parsed;
    }
    // An empty name has to be refused here: Run reads an empty script as "use standard input", and
    // the test above would not notice it when a second script follows.
    if (argument.empty()) {
      parsed.error = "the script's name is empty";
      return parsed;
    }
    options.script = argument;
  }
  // Waits until the loop is over, so the order of the options on the command line makes no
  // difference.
  if (options.worker_events && options.device != DeviceMode::kSimulator) {
    parsed.error = "--worker-events is an option of the simulator; it goes with neither "
                   "--no-device nor --installed";
    return parsed;
  }
  parsed.ok = true;
  return parsed;
}

// A string literal, so the pointer stays valid for the whole run and the caller frees nothing. The
// text is kept by hand: an option added to or changed in ParseOptions or ParseRemoteSim has to be
// changed here as well, and so do the exit statuses.
const char* UsageText() {
  return "Usage: torvane [--json] [--no-device | --installed] [--worker-events] [--device-thread]\n"
         "               [--trace FILE] [SCRIPT]\n"
         "       torvane sim ACTION ... [--pid N] [--json]\n"
         "       torvane sim list [--json]  |  torvane sim help  |  torvane --version\n"
         "\n"
         "Runs torvane_plugin.dll in the engine stand-in (flutter_windows.dll) as an app would,\n"
         "and plays the app's side: each line of SCRIPT (or of standard input) calls a method on\n"
         "the channel \"torvane\", acts on the simulated cash changer, or waits for events.\n"
         "The DLLs are taken from the folder of torvane.exe.\n"
         "\n"
         "  --json           JSON Lines on standard output instead of aligned text\n"
         "  --no-device      no cash changer: creating the control is refused\n"
         "  --installed      the control the registry holds (on a till: the vendor's own)\n"
         "  --worker-events  the simulator fires its events from a worker thread\n"
         "  --device-thread  the control lives on the plugin's own thread (\"useDeviceThread\")\n"
         "  --trace FILE     the plugin's trace lines, from both of its streams, to FILE (UTF-8)\n"
         "  --version        the version, from the plugin's pubspec.yaml\n"
         "  --help           this text\n"
         "\n"
         "Without either device option the simulator (cash_changer_sim.dll) plays the cash\n"
         "changer. Type `help` in a session for its lines. The plugin's trace lines go to\n"
         "standard error; standard output carries only the session.\n"
         "\n"
         "`torvane sim ACTION ...` runs no session: it sends one action (the words of a session's\n"
         "sim line) to the simulator already running in another process, an app's or a torvane\n"
         "session's, and prints its answer. It asks the one on \\\\.\\pipe\\torvane-sim (the first\n"
         "to start), or with --pid N the one in process N. `torvane sim list` shows every running\n"
         "simulator with its state; `torvane sim help` lists the actions, with no simulator running.\n"
         "Exit status: 0 the action was carried out; 1 it was refused or the line was bad; 2 no\n"
         "simulator answered (or bad options). A script named sim: ./sim\n"
         "\n"
         "Exit status: 0 every line was understood; 1 a line was not understood, a wait timed\n"
         "out, a sent call got no reply or a sim action was refused (the session still runs to\n"
         "its end); 2 the session could not start (bad options, an unreadable script, the engine,\n"
         "the plugin or the simulator could not be loaded, or with --installed no cash changer\n"
         "control could be created); 130 the session was interrupted (Ctrl-C).\n";
}

// Starting from a std::string makes each + a concatenation. The result is a temporary, so a
// pointer from its c_str() lasts only to the end of the caller's full expression.
std::string VersionText() { return std::string("torvane ") + TORVANE_VERSION + "\n"; }

}  // namespace torvane_cli
