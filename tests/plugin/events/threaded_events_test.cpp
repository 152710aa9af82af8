// Events that the control fires on a worker thread while the platform thread pumps its messages,
// toggles the listener and destroys the plugin. The plugin object is made here directly, from the
// plugin's sources, and sends to an engine that outlives it, so that anything it would send after
// its destruction is seen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <flutter/plugin_registrar_windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "direct_plugin.h"
#include "event_test_support.h"
#include "fake_cash_changer.h"
#include "method_catalogue.h"
#include "stream_capture.h"

namespace torvane_test {
namespace {

using engine_driver::AppEngine;
using engine_driver::SentMethodCall;

const int32_t* Int32Argument(const SentMethodCall& call) {
  return std::get_if<int32_t>(&call.arguments);
}

// Waits, bounded, until the worker has fired `target` events, pumping the platform thread's
// messages or just yielding. Says whether the target was reached.
bool WaitFired(const std::atomic<long>& fired, long target, bool pumping,
               const std::function<void()>& pump) {
  const ULONGLONG deadline = ::GetTickCount64() + 10000;
  while (fired.load() < target) {
    if (::GetTickCount64() >= deadline) return false;
    if (pumping) {
      pump();
    } else {
      ::SwitchToThread();
    }
  }
  return true;
}

// A worker fires 10,000 events (status updates and DirectIO events, each carrying its sequence
// number). The platform thread pumps, and removes and sets the listener again and again while the
// worker fires, sometimes pumping while the listener is removed and sometimes not, so that events
// queued before a removal meet the next setting. Then it keeps the listener, lets everything
// arrive, and destroys the plugin while the worker fires the last events. The worker never runs
// more than a few dozen events ahead of the platform thread's steps, so that the toggling spans
// the whole run.
TEST(ThreadedEvents, AWorkerFiresTenThousandEventsWhileThePlatformThreadTogglesTheListener) {
  Watchdog watchdog("the ten thousand events", 60);
  AppEngine engine;
  flutter::PluginRegistrarWindows registrar(engine.registrar());
  fake::FakeControlRegistration registration;
  StreamCapture capture;

  constexpr long kEvents = 10000;
  constexpr long kStopToggling = 8000;  // from here on the listener stays set
  constexpr long kGate = 9000;          // the worker waits here until everything has arrived
  constexpr long kDestroyAt = 9500;     // the plugin is destroyed once this many were fired
  constexpr long kAhead = 25;           // how far the worker may run ahead of a step
  auto plugin = std::make_unique<DirectPlugin>(registrar.messenger());
  fake::FakeCashChanger* control = registration.Created(0);
  const DWORD platform_thread = ::GetCurrentThreadId();

  // The listener's epoch: odd from the return of a removal, even from just before the next setting
  // (and at first). `attached` is the even epoch whose setting has returned. The worker notes them
  // before and after firing each event; the platform thread notes the epoch in which each message
  // was sent.
  std::atomic<int> epoch{0};
  std::atomic<int> attached{0};
  std::vector<int> attached_before(kEvents), epoch_after(kEvents);
  std::atomic<long> fired{0};
  std::atomic<long> permitted{0};
  std::thread worker([&] {
    long data = 0;
    BSTR text = nullptr;
    const ULONGLONG deadline = ::GetTickCount64() + 60000;
    for (long sequence = 0; sequence < kEvents; ++sequence) {
      while (sequence >= permitted.load() && ::GetTickCount64() < deadline) ::SwitchToThread();
      attached_before[static_cast<size_t>(sequence)] = attached.load();
      if (sequence % 2 == 0) {
        control->FireStatusUpdateEvent(sequence);
      } else {
        data = sequence;
        control->FireDirectIOEvent(sequence % 31, &data, &text);
        data = -1;  // what a late read of pData would send
      }
      epoch_after[static_cast<size_t>(sequence)] = epoch.load();
      fired.store(sequence + 1);
    }
  });

  std::vector<int> sent_in_epoch;
  const auto collect = [&] {
    for (size_t sent = SentCount(engine); sent_in_epoch.size() < sent;) {
      sent_in_epoch.push_back(epoch.load());
    }
  };
  // One message at a time, as a message loop dispatches them.
  const auto pump = [&] {
    PumpSome(1);
    collect();
  };
  bool waits_ended = true;
  int toggles = 0;
  long step = 0;
  while (step < kStopToggling && waits_ended) {
    step += 200;
    permitted = step + kAhead;
    waits_ended = WaitFired(fired, step, true, pump);
    plugin->CallWithoutArguments(catalogue::kRemoveEventsListener);
    collect();
    epoch.store(epoch.load() + 1);
    step += kAhead;
    permitted = step + kAhead;
    waits_ended = WaitFired(fired, step, toggles % 2 == 0, pump) && waits_ended;
    collect();
    epoch.store(epoch.load() + 1);
    plugin->CallWithoutArguments(catalogue::kSetEventsListener);
    attached.store(epoch.load());
    ++toggles;
  }
  const int final_epoch = epoch.load();
  // At the gate every event fired so far has been queued and its wake-up posted: pumping until no
  // message is left delivers them all.
  permitted = kGate;
  waits_ended = WaitFired(fired, kGate, true, pump) && waits_ended;
  waits_ended = PumpUntil([&] {
                  collect();
                  return PumpSome(1) == 0;
                }) &&
                waits_ended;
  collect();
  const size_t sent_at_gate = SentCount(engine);
  permitted = kEvents;
  waits_ended = WaitFired(fired, kDestroyAt, false, pump) && waits_ended;
  plugin.reset();
  collect();
  const size_t sent_at_destruction = SentCount(engine);
  waits_ended = WaitFired(fired, kEvents, true, pump) && waits_ended;
  worker.join();
  pump();
  const size_t sent_at_end = SentCount(engine);
  capture.Stop();

  ASSERT_TRUE(waits_ended);
  EXPECT_GT(toggles, 10);
  EXPECT_EQ(sent_at_end, sent_at_destruction) << "sent after the plugin was destroyed";
  const std::vector<SentMethodCall> sent = engine.SentCalls();
  ASSERT_EQ(sent.size(), sent_at_end);
  ASSERT_EQ(sent_in_epoch.size(), sent.size());
  std::set<long> delivered;
  long previous = -1;
  size_t faults = 0;
  for (size_t i = 0; i < sent.size() && faults < 10; ++i) {
    const SentMethodCall& call = sent[i];
    const int32_t* value = Int32Argument(call);
    const bool fits = call.channel == "torvane" && value != nullptr && *value >= 0 &&
                      *value < kEvents &&
                      call.method == (*value % 2 == 0 ? "StatusUpdateEvent" : "DirectIOEvent");
    if (!fits) {
      ADD_FAILURE() << "message " << i << " is not an event fired: " << EventText(call);
      ++faults;
      continue;
    }
    const long sequence = *value;
    const size_t s = static_cast<size_t>(sequence);
    bool fault = false;
    if (call.thread_id != platform_thread) {
      ADD_FAILURE() << "event " << sequence << " sent from thread " << call.thread_id;
      fault = true;
    }
    if (sequence <= previous) {
      ADD_FAILURE() << "event " << sequence << " sent after event " << previous;
      fault = true;
    }
    if (sent_in_epoch[i] % 2 != 0) {
      ADD_FAILURE() << "event " << sequence << " sent while the listener was removed";
      fault = true;
    }
    if (epoch_after[s] < sent_in_epoch[i]) {
      ADD_FAILURE() << "event " << sequence << ", fired by epoch " << epoch_after[s]
                    << ", was queued across a removal and sent in epoch " << sent_in_epoch[i];
      fault = true;
    }
    if (fault) ++faults;
    previous = sequence;
    delivered.insert(sequence);
  }
  // Every event fired after the last setting had returned, up to the gate, arrived.
  size_t expected_in_final_epoch = 0;
  for (long sequence = 0; sequence < kGate; ++sequence) {
    const size_t s = static_cast<size_t>(sequence);
    if (attached_before[s] != final_epoch || epoch_after[s] != final_epoch) continue;
    ++expected_in_final_epoch;
    if (delivered.count(sequence) == 0 && faults < 20) {
      ADD_FAILURE() << "event " << sequence << " of the last epoch never arrived";
      ++faults;
    }
  }
  EXPECT_GT(expected_in_final_epoch, 0u);
  EXPECT_GE(sent_at_gate, expected_in_final_epoch);
}

// A hundred fresh plugins, each while a worker fires every event kind without pause: the platform
// thread lets some events through, then (every other round) removes the listener, then destroys
// the plugin. Nothing is sent after the removal or after the destruction, and every destruction
// ends.
TEST(ThreadedEvents, RemovingTheListenerAndDestroyingThePluginWhileAWorkerFires) {
  Watchdog watchdog("the hundred plugins", 60);
  AppEngine engine;
  flutter::PluginRegistrarWindows registrar(engine.registrar());
  fake::FakeControlRegistration registration;
  const DWORD platform_thread = ::GetCurrentThreadId();
  StreamCapture capture;

  struct Round {
    bool remove_first;
    bool waits_ended = true;
    size_t sent_before = 0;
    size_t sent_at_removal = 0;
    size_t sent_after_removal = 0;
    size_t sent_at_destruction = 0;
    size_t sent_after_destruction = 0;
  };
  std::vector<Round> rounds;
  constexpr int kRounds = 100;
  for (int r = 0; r < kRounds; ++r) {
    Round round;
    round.remove_first = r % 2 == 0;
    round.sent_before = SentCount(engine);
    auto plugin = std::make_unique<DirectPlugin>(registrar.messenger());
    fake::FakeCashChanger* control = registration.Created(static_cast<size_t>(r));
    control->SetResult("DepositAmount", r);
    std::atomic<bool> stop{false};
    std::atomic<long> fired{0};
    std::thread worker([&] {
      long data = 0;
      BSTR text = nullptr;
      for (long i = 0; !stop; ++i) {
        switch (i % 3) {
          case 0:
            control->FireDataEvent(i);
            break;
          case 1:
            data = r;
            control->FireDirectIOEvent(i, &data, &text);
            break;
          default:
            control->FireStatusUpdateEvent(r);
            break;
        }
        fired.store(i + 1);
      }
    });
    const auto pump = [] { PumpSome(1); };

    // Some of this plugin's events have arrived, and more are queued.
    round.waits_ended = PumpUntil([&] { return SentCount(engine) > round.sent_before; }) &&
                        WaitFired(fired, fired.load() + 30, true, pump);
    if (round.remove_first) {
      plugin->CallWithoutArguments(catalogue::kRemoveEventsListener);
      round.sent_at_removal = SentCount(engine);
      round.waits_ended = WaitFired(fired, fired.load() + 30, true, pump) && round.waits_ended;
      round.sent_after_removal = SentCount(engine);
    }
    plugin.reset();
    round.sent_at_destruction = SentCount(engine);
    round.waits_ended = WaitFired(fired, fired.load() + 30, true, pump) && round.waits_ended;
    pump();
    round.sent_after_destruction = SentCount(engine);
    stop = true;
    worker.join();
    rounds.push_back(round);
  }
  capture.Stop();

  size_t sent_while_attached = 0;
  for (size_t r = 0; r < rounds.size(); ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    const Round& round = rounds[r];
    EXPECT_TRUE(round.waits_ended);
    if (round.remove_first) {
      EXPECT_EQ(round.sent_after_removal, round.sent_at_removal) << "sent after the removal";
      EXPECT_EQ(round.sent_at_destruction, round.sent_at_removal);
    }
    EXPECT_EQ(round.sent_after_destruction, round.sent_at_destruction)
        << "sent after the destruction";
    sent_while_attached += round.sent_at_destruction - round.sent_before;
  }
  EXPECT_GT(sent_while_attached, 0u);
  // Each plugin's events carry its round: a data event the amount its control reports, the
  // others the value the worker gave them for that round.
  const std::vector<SentMethodCall> sent = engine.SentCalls();
  size_t r = 0;
  size_t faults = 0;
  for (size_t i = 0; i < sent.size() && faults < 10; ++i) {
    while (r + 1 < rounds.size() && i >= rounds[r + 1].sent_before) ++r;
    const int32_t* value = Int32Argument(sent[i]);
    if (sent[i].thread_id != platform_thread || value == nullptr ||
        *value != static_cast<int32_t>(r)) {
      ADD_FAILURE() << "in round " << r << ": " << engine_driver::Describe(sent[i]);
      ++faults;
    }
  }
}

}  // namespace
}  // namespace torvane_test
