// The panel's link to its simulator, with a transport of the test's own: requests carried out in
// the order sent, one wake-up per batch of answers, the count of pending requests, and a link
// destroyed with requests still queued.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sim_link.h"

namespace torvane_panel {
namespace {

constexpr UINT kWake = WM_APP + 7;

// A message-only window of this thread that counts its wake-up messages.
class WakeCounter {
 public:
  WakeCounter() {
    window_ = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
  }
  ~WakeCounter() { ::DestroyWindow(window_); }
  HWND window() const { return window_; }
  // Takes the thread's posted wake-ups for up to 5 s or until `done`.
  int Wait(const std::function<bool()>& done) {
    const ULONGLONG deadline = ::GetTickCount64() + 5000;
    MSG message;
    while (!done() && ::GetTickCount64() < deadline) {
      while (::PeekMessageW(&message, window_, kWake, kWake, PM_REMOVE)) ++wakes_;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
    while (::PeekMessageW(&message, window_, kWake, kWake, PM_REMOVE)) ++wakes_;
    return wakes_;
  }

 private:
  HWND window_ = nullptr;
  int wakes_ = 0;
};

TEST(SimLink, CarriesRequestsOutInOrderAndCountsThemUntilTaken) {
  WakeCounter counter;
  std::vector<std::string> carried_out;
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SimLink link(
      [&](const std::string& line) {
        ::WaitForSingleObject(release, 5000);
        carried_out.push_back(line);
        PipeReply reply;
        reply.outcome = PipeReply::Outcome::kAnswered;
        reply.answer = "answer to " + line;
        return reply;
      },
      counter.window(), kWake);
  link.Send(SimRequest{SimRequest::Kind::kAction, "jam"});
  link.Send(SimRequest{SimRequest::Kind::kRefresh, "state"});
  link.Send(SimRequest{SimRequest::Kind::kAction, "clear"});
  EXPECT_EQ(link.Pending(), 3u);
  ::SetEvent(release);
  std::vector<SimExchange> taken;
  counter.Wait([&] {
    for (SimExchange& exchange : link.Take()) taken.push_back(std::move(exchange));
    return taken.size() == 3;
  });
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].request.line, "jam");
  EXPECT_EQ(taken[1].request.kind, SimRequest::Kind::kRefresh);
  EXPECT_EQ(taken[2].reply.answer, "answer to clear");
  EXPECT_EQ(carried_out, (std::vector<std::string>{"jam", "state", "clear"}));
  EXPECT_EQ(link.Pending(), 0u);
  EXPECT_GE(counter.Wait([] { return true; }), 1);
  ::CloseHandle(release);
}

TEST(SimLink, GoesWithRequestsQueuedAndCarriesOutNoneOfThemAfterwards) {
  WakeCounter counter;
  std::atomic<int> calls{0};
  HANDLE started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread releaser;
  {
    SimLink link(
        [&](const std::string&) {
          ++calls;
          ::SetEvent(started);
          ::WaitForSingleObject(release, 10000);
          return PipeReply{};
        },
        counter.window(), kWake);
    for (int i = 0; i < 5; ++i) link.Send(SimRequest{SimRequest::Kind::kRefresh, "state"});
    ASSERT_EQ(::WaitForSingleObject(started, 5000), WAIT_OBJECT_0);
    // Lets the first request finish once the link, going, has dropped the four queued behind it
    // (only the one being carried out is pending then).
    releaser = std::thread([&link, release] {
      while (link.Pending() != 1) ::Sleep(1);
      ::SetEvent(release);
    });
  }
  releaser.join();
  // The one being carried out finished; the four queued behind it were dropped.
  EXPECT_EQ(calls.load(), 1);
  ::CloseHandle(started);
  ::CloseHandle(release);
}

}  // namespace
}  // namespace torvane_panel
