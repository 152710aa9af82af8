// A control instance of a Device under test, without COM: its events are taken as its delivery
// thread would take them, and the money is read through the control surface's snapshot.
#ifndef TORVANE_TESTS_CASH_CHANGER_SIM_DEVICE_FIXTURE_H_
#define TORVANE_TESTS_CASH_CHANGER_SIM_DEVICE_FIXTURE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "model/device.h"
#include "model/opos_codes.h"
#include "money/cash_counts.h"

namespace cash_changer_sim {

class CountingWaker : public EventWaker {
 public:
  void Wake() override { ++wakes; }
  std::atomic<int> wakes{0};
};

// One instance attached to `device` for the fixture's life.
class Instance {
 public:
  explicit Instance(Device& device) : device_(device), id_(device.Attach(&waker_)) {}
  ~Instance() { device_.Detach(id_); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  InstanceId id() const { return id_; }
  Device& device() { return device_; }
  int wakes() const { return waker_.wakes; }

  // Open, claimed, enabled, with DataEventEnabled true, as the plugin leaves it.
  void Enable() {
    ASSERT_EQ(device_.Open(id_, "CashChanger"), kSuccess);
    ASSERT_EQ(device_.ClaimDevice(id_, 0), kSuccess);
    device_.Put(id_, Member::kDeviceEnabled, true);
    ASSERT_EQ(Long(Member::kResultCode), kSuccess);
    device_.Put(id_, Member::kDataEventEnabled, true);
  }

  long Long(Member member) const { return std::get<long>(device_.Get(id_, member)); }
  bool Bool(Member member) const { return std::get<bool>(device_.Get(id_, member)); }
  std::string Text(Member member) const { return std::get<std::string>(device_.Get(id_, member)); }

  // Every event it may deliver now, taken.
  std::vector<Event> TakeAll() {
    std::vector<Event> events;
    while (std::optional<Event> event = device_.TakeEvent(id_)) events.push_back(*event);
    return events;
  }

 private:
  Device& device_;
  CountingWaker waker_;
  InstanceId id_;
};

inline std::vector<Item> ItemsOf(const std::string& text) {
  ParsedItems parsed = ParseItems(text);
  EXPECT_EQ(parsed.error, CashCountsError::kNone) << text << ": " << parsed.message;
  return parsed.items;
}

inline Counts CountsOf(const std::string& text) {
  ParsedCashCounts parsed = ParseCashCounts(text);
  EXPECT_EQ(parsed.error, CashCountsError::kNone) << text << ": " << parsed.message;
  return parsed.counts;
}

// The value of all the money the device holds or has paid out: stock, escrow, exit, cash box.
inline long long MoneyHeld(const Device& device) {
  const Snapshot snapshot = device.State();
  return Total(CountsOf(snapshot.stock)) + Total(CountsOf(snapshot.escrow)) +
         Total(CountsOf(snapshot.exit)) + Total(CountsOf(snapshot.cashbox));
}

inline std::vector<long> StatusUpdates(const std::vector<Event>& events) {
  std::vector<long> statuses;
  for (const Event& event : events) {
    if (event.kind == Event::Kind::kStatusUpdate) statuses.push_back(event.number);
  }
  return statuses;
}

}  // namespace cash_changer_sim

#endif  // TORVANE_TESTS_CASH_CHANGER_SIM_DEVICE_FIXTURE_H_
