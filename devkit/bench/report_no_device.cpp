// The report's sections on the engine's posted delivery and on the replies without a control.
#include <string>

#include "goals.h"
#include "report_sections.h"

namespace torvane_bench {

// Turns the benchmark's JSON results into report text, one function per section. A section whose
// JSON is not an object comes back empty, so a run without it leaves no trace in the report.
// Figures read through Number print as 0 when their key is absent, while fields read with get must
// be there with the right type. NoDeviceText builds its text in order: heading, table, goal lines,
// then the replies.
std::string DeliveryText(const nlohmann::json& delivery) {
  if (!delivery.is_object() || !delivery.contains("calls")) return "";
  return Format(
      "\nDelivery: the figures above are each call delivered at once (EngineDriverSendMessageNow),\n"
      "the plugin's cost without the engine's. An app's call is posted to the engine's window and\n"
      "delivered by the platform thread's loop (EngineDriverSendMessage); for the null handler\n"
      "(%d calls of each, alternately): delivered at once median %.1f us (p99 %.1f), posted and\n"
      "pumped median %.1f us (p99 %.1f): the posting adds %.1f us per call\n",
      delivery["calls"].get<int>(), Number(delivery, "nowMedianMicroseconds"),
      Number(delivery, "nowP99Microseconds"), Number(delivery, "postedMedianMicroseconds"),
      Number(delivery, "postedP99Microseconds"), Number(delivery, "postingMicroseconds"));
}

std::string NoDeviceText(const nlohmann::json& no_device) {
  if (!no_device.is_object()) return "";
  std::string text = "\nWithout a control (the control's class refuses creation)";
  // A failed run carries its reason here, and returning now keeps the code below from reading
  // "calls" and "cases".
  if (no_device.contains("error")) {
    return text + ": " + no_device["error"].get<std::string>() + "\n";
  }
  text += Format(": %d calls of each, delivered at once,\n"
                 "beside the null handler in the same engine; floor = null handler + the call's\n"
                 "trace lines written again to the same file (medians)\n",
                 no_device["calls"].get<int>());
  // The widths here must match those of the row format below, or the columns drift apart.
  text += Format("%-27s %-16s %7s %7s | %6s %5s %6s | %6s %6s\n", "reply", "method", "median",
                 "p99", "null", "lines", "traces", "floor", "ratio");
  for (const auto& reply : no_device["cases"]) {
    const auto& floor = reply["floor"];
    text += Format("%-27s %-16s %7.2f %7.2f | %6.2f %5d %6.2f | %6.2f %6.2f\n",
                   reply["case"].get<std::string>().c_str(),
                   reply["method"].get<std::string>().c_str(),
                   Number(reply, "medianMicroseconds"), Number(reply, "p99Microseconds"),
                   Number(floor, "nullHandlerMicroseconds"), floor["traceLines"].get<int>(),
                   Number(floor, "traceLinesMicroseconds"), Number(floor, "microseconds"),
                   Number(reply, "ratio"));
  }
  for (const auto& reply : no_device["cases"]) {
    // Only this method is held to the goal; each case of it gets a line of its own.
    if (reply["method"] != "openCashChanger") continue;
    const double ratio = Number(reply, "ratio");
    // A missing ratio reads as 0, so the ratio > 0 test keeps absent data from passing as a very
    // fast reply. The bound is strict: a ratio equal to the goal does not meet it.
    text += Format("openCashChanger's not-initialized error: %.2f times its floor; goal below "
                   "%.2f: %s\n",
                   ratio, kNoDeviceRatioGoal, Verdict(ratio > 0 && ratio < kNoDeviceRatioGoal));
  }
  text += "replies:";
  for (const auto& reply : no_device["cases"]) {
    text += " " + reply["method"].get<std::string>() + " " + reply["reply"].get<std::string>() +
            ";";
  }
  // Each reply ends in ";", so the last one becomes the line end: " a x; b y;" closes as " a x; b
  // y" and a newline. With no cases it is the colon of "replies:" that gives way.
  text.back() = '\n';
  return text;
}

}  // namespace torvane_bench
