// Carrying out a parsed request on the device and writing its answer.
#include "surface/control_surface.h"

#include <nlohmann/json.hpp>

#include "surface/request_parser.h"

namespace cash_changer_sim {
namespace {

using Json = nlohmann::ordered_json;
using Action = Request::Action;

// Invalid UTF-8 (an echoed action word of junk) is replaced, never thrown.
std::string Dump(const Json& json) {
  // Indent -1 puts everything on one line, and line ends inside strings are escaped, so the
  // one-line rule holds. ensure_ascii is false, so valid UTF-8 goes out unescaped. Replacement
  // also matters for valid input: ParseRequest cuts the echoed action by bytes, which can split a
  // character.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

SurfaceAnswer Refused(const std::string& action, const std::string& error) {
  Json json;
  json["sim"] = action;
  json["ok"] = false;
  json["error"] = error;
  return SurfaceAnswer{1, Dump(json)};
}

// The fields of `extra` are copied after "sim" and "ok", in their own order, since ordered_json
// keeps insertion order. A field with one of those two names would overwrite it.
SurfaceAnswer Done(const std::string& action, Json extra = Json::object()) {
  Json json;
  json["sim"] = action;
  json["ok"] = true;
  for (auto& field : extra.items()) json[field.key()] = field.value();
  return SurfaceAnswer{0, Dump(json)};
}

// An empty error string from the device means that the action was carried out.
SurfaceAnswer DoneOrRefused(const std::string& action, const std::string& error) {
  return error.empty() ? Done(action) : Refused(action, error);
}

// Unlike the answers built by Done, this one has no "ok" field; a client tells success by the
// status 0 or by the absence of "error".
SurfaceAnswer StateAnswer(const Snapshot& snapshot) {
  Json json;
  json["sim"] = "state";
  json["stock"] = snapshot.stock;
  json["escrow"] = snapshot.escrow;
  json["exit"] = snapshot.exit;
  json["cashbox"] = snapshot.cashbox;
  json["depositStatus"] = snapshot.deposit_status;
  json["deviceStatus"] = snapshot.device_status;
  json["state"] = snapshot.state;
  json["claimed"] = snapshot.claimed;
  json["realtime"] = snapshot.realtime;
  json["change"] = snapshot.change == ChangeMaker::kGreedy ? "greedy" : "full";
  json["pump"] = snapshot.pump;
  return SurfaceAnswer{0, Dump(json)};
}

SurfaceAnswer BurstAnswer(const std::string& action, const BurstState& burst) {
  // Each inner pair starts with a string, so the JSON library reads the list as an object and not
  // as an array.
  return Done(action, Json{{"fired", burst.fired}, {"running", burst.running}});
}

// The members that had calls, by name, in the member table's order.
Json CallsObject(const CallCounts& calls) {
  // Made as an object from the start: a default Json is null, and with no calls counted the answer
  // would hold null instead of {}.
  Json json = Json::object();
  for (const MemberInfo& info : Members()) {
    // The counts are indexed by the value of the Member enumerator, not by the row in the member
    // table.
    const uint64_t count = calls[static_cast<size_t>(info.member)];
    if (count > 0) json[info.name] = count;
  }
  return json;
}

// `action` is the word the client sent and is only echoed; request.action decides what is done. So
// 'cashbox open' and 'cashbox empty' both answer with "sim":"cashbox".
SurfaceAnswer Carry(Device& device, const std::string& action, const Request& request) {
  switch (request.action) {
    case Action::kHelp:
      return Done(action, Json{{"actions", UsageLines()}});
    case Action::kState:
      return StateAnswer(device.State());
    case Action::kReset:
      device.Reset();
      return Done(action);
    case Action::kInsert:
      return DoneOrRefused(action, device.Insert(request.items));
    case Action::kStock:
      return DoneOrRefused(action, device.SetStock(request.items));
    case Action::kTake: {
      Counts taken{};
      device.TakeExit(&taken);
      return Done(action, Json{{"taken", FormatCashCounts(taken)}});
    }
    case Action::kJam:
      return DoneOrRefused(action, device.Jam());
    case Action::kClear:
      return DoneOrRefused(action, device.ClearJam());
    case Action::kCashBoxOpen:
      return DoneOrRefused(action, device.OpenCashBox());
    case Action::kCashBoxClose:
      return DoneOrRefused(action, device.CloseCashBox());
    case Action::kCashBoxEmpty: {
      Counts taken{};
      // Unlike kTake, this can be refused, so the counts are formatted only once the error is
      // known to be empty.
      const std::string error = device.EmptyCashBox(&taken);
      if (!error.empty()) return Refused(action, error);
      return Done(action, Json{{"taken", FormatCashCounts(taken)}});
    }
    case Action::kFail:
      return DoneOrRefused(action, device.SetFault(request.member, request.fault));
    case Action::kFailNone:
      device.ClearFaults();
      return Done(action);
    case Action::kDelay:
      return DoneOrRefused(action, device.SetDelay(request.member, request.milliseconds));
    case Action::kDelaysRealistic:
      device.SetRealisticDelays();
      return Done(action);
    case Action::kDelaysZero:
      device.ZeroDelays();
      return Done(action);
    case Action::kStatusText:
      // An absent text is passed on as such: it asks for the text made from the device's state.
      device.SetStatusText(request.text);
      return Done(action);
    case Action::kBurst: {
      const std::string error = device.StartBurst(request.count, request.first);
      if (!error.empty()) return Refused(action, error);
      // The state is read by a second call after the start, so "fired" may already be above 0 in
      // this answer.
      return BurstAnswer(action, device.Burst());
    }
    case Action::kBurstFor: {
      const std::string error = device.StartTimedBurst(request.milliseconds, request.first);
      if (!error.empty()) return Refused(action, error);
      return BurstAnswer(action, device.Burst());
    }
    case Action::kBurstStop:
      return BurstAnswer(action, device.StopBurst());
    case Action::kBurstState:
      return BurstAnswer(action, device.Burst());
    case Action::kCalls:
      return Done(action, Json{{"calls", CallsObject(device.Calls())}});
    case Action::kCallsClear:
      device.ClearCallCounts();
      return Done(action);
    case Action::kRealTime:
      device.SetRealTimeAtOpen(request.on);
      return Done(action);
    case Action::kChange:
      device.SetChangeMaker(request.change);
      return Done(action);
    case Action::kPump:
      device.SetPumping(request.on);
      return Done(action);
  }
  // Every enumerator returns above; this answers a value outside the enum. The switch has no
  // default, so a compiler can warn when a new action lacks its case.
  return Refused(action, "expected an action that 'help' lists");
}

}  // namespace

SurfaceAnswer HandleRequest(Device& device, std::string_view line) {
  const ParsedRequest parsed = ParseRequest(line);
  // A line that does not parse never reaches the device, and its answer has status 1.
  if (!parsed.request) return Refused(parsed.action, parsed.error);
  return Carry(device, parsed.action, *parsed.request);
}

}  // namespace cash_changer_sim
