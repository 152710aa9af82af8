// The readable form of the session's output, for a person: one line per step, the step on the
// left and its outcome on the right, events indented under the line that caused them.
//
//   ── The customer pays                                   (a "## …" heading)
//   startDeposit                      → {code: 0, message: "success", value: 0}
//   sim insert 2000:1                 → ok
//     ← DataEvent 2000
//   fixDeposit                        → 106 (illegal)
//   dispenseChange {dispense: 630}    → sent #5
//   #5 dispenseChange                 → {code: 0, message: "success", value: 630}
//   wait DataEvent (up to 10000 ms)
//   sim state                         → stock 112250  escrow 2000 [2000:1]  exit 0  cashbox 0  (…)
//   line 9: error: …
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "output.h"
#include "readable_text.h"
#include "result_names.h"

namespace torvane_cli {
namespace {

constexpr size_t kLeftColumn = 34;
constexpr char kArrow[] = "\xe2\x86\x92 ";       // "→ "
constexpr char kEventMark[] = "  \xe2\x86\x90 ";  // "  ← "

std::string Columns(const std::string& left, const std::string& right) {
  std::string line = left;
  line.append(line.size() < kLeftColumn ? kLeftColumn - line.size() : 1, ' ');
  return line + kArrow + right;
}

// A success value, with the name of its result code: the integer reply of a method that answers
// one, or the "code" of a status map.
std::string SuccessText(const std::string& method, const flutter::EncodableValue& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) {
    return RepliesWithResultCode(method) ? CodeText(*number) : Readable(value);
  }
  if (const auto* map = std::get_if<flutter::EncodableMap>(&value)) {
    auto code = map->find(flutter::EncodableValue("code"));
    if (code != map->end() && std::holds_alternative<int32_t>(code->second)) {
      return ReadableMap(*map, [](const flutter::EncodableValue& key,
                                  const flutter::EncodableValue& item) -> std::string {
        const auto* name = std::get_if<std::string>(&key);
        if (name != nullptr && *name == "code") return CodeText(std::get<int32_t>(item));
        return Readable(item);
      });
    }
  }
  return Readable(value);
}

std::string ReplyText(const std::string& method, const Reply& reply) {
  switch (reply.kind) {
    case Reply::Kind::kSuccess:
      return SuccessText(method, reply.value);
    case Reply::Kind::kError: {
      std::string text = "error " + Printable(reply.error_code, 0);
      if (!reply.error_message.empty()) text += ": " + Printable(reply.error_message, 0);
      if (!std::holds_alternative<std::monostate>(reply.error_details)) {
        text += " (details " + Readable(reply.error_details) + ")";
      }
      return text;
    }
    case Reply::Kind::kNotImplemented:
      return "not implemented";
    case Reply::Kind::kNoReply:
      return "no reply";
    case Reply::Kind::kUndecodable:
      return "undecodable reply (" + std::to_string(reply.bytes.size()) + " bytes)";
  }
  return std::string();
}

// A field of the simulator's answer as text ("?" when it is absent).
std::string Field(const nlohmann::json& answer, const char* name) {
  auto found = answer.find(name);
  if (found == answer.end()) return "?";
  if (found->is_string()) return found->get<std::string>();
  return found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A cash-counts text as its value and the denominations it holds: "2630 [1000:2 500:1 10:13]",
// "0" when it holds nothing; the text itself when it is not one.
std::string Money(const std::string& counts, bool with_counts) {
  long long total = 0;
  std::string held;
  size_t i = 0;
  while (i < counts.size()) {
    size_t end = counts.find_first_of(",;", i);
    if (end == std::string::npos) end = counts.size();
    std::string entry = counts.substr(i, end - i);
    i = end + 1;
    if (entry.empty()) continue;
    size_t colon = entry.find(':');
    char* rest = nullptr;
    long long value = std::strtoll(entry.c_str(), &rest, 10);
    if (colon == std::string::npos || rest != entry.c_str() + colon) return counts;
    long long count = std::strtoll(entry.c_str() + colon + 1, &rest, 10);
    // Beyond what any till holds, the sum could overflow: show the text as it is.
    constexpr long long kLimit = 1000000;
    if (*rest != '\0' || value < 0 || count < 0 || value > kLimit || count > kLimit) return counts;
    if (count == 0) continue;
    total += value * count;
    if (total > kLimit * kLimit) return counts;
    if (!held.empty()) held += ' ';
    held += entry;
  }
  std::string text = std::to_string(total);
  if (with_counts && !held.empty()) text += " [" + held + "]";
  return text;
}

// The words for the device's deposit and device status values; the number for others.
std::string DepositWords(const nlohmann::json& status) {
  if (status.is_number_integer()) {
    switch (status.get<long>()) {
      case 1: return "deposit running";
      case 2: return "no deposit";
      case 3: return "no deposits";
      case 4: return "deposit fixed";
      case 5: return "deposit jammed";
      default: break;
    }
  }
  return "deposit " + status.dump();
}

std::string DeviceWords(const nlohmann::json& status) {
  if (status.is_number_integer()) {
    switch (status.get<long>()) {
      case 0: return "device ok";
      case 11: return "device empty";
      case 12: return "device near empty";
      case 31: return "device jammed";
      default: break;
    }
  }
  return "device " + status.dump();
}

// `sim state`: the value in each place the money can be (and what the escrow, the exit and the
// cash box hold; the stock's own counts are in the JSON form), then the device's states, and the
// simulator's settings that are not at their start (real-time data off, the greedy change-maker,
// pumping).
std::string StateText(const nlohmann::json& answer) {
  std::string text = "stock " + Money(Field(answer, "stock"), false) + "  escrow " +
                     Money(Field(answer, "escrow"), true) + "  exit " +
                     Money(Field(answer, "exit"), true) + "  cashbox " +
                     Money(Field(answer, "cashbox"), true);
  text += "  (" + Field(answer, "state");
  auto claimed = answer.find("claimed");
  if (claimed != answer.end() && claimed->is_boolean() && !claimed->get<bool>()) {
    text += ", not claimed";
  }
  auto deposit = answer.find("depositStatus");
  if (deposit != answer.end()) text += ", " + DepositWords(*deposit);
  auto device = answer.find("deviceStatus");
  if (device != answer.end()) text += ", " + DeviceWords(*device);
  auto realtime = answer.find("realtime");
  if (realtime != answer.end() && realtime->is_boolean() && !realtime->get<bool>()) {
    text += ", real-time data off";
  }
  auto change = answer.find("change");
  if (change != answer.end() && change->is_string() && change->get<std::string>() == "greedy") {
    text += ", greedy change";
  }
  auto pump = answer.find("pump");
  if (pump != answer.end() && pump->is_boolean() && pump->get<bool>()) text += ", pumping";
  return text + ")";
}

// A done action's answer: "ok", and what else it tells ("ok  taken 630 [500:1 100:1 10:3]").
std::string DoneText(const nlohmann::json& answer) {
  std::string text = "ok";
  for (const auto& [key, value] : answer.items()) {
    if (key == "sim" || key == "ok") continue;
    std::string shown = value.is_string() ? value.get<std::string>()
                                          : value.dump(-1, ' ', false,
                                                       nlohmann::json::error_handler_t::replace);
    if (key == "taken") shown = Money(shown, true);
    text += "  " + key + " " + shown;
  }
  return text;
}

std::string CallText(const std::string& method, const flutter::EncodableValue* arguments) {
  return arguments ? method + " " + Readable(*arguments) : method;
}

class ReadableOutput final : public Output {
 public:
  explicit ReadableOutput(LineSink sink) : sink_(sink) {}

  void Call(const std::string& method, const flutter::EncodableValue* arguments, size_t,
            const Reply& reply) override {
    Line(Columns(CallText(method, arguments), ReplyText(method, reply)));
  }

  void Sent(const std::string& method, const flutter::EncodableValue* arguments,
            size_t id) override {
    Line(Columns(CallText(method, arguments), "sent #" + std::to_string(id)));
  }

  void SentReply(const std::string& method, const flutter::EncodableValue*, size_t id,
                 const Reply& reply) override {
    Line(Columns("#" + std::to_string(id) + " " + method, ReplyText(method, reply)));
  }

  // "wait DataEvent (up to 10000 ms)", "wait 4000 ms".
  void Wait(const std::string& event, uint32_t ms) override {
    Line(event.empty() ? "wait " + std::to_string(ms) + " ms"
                       : "wait " + event + " (up to " + std::to_string(ms) + " ms)");
  }

  void Interrupted(const std::string& after) override {
    Line(after.empty() ? "interrupted" : "interrupted after " + after);
  }

  void EventSent(const Event& event) override {
    if (!event.decoded) {
      Line(kEventMark + std::string("undecodable message on ") + Printable(event.channel) +
           " (" + std::to_string(event.bytes.size()) + " bytes)");
      return;
    }
    std::string line = kEventMark + event.method;
    if (!std::holds_alternative<std::monostate>(event.arguments)) {
      line += " " + Readable(event.arguments);
    }
    if (event.channel != "torvane") line += " (on " + Printable(event.channel) + ")";
    Line(line);
  }

  void Sim(const std::string& request, const std::string& action,
           const SimAnswer& answer) override {
    nlohmann::json json = nlohmann::json::parse(answer.json, nullptr, false);
    std::string left = "sim " + request;
    if (json.is_discarded() || !json.is_object()) {
      Line(Columns(left, "the simulator's answer is not JSON: " + Printable(answer.json)));
      return;
    }
    if (answer.done && action == "state") {
      Line(Columns(left, StateText(json)));
    } else if (answer.done) {
      Line(Columns(left, DoneText(json)));
    } else {
      auto error = json.find("error");
      std::string why = error != json.end() && error->is_string() ? error->get<std::string>()
                                                                  : answer.json;
      Line(Columns(left, "refused: " + why));
    }
  }

  void LineError(size_t line_number, const std::string& message) override {
    Line("line " + std::to_string(line_number) + ": error: " + message);
  }

  void Help(const std::vector<std::string>& lines, const std::string& sim_help_json) override {
    for (const std::string& line : lines) Line(line);
    if (sim_help_json.empty()) return;
    nlohmann::json json = nlohmann::json::parse(sim_help_json, nullptr, false);
    if (json.is_object()) {
      Line("Simulator actions:");
      for (const auto& [key, value] : json.items()) {
        if (key == "sim" || key == "ok") continue;
        if (value.is_array()) {
          for (const auto& item : value) {
            Line("  sim " + (item.is_string() ? item.get<std::string>() : item.dump()));
          }
        } else if (value.is_string()) {
          Line("  " + value.get<std::string>());
        }
      }
      return;
    }
    Line("  " + sim_help_json);
  }

  // "── TEXT", after a blank line unless it follows another heading or starts the output.
  void Heading(const std::string& text) override {
    if (printed_ && !after_heading_) Line("");
    Line(text.empty() ? std::string() : "\xe2\x94\x80\xe2\x94\x80 " + PrintableBare(text));
    after_heading_ = true;
  }

  void Prompt() override { sink_.Text("torvane> "); }
  void PromptAnswered() override { sink_.PromptAnswered(); }

  // "process 1234 torvane.exe (shared)  stock 25750  escrow 0 ... (enabled, ...)".
  void Listed(const ListedSimulator& simulator) override {
    std::string left = "process " + std::to_string(simulator.process_id) + " " +
                       PrintableBare(simulator.executable) +
                       (simulator.shared ? " (shared)" : "");
    if (!simulator.answered) {
      Line(Columns(left, "no answer: " + simulator.error));
      return;
    }
    nlohmann::json json = nlohmann::json::parse(simulator.state_json, nullptr, false);
    Line(Columns(left, json.is_object()
                           ? StateText(json)
                           : "the simulator's answer is not JSON: " +
                                 Printable(simulator.state_json)));
  }

 private:
  void Line(const std::string& text) {
    sink_.Line(text);
    printed_ = true;
    after_heading_ = false;
  }

  LineSink sink_;
  bool printed_ = false;
  bool after_heading_ = false;
};

}  // namespace

std::unique_ptr<Output> MakeReadableOutput(LineSink sink) {
  return std::make_unique<ReadableOutput>(sink);
}

}  // namespace torvane_cli
