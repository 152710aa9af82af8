// The JSON Lines form of the session's output (--json):
//   {"call":NAME,"args":VALUE,"id":N,"reply":{"success":VALUE}}
//   {"call":NAME,"args":VALUE,"id":N,"reply":{"error":{"code":TEXT,"message":TEXT|null,"details":VALUE}}}
//   {"call":NAME,"args":VALUE,"id":N,"reply":{"notImplemented":true}}
//   a send line: {"call":NAME,"args":VALUE,"id":N,"sent":true}, and its reply later as above
//   {"interrupted":true,"after":NAME|null}
//   {"event":NAME,"args":VALUE}
//   the simulator's own line for each sim action: {"sim":ACTION,...}
//   {"line":N,"error":TEXT}      (also "#N METHOD: no reply" for a sent call never answered)
//   {"help":[TEXT,...],"sim":ANSWER}
//   torvane sim list: {"process":N,"executable":TEXT,"shared":BOOL,"state":ANSWER} or, for one
//   that did not answer, "error":TEXT in place of "state"
// "id" numbers the session's calls from 1. "args" is null for a call without arguments. Two replies that a working plugin never gives
// have forms of their own: {"noReply":true} and {"undecodable":HEX}; so does a message from the
// plugin that is not a method call: {"event":null,"channel":TEXT,"undecodable":HEX}.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "json_values.h"
#include "output.h"

namespace torvane_cli {
namespace {

using nlohmann::ordered_json;

// Writes replies, events, simulator answers and errors as one JSON object per line. Each method of
// JsonOutput builds an ordered object, whose keys keep the order of insertion, converts Flutter
// values with ToJson and hands the text to the shared sink. ReplyJson and Hex serve them for the
// parts with several forms, and MakeJsonOutput is the way in from outside.
std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char digits[4];
  for (uint8_t byte : bytes) {
    std::snprintf(digits, sizeof(digits), "%02x", byte);
    text += digits;
  }
  return text;
}

// The result has a single key that tells the kind of reply, so a reader can branch on which key is
// present.
ordered_json ReplyJson(const Reply& reply) {
  ordered_json json = ordered_json::object();
  switch (reply.kind) {
    case Reply::Kind::kSuccess:
      json["success"] = ToJson(reply.value);
      break;
    case Reply::Kind::kError: {
      ordered_json error = ordered_json::object();
      error["code"] = reply.error_code;
      // An empty message is written as null, so the key is there in either case.
      error["message"] =
          reply.error_message.empty() ? ordered_json(nullptr) : ordered_json(reply.error_message);
      error["details"] = ToJson(reply.error_details);
      json["error"] = std::move(error);
      break;
    }
    case Reply::Kind::kNotImplemented:
      json["notImplemented"] = true;
      break;
    case Reply::Kind::kNoReply:
      json["noReply"] = true;
      break;
    case Reply::Kind::kUndecodable:
      json["undecodable"] = Hex(reply.bytes);
      break;
  }
  return json;
}

ordered_json CallJson(const std::string& method, const flutter::EncodableValue* arguments,
                      size_t id) {
  ordered_json line = ordered_json::object();
  line["call"] = method;
  line["args"] = arguments ? ToJson(*arguments) : ordered_json(nullptr);
  line["id"] = id;
  return line;
}

class JsonOutput final : public Output {
 public:
  explicit JsonOutput(LineSink sink) : sink_(sink) {}

  void Call(const std::string& method, const flutter::EncodableValue* arguments, size_t id,
            const Reply& reply) override {
    ordered_json line = CallJson(method, arguments, id);
    line["reply"] = ReplyJson(reply);
    sink_.Line(JsonText(line));
  }

  void Sent(const std::string& method, const flutter::EncodableValue* arguments,
            size_t id) override {
    ordered_json line = CallJson(method, arguments, id);
    line["sent"] = true;
    sink_.Line(JsonText(line));
  }

  void SentReply(const std::string& method, const flutter::EncodableValue* arguments, size_t id,
                 const Reply& reply) override {
    Call(method, arguments, id, reply);
  }

  // The events under a wait are enough for a program.
  void Wait(const std::string&, uint32_t) override {}

  void Interrupted(const std::string& after) override {
    ordered_json line = ordered_json::object();
    line["interrupted"] = true;
    line["after"] = after.empty() ? ordered_json(nullptr) : ordered_json(after);
    sink_.Line(JsonText(line));
  }

  void EventSent(const Event& event) override {
    ordered_json line = ordered_json::object();
    if (!event.decoded) {
      line["event"] = nullptr;
      line["channel"] = event.channel;
      line["undecodable"] = Hex(event.bytes);
      sink_.Line(JsonText(line));
      return;
    }
    line["event"] = event.method;
    line["args"] = ToJson(event.arguments);
    if (event.channel != "torvane") line["channel"] = event.channel;
    sink_.Line(JsonText(line));
  }

  void Sim(const std::string&, const std::string& action, const SimAnswer& answer) override {
    // Parsed with exceptions off: bad text gives a discarded value. Writing the parsed object
    // back, instead of the raw text, puts an answer spread over several lines on one line.
    ordered_json line = ordered_json::parse(answer.json, nullptr, false);
    // Anything but an object is replaced by an error object that quotes the answer, so the reader
    // still gets a line with "sim" and "ok".
    if (line.is_discarded() || !line.is_object()) {
      line = ordered_json::object();
      line["sim"] = action;
      line["ok"] = false;
      line["error"] = "the simulator's answer is not a JSON object: " + answer.json;
    }
    sink_.Line(JsonText(line));
  }

  void LineError(size_t line_number, const std::string& message) override {
    ordered_json line = ordered_json::object();
    line["line"] = line_number;
    line["error"] = message;
    sink_.Line(JsonText(line));
  }

  void Help(const std::vector<std::string>& lines, const std::string& sim_help_json) override {
    ordered_json line = ordered_json::object();
    line["help"] = lines;
    if (!sim_help_json.empty()) {
      ordered_json sim = ordered_json::parse(sim_help_json, nullptr, false);
      // An answer that does not parse is kept as a plain string, so the help is not lost.
      line["sim"] = sim.is_discarded() ? ordered_json(sim_help_json) : sim;
    }
    sink_.Line(JsonText(line));
  }

  // Headings are for a person only.
  void Heading(const std::string&) override {}

  void Prompt() override { sink_.Text("torvane> "); }
  void PromptAnswered() override { sink_.PromptAnswered(); }

  void Listed(const ListedSimulator& simulator) override {
    ordered_json line = ordered_json::object();
    line["process"] = simulator.process_id;
    line["executable"] = simulator.executable;
    line["shared"] = simulator.shared;
    ordered_json state = simulator.answered
                             ? ordered_json::parse(simulator.state_json, nullptr, false)
                             : ordered_json();
    if (simulator.answered && state.is_object()) {
      line["state"] = state;
    } else {
      line["error"] = simulator.answered
                          ? "the simulator's answer is not a JSON object: " + simulator.state_json
                          : simulator.error;
    }
    sink_.Line(JsonText(line));
  }

 private:
  LineSink sink_;
};

}  // namespace

std::unique_ptr<Output> MakeJsonOutput(LineSink sink) {
  return std::make_unique<JsonOutput>(sink);
}

}  // namespace torvane_cli
