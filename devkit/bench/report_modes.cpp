// The report's section on the two modes: per call on each thread, the hand-over, and the timer's
// gaps with a slow device, each figure beside its goal.
#include <string>

#include "goals.h"
#include "report_sections.h"

namespace torvane_bench {
namespace {

// Writes the report's section on the two modes from the JSON of that part. ModesText is the way
// in: it finds the two modes by name, has PerCallText set them side by side when both were
// measured, and then has SlowCallsText show the timer's gaps for each mode that has slow calls.
// Whether a goal was met is read from the report and only put into words here; the goals' own
// figures come from goals.h.
const nlohmann::json* FindMode(const nlohmann::json& modes, const char* name) {
  for (const auto& mode : modes["modes"]) {
    // The pointer leads into `modes`, so it is good only as long as that object lives unchanged.
    if (mode["mode"] == name) return &mode;
  }
  return nullptr;
}

// `platform` and `device` are the entries of the two modes, and `modes` must also hold "handOver",
// which ModesText checks before it calls this.
std::string PerCallText(const nlohmann::json& modes, const nlohmann::json& platform,
                        const nlohmann::json& device) {
  std::string text = Format(
      "Per call, zero delays, %d rounds; each call delivered at once (EngineDriverSendMessageNow),\n"
      "its reply awaited by pumping the platform thread; medians in us. \"holds\": the platform\n"
      "thread's time inside the plugin for the call: on the platform thread the whole call; on the\n"
      "device thread the hand-over (the handler, until it returned) plus the delivery (the window\n"
      "procedure that sent the reply), not the wait for the device thread in between; \"round\n"
      "trip\": from the delivery until the reply is in; \"adds\": the device thread's round trip\n"
      "less the platform thread's, what the hand-over adds\n",
      modes["rounds"].get<int>());
  text += Format("%-22s | %6s %8s | %9s %8s %6s %8s %5s | %8s\n", "", "platform", "thread",
                 "device", "thread", "", "", "", "hand-over");
  text += Format("%-22s | %6s %8s | %9s %8s %6s %8s %5s | %8s\n", "method", "holds", "rnd trip",
                 "hand-over", "delivery", "holds", "rnd trip", "reply", "adds");
  const auto& on_platform = platform["methods"];
  const auto& on_device = device["methods"];
  const auto& hand_over = modes["handOver"]["methods"];
  double retrieval = 0;
  // The three lists are matched by position alone and the name is taken from the platform thread's
  // list, so all of them have to be in the same order of methods. The shortest list ends the
  // table.
  for (size_t i = 0; i < on_platform.size() && i < on_device.size() && i < hand_over.size(); ++i) {
    retrieval += Number(on_device[i], "retrievalMedianMicroseconds");
    text += Format("%-22s | %6.1f %8.1f | %9.1f %8.1f %6.1f %8.1f %5s | %8.1f\n",
                   on_platform[i]["method"].get<std::string>().c_str(),
                   Number(on_platform[i], "holdMedianMicroseconds"),
                   Number(on_platform[i], "roundTripMedianMicroseconds"),
                   Number(on_device[i], "handlerMedianMicroseconds"),
                   Number(on_device[i], "deliveryMedianMicroseconds"),
                   Number(on_device[i], "holdMedianMicroseconds"),
                   Number(on_device[i], "roundTripMedianMicroseconds"),
                   hand_over[i]["sameReply"].get<bool>() ? "same" : "DIFF",
                   Number(hand_over[i], "addedMicroseconds"));
  }
  // With no methods the mean would be 0 divided by 0. With three medians of 1.0, 2.0 and 3.0 us
  // the line shows 6.0 / 3 = 2.0 us.
  if (!on_device.empty()) {
    text += Format("(device thread: taking the wake-up from the queue, PeekMessageW, costs the loop"
                   " another\n %.1f us per call, the mean of the medians; part of the round trip,"
                   " not of \"holds\")\n",
                   retrieval / static_cast<double>(on_device.size()));
  }
  const double platform_hold = Number(platform, "holdWorstMedianMicroseconds");
  const double device_hold = Number(device, "holdWorstMedianMicroseconds");
  // The verdicts are not worked out from the figures printed beside them, which are rounded to one
  // decimal; a figure that seems to equal the goal can therefore go with either verdict.
  text += Format("Platform thread held per call (the longest median above), goal below %.0f us:\n"
                 "  platform thread %.1f us: %s; device thread %.1f us: %s\n",
                 kHoldGoalUs, platform_hold, Verdict(platform["holdMet"].get<bool>()), device_hold,
                 Verdict(device["holdMet"].get<bool>()));
  const auto& added = modes["handOver"];
  text += Format("Hand-over, goal at most %.0f us per call: adds %.1f us (median over the methods),"
                 "\n  %.1f us at most: %s\n",
                 kHandOverGoalUs, Number(added, "medianAddedMicroseconds"),
                 Number(added, "maxAddedMicroseconds"), Verdict(added["met"].get<bool>()));
  return text;
}

// Goes through the modes twice, first for the table and then for the replies, so that the replies
// stand together below it. "idle", the timer's run with no call, must be in `modes`.
std::string SlowCallsText(const nlohmann::json& modes) {
  const auto& idle = modes["idle"];
  std::string text = Format(
      "\nA slow device: a %d ms timer on the platform thread while one call, posted as an app's\n"
      "call is (EngineDriverPostMessage), runs with its member delayed by the simulator, and the\n"
      "platform thread pumps until its reply is in (100 ms of ticks before and after). With no call\n"
      "the timer's longest gap is %.1f ms (%d ticks in %d ms). Goal: longest gap below %.0f ms,\n"
      "aiming at one frame (%.0f ms)\n",
      modes["tickPeriodMilliseconds"].get<int>(), Number(idle, "longestGapMilliseconds"),
      idle["ticks"].get<int>(), idle["milliseconds"].get<int>(), kLongestGapGoalMs,
      kLongestGapAimMs);
  text += Format("%-15s %-15s %8s %10s %6s %12s %8s %8s\n", "mode", "call", "delay", "call took",
                 "ticks", "longest gap", "goal", "aim");
  for (const auto& mode : modes["modes"]) {
    // A mode without slow calls is left out of the table, and by the same test further down out of
    // the replies.
    if (!mode.contains("slowCalls")) continue;
    for (const auto& slow : mode["slowCalls"]) {
      // A call that failed has only its method and error printed; the row's other columns are not
      // read.
      if (slow.contains("error")) {
        text += Format("%-15s %-15s %s\n", mode["mode"].get<std::string>().c_str(),
                       slow["method"].get<std::string>().c_str(),
                       slow["error"].get<std::string>().c_str());
        continue;
      }
      text += Format("%-15s %-15s %5d ms %7.1f ms %6d %9.1f ms %8s %8s\n",
                     mode["mode"].get<std::string>().c_str(),
                     slow["method"].get<std::string>().c_str(),
                     slow["delayMilliseconds"].get<int>(), Number(slow, "callMilliseconds"),
                     slow["ticks"].get<int>(), Number(slow, "longestGapMilliseconds"),
                     Verdict(slow["met"].get<bool>()), Verdict(slow["aimMet"].get<bool>()));
    }
  }
  for (const auto& mode : modes["modes"]) {
    if (!mode.contains("slowCalls")) continue;
    std::string replies;
    for (const auto& slow : mode["slowCalls"]) {
      // Calls with no reply recorded are passed over; when none has one, the line ends at its
      // colon.
      if (!slow.contains("reply")) continue;
      // The first reply follows the colon after a space, the later ones after "; ", as in
      // "replies, deviceThread: A x; B y". The parentheses are needed, since + binds more tightly
      // than ?:.
      replies += (replies.empty() ? " " : "; ") + slow["method"].get<std::string>() + " " +
                 slow["reply"].get<std::string>();
    }
    text += "replies, " + mode["mode"].get<std::string>() + ":" + replies + "\n";
  }
  return text;
}

}  // namespace

std::string ModesText(const nlohmann::json& modes) {
  // A run without this part hands in null, and the section is then left out altogether, heading
  // included.
  if (!modes.is_object() || !modes.contains("modes")) return "";
  std::string text = "\nBoth modes: the control on the platform thread (the default) and on the\n"
                     "plugin's device thread (\"useDeviceThread\" {\"enabled\": true})\n";
  const nlohmann::json* platform = FindMode(modes, "platformThread");
  const nlohmann::json* device = FindMode(modes, "deviceThread");
  // The device thread's error comes first: the comparison needs both modes, so the error takes its
  // place. The slow calls are still shown after it, for whichever modes have them.
  if (device != nullptr && device->contains("error")) {
    text += "device thread: " + (*device)["error"].get<std::string>() + "\n";
  } else if (platform != nullptr && device != nullptr && modes.contains("handOver")) {
    text += PerCallText(modes, *platform, *device);
  }
  text += SlowCallsText(modes);
  // Printed last and apart from the tables, since a failed switch back does not take away the
  // figures above.
  if (modes.contains("switchBackError")) {
    text += "back to the platform thread: " + modes["switchBackError"].get<std::string>() + "\n";
  }
  return text;
}

}  // namespace torvane_bench
