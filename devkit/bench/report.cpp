// The machine and the text tables of the report.
#include "report.h"

#include <windows.h>

#include <cstdio>

#include "report_sections.h"

namespace torvane_bench {
namespace {

// Describes the machine and lays out the finished report as text. MachineReport gathers the
// processor count, the CPU's name and the Wine version into JSON; ReportText walks the whole
// report from top to bottom and appends one section after another to a single string. It measures
// nothing itself: the figures, ratios and floors are read from the JSON as they stand. The
// sections on delivery, the refusing class and the modes are built by functions of their own,
// which are handed null when the run has no such part.
std::string CpuName() {
  char name[256] = {};
  DWORD size = sizeof(name);
  // RegGetValueA ends the string with a null itself and fails when the name does not fit the
  // buffer, so `name` can be returned as it is after a success.
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     "ProcessorNameString", RRF_RT_REG_SZ, nullptr, name, &size) != ERROR_SUCCESS) {
    return "unknown";
  }
  return name;
}

std::string WineVersion() {
  // ntdll.dll is loaded in every Windows process, so a handle is enough and nothing has to be
  // freed. Only Wine's ntdll exports wine_get_version; on Windows the lookup finds nothing and the
  // answer is "none".
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  FARPROC found = ntdll != nullptr ? ::GetProcAddress(ntdll, "wine_get_version") : nullptr;
  if (found == nullptr) return "none";
  // The step through void (*)() avoids GCC's warning about casting between unlike function types.
  auto version = reinterpret_cast<const char* (*)()>(reinterpret_cast<void (*)()>(found));
  return version();
}

// The report's part at `key`, or null when the run made none.
const nlohmann::json& Part(const nlohmann::json& report, const char* key) {
  // Static, because a reference to it is returned; a plain local would be gone by then.
  static const nlohmann::json none;
  // The key is tested first because operator[] on a const JSON object must not be given a key that
  // is not there.
  return report.contains(key) ? report[key] : none;
}

}  // namespace

nlohmann::json MachineReport() {
  SYSTEM_INFO system = {};
  ::GetSystemInfo(&system);
  // There is no "host" in this object, yet ReportText reads machine["host"] as a string, so the
  // caller has to add it, empty when it is not known.
  return {{"processors", system.dwNumberOfProcessors},
          {"cpu", CpuName()},
          {"wine", WineVersion()}};
}

// "machine", "rounds", "methods", "events", "holdWithDelay" and "memory" are read without a test
// and must be in the report. Within them, a figure read through Number prints as 0 when it is
// missing, while get<>() throws on a value of the wrong type.
std::string ReportText(const nlohmann::json& report) {
  std::string text;
  const nlohmann::json& machine = report["machine"];
  text += Format("torvane-bench: %d processors, %s, Wine %s\n",
                 machine["processors"].get<int>(), machine["cpu"].get<std::string>().c_str(),
                 machine["wine"].get<std::string>().c_str());
  if (!machine["host"].get<std::string>().empty()) {
    text += "host: " + machine["host"].get<std::string>() + "\n";
  }
  text += Format("Rounds per timed part: %d (every method once per round); times in microseconds\n",
                 report["rounds"].get<int>());

  text += "\nMethod groups: the plugin through the binary channel (simulator, zero delays) and the\n"
          "null handler in the same engine (the floor of engine + codec); every call delivered at\n"
          "once (EngineDriverSendMessageNow), the control on the platform thread\n";
  // The column widths here repeat those of the row format below; change both together or the
  // columns no longer line up. The other tables work the same way.
  text += Format("%-10s %10s %9s %9s | %10s %9s %9s | %6s\n", "group", "calls/s", "median",
                 "p99", "null c/s", "median", "p99", "ratio");
  for (const auto& group : report["methods"]["groups"]) {
    const auto& plugin = group["plugin"];
    const auto& null_handler = group["nullHandler"];
    text += Format("%-10s %10.0f %9.1f %9.1f | %10.0f %9.1f %9.1f | %6.2f\n",
                   group["group"].get<std::string>().c_str(), Number(plugin, "callsPerSecond"),
                   Number(plugin, "medianMicroseconds"), Number(plugin, "p99Microseconds"),
                   Number(null_handler, "callsPerSecond"),
                   Number(null_handler, "medianMicroseconds"),
                   Number(null_handler, "p99Microseconds"), Number(group, "ratio"));
  }

  text += "\nPer method, delivered at once: median time per call (= how long it holds the platform\n"
          "thread with zero delays), and its floor = null handler + its trace lines written again\n"
          "to the same file + its control calls replayed on the simulator directly (medians, same\n"
          "run)\n";
  text += Format("%-22s %8s %8s | %7s %5s %7s %8s | %8s %6s %s\n", "method", "median", "p99",
                 "null", "lines", "traces", "control", "floor", "ratio", "calls replayed");
  for (const auto& method : report["methods"]["methods"]) {
    const auto& plugin = method["plugin"];
    const auto& floor = method["floor"];
    text += Format("%-22s %8.1f %8.1f | %7.1f %5d %7.1f %8.1f | %8.1f %6.2f %s\n",
                   method["method"].get<std::string>().c_str(),
                   Number(plugin, "medianMicroseconds"), Number(plugin, "p99Microseconds"),
                   Number(floor, "nullHandlerMicroseconds"), floor["traceLines"].get<int>(),
                   Number(floor, "traceLinesMicroseconds"),
                   Number(floor, "controlCallsMicroseconds"), Number(floor, "microseconds"),
                   Number(method, "ratio"),
                   floor["controlCallsMatch"].get<bool>() ? "same" : "DIFFERENT");
  }

  text += DeliveryText(Part(report, "delivery"));
  text += NoDeviceText(Part(report, "noDevice"));
  text += ModesText(Part(report, "modes"));

  text += "\nEvents device -> app (status updates, in bursts the plugin's queue holds), per event;\n"
          "sameThread: fired on the platform thread, forwarded at once; posted: fired on the\n"
          "device's worker thread, queued and posted to the platform thread\n";
  text += Format("%-11s %9s %8s | %8s %5s %7s %10s %8s %9s | %6s %s\n", "path", "events/s",
                 "per evt", "device", "lines", "traces", "codec+send", "floor", "floor e/s",
                 "ratio", "delivered");
  for (const auto& events : report["events"]) {
    // A path that failed has its error in place of the figures, so the row ends here, before the
    // floor is read.
    if (events.contains("error")) {
      text += Format("%-11s %s\n", events["path"].get<std::string>().c_str(),
                     events["error"].get<std::string>().c_str());
      continue;
    }
    const auto& floor = events["floor"];
    text += Format("%-11s %9.0f %8.2f | %8.2f %5d %7.2f %10.2f %8.2f %9.0f | %6.2f %d/%d\n",
                   events["path"].get<std::string>().c_str(), Number(events, "eventsPerSecond"),
                   Number(events, "microsecondsPerEvent"),
                   Number(floor, "deviceMicrosecondsPerEvent"), floor["traceLines"].get<int>(),
                   Number(floor, "traceLinesMicrosecondsPerEvent"),
                   Number(floor, "codecAndSendMicrosecondsPerEvent"),
                   Number(floor, "microsecondsPerEvent"), Number(floor, "eventsPerSecond"),
                   Number(events, "ratio"), events["delivered"].get<int>(),
                   events["events"].get<int>());
  }
  // The notes on each path take loops of their own, so that they come below the whole table and
  // not between its rows.
  for (const auto& events : report["events"]) {
    if (!events.contains("messagesDispatched")) continue;
    // Number also gives 0 for a missing figure, so this skips a path whose wake-up cost was not
    // measured as well as one where it is 0.
    if (Number(events, "wakeUpMicroseconds") == 0) continue;
    text += Format("%-11s %zu platform-thread messages for %d events; a wake-up alone (posted and"
                   " dispatched on one thread) costs %.2f us: %.2f us per event; posted from another"
                   " thread that waits for it: %.2f us; a pump that finds nothing: %.2f us\n",
                   events["path"].get<std::string>().c_str(),
                   events["messagesDispatched"].get<size_t>(), events["delivered"].get<int>(),
                   Number(events, "wakeUpMicroseconds"),
                   Number(events, "wakeUpMicrosecondsPerEvent"),
                   Number(events, "wakeUpFromOtherThreadMicroseconds"),
                   Number(events, "emptyPumpMicroseconds"));
  }
  for (const auto& events : report["events"]) {
    // The test for the key has to come first, since the right side reads inside it. A burst that
    // delivered nothing has no cost per event to show.
    if (!events.contains("drainedAfterBurst") || events["drainedAfterBurst"]["delivered"] == 0) {
      continue;
    }
    const auto& drained = events["drainedAfterBurst"];
    text += Format("%-11s each burst queued in full before the platform thread pumps: %.2f us per "
                   "event on the platform thread (%d events)\n",
                   events["path"].get<std::string>().c_str(),
                   Number(drained, "microsecondsPerEvent"), drained["delivered"].get<int>());
  }
  text += "All events in one burst:\n";
  for (const auto& events : report["events"]) {
    if (!events.contains("oneBurst")) continue;
    const auto& all = events["oneBurst"];
    const int delivered = all["delivered"].get<int>();
    const int fired = all["events"].get<int>();
    // The remark on the queue's bound is added only on the posted path and only when events are
    // missing: 4096 delivered of 5000 gets it, 5000 of 5000 does not. A shortfall on the other
    // path shows in the two counts alone.
    text += Format("%-11s %9.0f events/s, delivered %d of %d%s\n",
                   events["path"].get<std::string>().c_str(), Number(all, "eventsPerSecond"),
                   delivered, fired,
                   delivered < fired && events["path"] == "posted"
                       ? " (the bound at work, as intended: the device outran the platform "
                         "thread, and the plugin's queue of 4096 events dropped the rest)"
                       : "");
  }

  const auto& hold = report["holdWithDelay"];
  text += Format("\nPlatform thread held beyond the device's own time, with a %d ms delay on the\n"
                 "paying-out member, the control on the platform thread, each call delivered at\n"
                 "once (zero delays: the whole call, as in the per-method table)\n",
                 hold["delayMilliseconds"].get<int>());
  bool below_device = false;
  for (const auto& method : hold["methods"]) {
    const double beyond_device = Number(method, "medianBeyondDeviceMicroseconds");
    // Once one method is below 0 the flag stays set, so the footnote is printed once, after the
    // last method.
    below_device = below_device || beyond_device < 0;
    // One call prints two lines. The empty string fills the second line's first column, which
    // indents it under the method's name. The mark goes by the unrounded figure, so -0.04 shows as
    // -0.0 and still gets its (*).
    text += Format("%-22s call less the delay: median %7.1f us, max %7.1f us; call less the\n"
                   "%-22s device's own time (%s called directly, median %.1f us): %7.1f us%s\n",
                   method["method"].get<std::string>().c_str(),
                   Number(method, "medianBeyondDelayMicroseconds"),
                   Number(method, "maxBeyondDelayMicroseconds"), "",
                   method["member"].get<std::string>().c_str(),
                   Number(method, "deviceMedianMicroseconds"), beyond_device,
                   beyond_device < 0 ? " (*)" : "");
  }
  if (below_device) {
    text += "(*) below 0: the call took less than the device's own call timed apart; the\n"
            "    device's delay varies from call to call by more than the plugin adds, so what\n"
            "    the plugin adds is too small to see here, not less than nothing\n";
  }

  const auto& memory = report["memory"];
  // The byte counts are read as doubles and printed without decimals; a double holds whole numbers
  // exactly up to 2^53, far above any process's memory.
  text += Format("\nMemory (committed private bytes) over %ld calls in %.1f s: %.0f before, "
                 "%.0f after, growth %.0f bytes (%.4f per call)\n",
                 memory["calls"].get<long>(), Number(memory, "seconds"),
                 Number(memory, "bytesBefore"), Number(memory, "bytesAfter"),
                 Number(memory, "growthBytes"), Number(memory, "growthBytesPerCall"));
  text += "  at calls:";
  // The checkpoints follow on one line as calls=bytes, so 20000 calls at 5000000 bytes read "
  // 20000=5000000".
  for (const auto& checkpoint : memory["checkpoints"]) {
    text += Format(" %ld=%.0f", checkpoint["calls"].get<long>(), Number(checkpoint, "bytes"));
  }
  text += "\n";
  return text;
}

}  // namespace torvane_bench
