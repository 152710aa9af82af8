// Forwarding the device's events to the app, through the plugin DLL in our engine: the fake control
// fires each event kind, and the test checks the trace lines, the one int32 value sent on
// "torvane", the control's own variables afterwards, and which engine got what.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "event_test_support.h"
#include "method_catalogue.h"
#include "plugin_session.h"
#include "stream_capture.h"
#include "two_engines.h"

namespace torvane_test {
namespace {

using engine_driver::AppEngine;
using engine_driver::SentMethodCall;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The variables the control passes by reference with a DirectIO event.
struct DirectIOVariables {
  long data = 0;
  BSTR text = nullptr;
};

struct Fired {
  HRESULT hr;
  std::vector<std::string> err_lines;
  std::vector<std::string> out_lines;
  std::vector<std::string> calls;
};

// Fires on the calling thread, the platform thread, with the trace streams captured.
Fired FireOnPlatformThread(fake::FakeCashChanger& control,
                           const std::function<HRESULT(fake::FakeCashChanger&)>& fire) {
  control.ClearCalls();
  StreamCapture capture;
  const HRESULT hr = fire(control);
  capture.Stop();
  return {hr, capture.ErrLines(), capture.OutLines(), control.Calls()};
}

std::vector<std::string> DirectIOEventLines(long number, const DirectIOVariables& variables) {
  return {"------ TorvanePlugin::DirectIOEvent ------",
          "------ EventNumber: " + std::to_string(number),
          "------ pData: " + PrintedAddress(&variables.data),
          "------ pString: " + PrintedAddress(&variables.text)};
}

enum class Kind { kData, kDirectIO, kStatusUpdate };

TEST(Forwarding, SendsOneInt32PerEventKind) {
  struct Case {
    const char* name;
    Kind kind;
    // The data event's Status, the DirectIO event's EventNumber or the status update's Data.
    long number;
    long deposit_amount;  // what the control reports as DepositAmount
    long data;            // DirectIO: the value behind pData
    const wchar_t* text;  // DirectIO: the text behind pString; null for a null BSTR
    int32_t sent;
  };
  const Case cases[] = {
      {"data event: the deposit amount", Kind::kData, 0, 1500, 0, nullptr, 1500},
      {"data event: the status only traced", Kind::kData, -22, 2147483647, 0, nullptr, 2147483647},
      {"DirectIO event: the value behind pData", Kind::kDirectIO, 26, 0, 7, L"abc", 7},
      {"DirectIO event: null text, negative value", Kind::kDirectIO, 0, 0, -5, nullptr, -5},
      {"status update: Data", Kind::kStatusUpdate, 42, 0, 0, nullptr, 42},
      {"status update: negative Data", Kind::kStatusUpdate, -1, 0, 0, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session;
    fake::FakeCashChanger& control = session.control();
    control.SetResult("DepositAmount", c.deposit_amount);
    DirectIOVariables variables;
    variables.data = c.data;
    variables.text = c.text != nullptr ? ::SysAllocString(c.text) : nullptr;
    const BSTR text_before = variables.text;

    Fired fired = FireOnPlatformThread(control, [&](fake::FakeCashChanger& fake) {
      switch (c.kind) {
        case Kind::kData:
          return fake.FireDataEvent(c.number);
        case Kind::kDirectIO:
          return fake.FireDirectIOEvent(c.number, &variables.data, &variables.text);
        default:
          return fake.FireStatusUpdateEvent(c.number);
      }
    });

    EXPECT_EQ(fired.hr, S_OK);
    switch (c.kind) {
      case Kind::kData:
        EXPECT_THAT(fired.err_lines, ElementsAreArray(DataEventLines(c.number)));
        // Handled: DataEventEnabled is set again for the next one.
        EXPECT_THAT(fired.calls, ElementsAre("DepositAmount", "DataEventEnabled=-1"));
        break;
      case Kind::kDirectIO:
        EXPECT_THAT(fired.err_lines, ElementsAreArray(DirectIOEventLines(c.number, variables)));
        EXPECT_THAT(fired.calls, IsEmpty());
        break;
      default:
        EXPECT_THAT(fired.err_lines, ElementsAreArray(StatusUpdateEventLines(c.number)));
        EXPECT_THAT(fired.calls, IsEmpty());
        break;
    }
    EXPECT_THAT(fired.out_lines, IsEmpty());
    const char* method = c.kind == Kind::kData       ? "DataEvent"
                         : c.kind == Kind::kDirectIO ? "DirectIOEvent"
                                                     : "StatusUpdateEvent";
    const std::vector<SentMethodCall> sent = session.engine().SentCalls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(EventText(sent[0]), Event(method, c.sent));
    EXPECT_EQ(sent[0].thread_id, ::GetCurrentThreadId());
    // The control gets back what it passed.
    EXPECT_EQ(variables.data, c.data);
    EXPECT_EQ(variables.text, text_before);
    if (c.text != nullptr) {
      EXPECT_STREQ(variables.text, c.text);
    }
    ::SysFreeString(variables.text);
  }
}

TEST(Forwarding, SendsEventsInTheOrderFiredWithTheDepositAmountOfEachMoment) {
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  control.SetResults("DepositAmount", {100, 250});
  DirectIOVariables variables;
  variables.data = 9;

  Fired fired = FireOnPlatformThread(control, [&](fake::FakeCashChanger& fake) {
    HRESULT hr = fake.FireDataEvent(1);
    if (SUCCEEDED(hr)) hr = fake.FireStatusUpdateEvent(3);
    if (SUCCEEDED(hr)) hr = fake.FireDirectIOEvent(18, &variables.data, &variables.text);
    if (SUCCEEDED(hr)) hr = fake.FireDataEvent(2);
    return hr;
  });

  EXPECT_EQ(fired.hr, S_OK);
  std::vector<std::string> lines = DataEventLines(1);
  for (const auto& more :
       {StatusUpdateEventLines(3), DirectIOEventLines(18, variables), DataEventLines(2)}) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  EXPECT_THAT(fired.err_lines, ElementsAreArray(lines));
  EXPECT_THAT(fired.calls, ElementsAre("DepositAmount", "DataEventEnabled=-1", "DepositAmount",
                                       "DataEventEnabled=-1"));
  EXPECT_THAT(EventTexts(session.engine()),
              ElementsAre(Event("DataEvent", 100), Event("StatusUpdateEvent", 3),
                          Event("DirectIOEvent", 9), Event("DataEvent", 250)));
}

TEST(Forwarding, SendsNothingWhileTheListenerIsRemoved) {
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  control.SetResult("DepositAmount", 10);
  DirectIOVariables variables;
  const auto fire_each_kind = [&](fake::FakeCashChanger& fake) {
    HRESULT hr = fake.FireDataEvent(0);
    fake.FireDirectIOEvent(1, &variables.data, &variables.text);
    fake.FireStatusUpdateEvent(2);
    return hr;
  };
  session.Call(catalogue::kRemoveEventsListener);

  Fired removed = FireOnPlatformThread(control, fire_each_kind);
  EXPECT_EQ(removed.hr, S_FALSE);  // no sink advised
  EXPECT_THAT(removed.err_lines, IsEmpty());
  EXPECT_THAT(removed.calls, IsEmpty());
  EXPECT_THAT(EventTexts(session.engine()), IsEmpty());

  // Attached again: each event is sent once, through the one sink advised.
  session.Call(catalogue::kSetEventsListener);
  Fired attached = FireOnPlatformThread(control, fire_each_kind);
  EXPECT_EQ(attached.hr, S_OK);
  EXPECT_THAT(EventTexts(session.engine()),
              ElementsAre(Event("DataEvent", 10), Event("DirectIOEvent", 0),
                          Event("StatusUpdateEvent", 2)));
}

// A data event whose DepositAmount read fails is traced and dropped; DataEventEnabled is still set
// again, and the next event is forwarded.
TEST(Forwarding, DropsADataEventWhoseDepositAmountFails) {
  struct Case {
    const char* name;
    HRESULT scode;
    const wchar_t* description;
    bool deferred;
  };
  const Case cases[] = {
      {"failure", E_ACCESSDENIED, L"", false},
      {"failure with a description", static_cast<HRESULT>(0x80041234), L"device busy", false},
      {"failure filled in later", E_FAIL, L"jammed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session;
    fake::FakeCashChanger& control = session.control();
    control.SetResult("DepositAmount", 500);

    Fired fired = FireOnPlatformThread(control, [&](fake::FakeCashChanger& fake) {
      fake.FailCallAt(0, c.scode, c.description, c.deferred);
      HRESULT hr = fake.FireDataEvent(1);
      if (SUCCEEDED(hr)) hr = fake.FireDataEvent(2);
      return hr;
    });

    EXPECT_EQ(fired.hr, S_OK);
    std::vector<std::string> lines = DataEventLines(1);
    lines.push_back("------ DataEvent dropped, DepositAmount failed: " +
                    std::to_string(static_cast<long>(c.scode)));
    const std::vector<std::string> second = DataEventLines(2);
    lines.insert(lines.end(), second.begin(), second.end());
    EXPECT_THAT(fired.err_lines, ElementsAreArray(lines));
    EXPECT_THAT(fired.calls, ElementsAre("DepositAmount", "DataEventEnabled=-1", "DepositAmount",
                                         "DataEventEnabled=-1"));
    EXPECT_THAT(EventTexts(session.engine()), ElementsAre(Event("DataEvent", 500)));
  }
}

// An event fired on another thread is copied when fired and forwarded on the platform thread when
// it pumps its messages; the data event's DepositAmount is read there, at that time.
TEST(CrossThreadForwarding, DeliversOnThePlatformThreadWithTheValuesOfTheMomentFired) {
  Watchdog watchdog("forwarding from a worker thread", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  control.SetResult("DepositAmount", 300);
  control.ClearCalls();
  DirectIOVariables variables;
  variables.data = 2;
  variables.text = ::SysAllocString(L"x");
  const BSTR text_before = variables.text;

  StreamCapture capture;
  HRESULT results[3] = {E_FAIL, E_FAIL, E_FAIL};
  std::thread worker([&] {
    results[0] = control.FireStatusUpdateEvent(1);
    results[1] = control.FireDirectIOEvent(9, &variables.data, &variables.text);
    results[2] = control.FireDataEvent(4);
  });
  worker.join();
  const size_t sent_before_pumping = SentCount(session.engine());
  const std::vector<std::string> calls_before_pumping = control.Calls();
  const long data_when_fired = variables.data;
  variables.data = 99;  // what the value behind pData became after the event
  const bool arrived = PumpUntil([&] { return SentCount(session.engine()) >= 3; });
  capture.Stop();

  for (HRESULT hr : results) EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(data_when_fired, 2);
  EXPECT_EQ(variables.text, text_before);
  EXPECT_EQ(sent_before_pumping, 0u);
  EXPECT_THAT(calls_before_pumping, IsEmpty());
  ASSERT_TRUE(arrived);
  std::vector<std::string> lines = StatusUpdateEventLines(1);
  for (const auto& more : {DirectIOEventLines(9, variables), DataEventLines(4)}) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  EXPECT_THAT(capture.ErrLines(), ElementsAreArray(lines));
  EXPECT_THAT(control.Calls(), ElementsAre("DepositAmount", "DataEventEnabled=-1"));
  const std::vector<SentMethodCall> sent = session.engine().SentCalls();
  std::vector<std::string> texts;
  for (const SentMethodCall& call : sent) {
    texts.push_back(EventText(call));
    EXPECT_EQ(call.thread_id, ::GetCurrentThreadId());
  }
  EXPECT_THAT(texts, ElementsAre(Event("StatusUpdateEvent", 1), Event("DirectIOEvent", 2),
                                 Event("DataEvent", 300)));
  ::SysFreeString(variables.text);
}

// An event queued from another thread is dropped when the listener is removed before it is
// delivered, even if the listener is set again in between; later events still arrive.
TEST(CrossThreadForwarding, DropsQueuedEventsWhenTheListenerIsRemovedAndSetAgain) {
  Watchdog watchdog("forwarding from a worker thread", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  // The removal and the new listener are on their way when the event is queued, and are
  // delivered before it.
  const int64_t removal = session.engine().PostCall(catalogue::kRemoveEventsListener);
  const int64_t setting = session.engine().PostCall(catalogue::kSetEventsListener);
  std::thread([&control] { control.FireStatusUpdateEvent(1); }).join();
  AppEngine::PumpMessages();
  ASSERT_TRUE(session.engine().HasReply(removal));
  ASSERT_TRUE(session.engine().HasReply(setting));
  StreamCapture capture;
  AppEngine::PumpMessages();
  const size_t sent_after_toggle = SentCount(session.engine());
  std::thread([&control] { control.FireStatusUpdateEvent(2); }).join();
  const bool arrived = PumpUntil([&] { return SentCount(session.engine()) >= 1; });
  capture.Stop();

  EXPECT_EQ(sent_after_toggle, 0u);
  ASSERT_TRUE(arrived);
  EXPECT_THAT(EventTexts(session.engine()), ElementsAre(Event("StatusUpdateEvent", 2)));
  EXPECT_THAT(capture.ErrLines(), ElementsAreArray(StatusUpdateEventLines(2)));
}

// The message-only windows of the calling thread whose class belongs to `module`.
std::vector<HWND> MessageWindowsOf(HMODULE module) {
  std::vector<HWND> windows;
  for (HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
       window = ::FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
    if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId() &&
        reinterpret_cast<HMODULE>(::GetClassLongPtrW(window, GCLP_HMODULE)) == module) {
      windows.push_back(window);
    }
  }
  return windows;
}

// The window that brings other threads' events to the platform thread is a message-only window
// of the plugin DLL's own window class, made on the platform thread, and goes with the plugin.
TEST(CrossThreadForwarding, UsesAMessageOnlyWindowOfThePluginThatGoesWithIt) {
  PluginSession session;
  const HMODULE dll = ::GetModuleHandleW(L"torvane_plugin.dll");
  ASSERT_NE(dll, nullptr);
  EXPECT_EQ(MessageWindowsOf(dll).size(), 1u);

  session.DestroyPlugin();

  EXPECT_THAT(MessageWindowsOf(dll), IsEmpty());
}


TEST(TwoEngines, EachEnginesEventsReachOnlyThatEngine) {
  TwoEngines two;
  ASSERT_TRUE(two.loaded());
  two.control(0).SetResult("DepositAmount", 11);
  two.control(1).SetResult("DepositAmount", 22);

  StreamCapture capture;
  two.control(0).FireStatusUpdateEvent(1);
  two.control(1).FireStatusUpdateEvent(2);
  two.control(0).FireDataEvent(0);
  two.control(1).FireDataEvent(0);
  capture.Stop();

  EXPECT_THAT(EventTexts(two.engine(0)),
              ElementsAre(Event("StatusUpdateEvent", 1), Event("DataEvent", 11)));
  EXPECT_THAT(EventTexts(two.engine(1)),
              ElementsAre(Event("StatusUpdateEvent", 2), Event("DataEvent", 22)));
}

// Whichever engine goes, the engine registered before it or the one registered after it (whose
// channel registration keeps as the latest), the other engine's plugin still sends to its own
// engine, and nothing goes to the one destroyed.
TEST(TwoEngines, AfterOneEngineIsDestroyedTheOtherPluginStillSendsToItsOwn) {
  for (size_t destroyed : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(destroyed == 0 ? "first registered destroyed" : "last registered destroyed");
    TwoEngines two;
    ASSERT_TRUE(two.loaded());
    const size_t survivor = 1 - destroyed;
    two.control(survivor).SetResult("DepositAmount", 40);

    StreamCapture capture;
    two.control(destroyed).FireStatusUpdateEvent(1);
    two.engine(destroyed).DestroyRegistrar();
    const HRESULT destroyed_fires = two.control(destroyed).FireStatusUpdateEvent(2);
    two.control(survivor).FireStatusUpdateEvent(30);
    two.control(survivor).FireDataEvent(0);
    std::thread([&two, survivor] { two.control(survivor).FireStatusUpdateEvent(50); }).join();
    const bool arrived = PumpUntil([&] { return SentCount(two.engine(survivor)) >= 3; });
    capture.Stop();

    // The destroyed engine's plugin unadvised its sink.
    EXPECT_EQ(destroyed_fires, S_FALSE);
    EXPECT_TRUE(arrived);
    EXPECT_THAT(EventTexts(two.engine(destroyed)), ElementsAre(Event("StatusUpdateEvent", 1)));
    EXPECT_THAT(EventTexts(two.engine(survivor)),
                ElementsAre(Event("StatusUpdateEvent", 30), Event("DataEvent", 40),
                            Event("StatusUpdateEvent", 50)));
  }
}

}  // namespace
}  // namespace torvane_test
