// Carrying out the lines of a session.
#include "runner.h"

#include <windows.h>

#include <vector>

namespace torvane_cli {
namespace {

// Pumping during a wait wakes at least this often, for events that come without a message.
constexpr DWORD kWaitSliceMs = 20;

const std::vector<std::string>& HelpLines() {
  static const std::vector<std::string> lines = {
      "Lines of a torvane session (blank lines and # comments are skipped; ## TEXT is a heading):",
      "  METHOD [JSON]      call METHOD on the channel \"torvane\"; JSON, one value, is its",
      "                     arguments (an object becomes a map); without JSON, no arguments",
      "  sim ACTION ...     act on the simulated cash changer (its actions are listed below)",
      "  wait MS            pump the platform thread for MS milliseconds",
      "  wait EVENT [MS]    wait up to MS milliseconds (default 10000) for an event named EVENT",
      "                     that no earlier wait took",
      "  help               this list",
      "  quit               end the session (so does the end of the input)",
      "Methods: openCashChanger claimDevice closeCashChanger getPlatformVersion startDeposit",
      "  depositAmount fixDeposit endDeposit depositRepay dispenseChange dispenseCash",
      "  getCashBalance collectAll checkChangerStatus changer_di_status supplyCounts startSupply",
      "  countClear reset errorRestore beginDepositOutside dispenseChangeOutside",
      "  dispenseCashOutside beginCashReturn setEventsListener removeEventsListener",
      "Events: DataEvent DirectIOEvent StatusUpdateEvent",
  };
  return lines;
}

}  // namespace

// Runs until the reader has no more lines, a prompt's end character is read, or RunLine returns
// false. Lines in error are counted and reported but do not stop the session.
void Runner::Run(LineReader* reader, bool prompt) {
  std::string line;
  bool too_long = false;
  size_t number = 0;
  for (;;) {
    if (prompt) output_->Prompt();
    if (!reader->Next(&line, &too_long)) break;
    // Blank, comment and overlong lines are counted too, so the number in an error message matches
    // the line's place in the input.
    ++number;
    if (too_long) {
      Error(number, "the line is longer than " + std::to_string(kMaxLineLength) +
                        " bytes; expected a shorter line");
      // An overlong line skips RunLine, so the delivery that normally follows a line has to be
      // done here.
      DeliverEvents();
      continue;
    }
    // A script saved by a Windows editor may start with a byte-order mark.
    std::string_view text = line;
    if (number == 1 && text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
    // At a prompt, Ctrl-Z (Windows) or Ctrl-D alone on a line ends the input as well.
    if (prompt && (text == "\x1a" || text == "\x04")) break;
    if (!RunLine(number, text)) break;
  }
}

bool Runner::RunLine(size_t number, std::string_view text) {
  ParsedLine line = ParseLine(text);
  switch (line.kind) {
    case ParsedLine::Kind::kQuit:
      // Events still waiting are printed before the session ends; the return below bypasses the
      // delivery at the end of this method.
      DeliverEvents();
      return false;
    case ParsedLine::Kind::kSkip:
      break;
    case ParsedLine::Kind::kHeading:
      output_->Heading(line.heading);
      break;
    case ParsedLine::Kind::kError:
      Error(number, line.error);
      break;
    case ParsedLine::Kind::kCall:
      Call(line);
      break;
    case ParsedLine::Kind::kSim:
      Sim(number, line);
      break;
    case ParsedLine::Kind::kWait:
      Wait(number, line);
      break;
    case ParsedLine::Kind::kHelp:
      Help();
      break;
  }
  // Delivery comes after the line's own result is printed, which places the events beneath the
  // line that led to them.
  DeliverEvents();
  return true;
}

void Runner::Error(size_t number, const std::string& message) {
  ++errors_;
  output_->LineError(number, message);
}

void Runner::Call(const ParsedLine& line) {
  // A null pointer means the line had no JSON at all, which is different from a line whose JSON is
  // the value null.
  const flutter::EncodableValue* arguments = line.has_arguments ? &line.arguments : nullptr;
  Reply reply = session_->Call(line.method, arguments);
  output_->Call(line.method, arguments, reply);
}

void Runner::Sim(size_t number, const ParsedLine& line) {
  // Session::Sim calls through functions that are loaded only in simulator mode, so this test must
  // come before it.
  if (!session_->has_simulator()) {
    Error(number, std::string("sim: this session has no simulator (it runs with ") +
                      (session_->device() == DeviceMode::kNone ? "--no-device" : "--installed") +
                      "); expected no sim lines");
    return;
  }
  SimAnswer answer = session_->Sim(line.sim_request);
  output_->Sim(line.sim_request, line.sim_action, answer);
  // A refusal adds to the error count directly instead of through Error, because the output has
  // already shown it as the answer and would otherwise print it twice.
  if (!answer.done) ++errors_;
}

void Runner::Wait(size_t number, const ParsedLine& line) {
  const ULONGLONG deadline = ::GetTickCount64() + line.wait_ms;
  const bool for_event = !line.wait_event.empty();
  for (;;) {
    // Events are delivered and checked before the clock is, so a wait of 0 ms can still take an
    // event that has already arrived.
    DeliverEvents();
    if (for_event && TakeEvent(line.wait_event)) return;
    ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) break;
    ULONGLONG left = deadline - now;
    // Sleeps for the time left but at most one slice: without messages, a 50 ms wait sleeps about
    // 20, 20 and 10 ms, delivering events after each.
    session_->WaitForMessages(left < kWaitSliceMs ? static_cast<DWORD>(left) : kWaitSliceMs);
  }
  // Reaching the deadline is an error only when an event was named; for a plain wait it is the
  // normal end.
  if (for_event) {
    Error(number, "wait " + line.wait_event + ": no " + line.wait_event + " arrived within " +
                      std::to_string(line.wait_ms) + " ms");
  }
}

void Runner::Help() {
  std::string sim_help;
  // Without a simulator the text stays empty, and the output then gets the session's own lines
  // alone.
  if (session_->has_simulator()) sim_help = session_->Sim("help").json;
  output_->Help(HelpLines(), sim_help);
}

void Runner::DeliverEvents() {
  session_->Pump();
  for (const Event& event : session_->TakeEvents()) {
    // A message that could not be decoded has no event name, so it is printed but cannot satisfy a
    // wait.
    if (event.decoded) ++arrived_[event.name];
    output_->EventSent(event);
  }
}

// Compares two running totals per name and keeps no queue. With 3 arrived and 2 taken, one wait
// succeeds and makes it 3 of 3; the next finds nothing until another arrives.
bool Runner::TakeEvent(const std::string& name) {
  auto arrived = arrived_.find(name);
  if (arrived == arrived_.end()) return false;
  size_t& taken = taken_[name];
  if (taken >= arrived->second) return false;
  ++taken;
  return true;
}

}  // namespace torvane_cli
