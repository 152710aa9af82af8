// Carrying out the lines of a session.
#include "runner.h"

#include <windows.h>

#include <vector>

#include "interrupt.h"

namespace torvane_cli {
namespace {

// Pumping during a wait wakes at least this often, for events that come without a message.
constexpr DWORD kWaitSliceMs = 20;

const std::vector<std::string>& HelpLines() {
  static const std::vector<std::string> lines = {
      "Lines of a torvane session (blank lines and # comments are skipped; ## TEXT is a heading):",
      "  METHOD [JSON]      call METHOD on the channel \"torvane\"; JSON, one value, is its",
      "                     arguments (an object becomes a map); without JSON, no arguments",
      "  send METHOD [JSON] the same call, without waiting: its reply prints as #N when it",
      "                     comes (the end of the session waits up to 10 s for it)",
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

bool Runner::interrupted() const { return InterruptRequested(); }

bool Runner::NextLine(LineInput* input, bool prompt, std::string* line, bool* too_long) {
  if (prompt) output_->Prompt();
  for (;;) {
    if (interrupted()) return false;
    switch (input->Take(line, too_long)) {
      case LineInput::Taken::kLine:
        if (prompt) {
          output_->PromptAnswered();
          // What came while the line was typed, before the line runs.
          DeliverEvents();
        }
        return true;
      case LineInput::Taken::kEnd:
        return false;
      case LineInput::Taken::kNothingYet:
        break;
    }
    // The platform thread goes on pumping while the input is awaited (a `torvane sim` from
    // another console is answered, the plugin's posted work runs). Events and replies are shown
    // as they come; at a console prompt they wait for the line being typed to be entered, since
    // the console's own editing of that line would write over them.
    if (prompt) {
      session_->Pump();
    } else {
      DeliverEvents();
    }
    HANDLE wake[2] = {input->ready(), interrupt_};
    ::MsgWaitForMultipleObjectsEx(interrupt_ != nullptr ? 2 : 1, wake, kWaitSliceMs, QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
  }
}

void Runner::Run(LineInput* input, bool prompt) {
  std::string line;
  bool too_long = false;
  size_t number = 0;
  while (!interrupted() && NextLine(input, prompt, &line, &too_long)) {
    ++number;
    if (too_long) {
      Error(number, "the line is longer than " + std::to_string(kMaxLineLength) +
                        " bytes; expected a shorter line");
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
  Finish();
}

void Runner::Finish() {
  const ULONGLONG deadline = ::GetTickCount64() + kEndWaitMs;
  for (;;) {
    DeliverEvents();
    if (in_flight_.empty() || session_->registrar_gone()) break;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) break;
    const ULONGLONG left = deadline - now;
    session_->WaitForMessages(left < kWaitSliceMs ? static_cast<DWORD>(left) : kWaitSliceMs);
  }
  for (const InFlight& call : in_flight_) {
    Error(call.line, "#" + std::to_string(call.id) + " " + call.method + ": no reply");
  }
  in_flight_.clear();
  if (interrupted()) output_->Interrupted(last_replied_);
}

bool Runner::RunLine(size_t number, std::string_view text) {
  ParsedLine line = ParseLine(text);
  switch (line.kind) {
    case ParsedLine::Kind::kQuit:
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
      if (line.send) {
        Send(number, line);
      } else {
        Call(line);
      }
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
  DeliverEvents();
  return true;
}

void Runner::Error(size_t number, const std::string& message) {
  ++errors_;
  output_->LineError(number, message);
}

void Runner::Call(const ParsedLine& line) {
  const flutter::EncodableValue* arguments = line.has_arguments ? &line.arguments : nullptr;
  const size_t id = ++calls_;
  Reply reply = session_->Call(line.method, arguments);
  // Sent calls posted before this one were answered before it.
  PrintArrivedReplies();
  output_->Call(line.method, arguments, id, reply);
  if (reply.kind != Reply::Kind::kNoReply) last_replied_ = line.method;
}

void Runner::Send(size_t number, const ParsedLine& line) {
  const flutter::EncodableValue* arguments = line.has_arguments ? &line.arguments : nullptr;
  const size_t id = ++calls_;
  const int64_t message = session_->Post(line.method, arguments);
  output_->Sent(line.method, arguments, id);
  if (message < 0) {
    Error(number, "#" + std::to_string(id) + " " + line.method + ": no reply");
    return;
  }
  in_flight_.push_back(
      InFlight{id, number, line.method, line.has_arguments, line.arguments, message});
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
  output_->Wait(line.wait_event, line.wait_ms);
  const ULONGLONG deadline = ::GetTickCount64() + line.wait_ms;
  const bool for_event = !line.wait_event.empty();
  for (;;) {
    DeliverEvents();
    if (for_event && TakeEvent(line.wait_event)) return;
    // A Ctrl-C ends the wait at once; the session then ends.
    if (interrupted()) return;
    ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) break;
    ULONGLONG left = deadline - now;
    session_->WaitForMessages(left < kWaitSliceMs ? static_cast<DWORD>(left) : kWaitSliceMs,
                              interrupt_);
  }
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

bool Runner::PrintArrivedReplies() {
  bool printed = false;
  for (auto call = in_flight_.begin(); call != in_flight_.end();) {
    Reply reply;
    if (!session_->TakeReply(call->message, &reply)) {
      ++call;
      continue;
    }
    output_->SentReply(call->method, call->has_arguments ? &call->arguments : nullptr, call->id,
                       reply);
    last_replied_ = call->method;
    printed = true;
    call = in_flight_.erase(call);
  }
  return printed;
}

bool Runner::DeliverEvents() {
  session_->Pump();
  bool printed = PrintArrivedReplies();
  for (const Event& event : session_->TakeEvents()) {
    if (event.decoded) ++arrived_[event.method];
    output_->EventSent(event);
    printed = true;
  }
  return printed;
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
