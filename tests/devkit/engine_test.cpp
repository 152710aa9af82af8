// The engine and its driver, with the client wrapper on top: registrar wrappers, plugin and
// messenger lifetimes, replies, sent messages and threads, several engines, and a plugin DLL.
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/method_result_functions.h>
#include <flutter/plugin_registrar_windows.h>
#include <flutter/standard_method_codec.h>
#include <flutter_messenger.h>
#include <flutter_plugin_registrar.h>
#include <objbase.h>
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app_engine.h"
#include "devkit_runner/private_memory.h"
#include "engine_driver.h"
#include "stderr_capture.h"
#include "stderr_messages.h"

namespace {

using engine_driver::AppEngine;
using engine_driver::MethodReply;
using engine_driver::SentMethodCall;
using flutter::EncodableList;
using flutter::EncodableValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using Result = std::unique_ptr<flutter::MethodResult<EncodableValue>>;
using Handler = std::function<void(const flutter::MethodCall<EncodableValue>&, Result)>;

// Exercises the engine through two routes: handlers installed from this program's own copy of the
// client wrapper, and a real plugin DLL loaded by name. A test typically creates an AppEngine,
// registers a handler or loads the plugin, sends calls with Call or StartCall, and compares the
// MethodReply or the recorded SentCalls. StartCall gives an id, which ReplyTo can read later, so
// answers that come late or from other threads can be followed. Destroying the registrar tears
// down wrapper and plugins, while the engine object can still be asked what was sent.
constexpr wchar_t kEchoPlugin[] = L"echo_plugin.dll";
constexpr char kEchoRegister[] = "EchoPluginCApiRegisterWithRegistrar";

// The manager owns the wrapper and drops it when the engine's registrar is destroyed, so the
// pointer must not be used after DestroyRegistrar().
flutter::PluginRegistrarWindows* WrapperOf(AppEngine& engine) {
  return flutter::PluginRegistrarManager::GetInstance()
      ->GetRegistrar<flutter::PluginRegistrarWindows>(engine.registrar());
}

// Installs `handler` on `channel` of the engine's registrar, in this test program's own copy of
// the wrapper.
void Handle(AppEngine& engine, const std::string& channel, Handler handler) {
  // This channel object dies on return, but the handler stays registered with the messenger under
  // the channel's name. Anything a handler captures by reference must therefore live as long as
  // calls can arrive.
  flutter::MethodChannel<EncodableValue> method_channel(
      WrapperOf(engine)->messenger(), channel, &flutter::StandardMethodCodec::GetInstance());
  method_channel.SetMethodCallHandler(std::move(handler));
}

std::vector<std::string> MethodsOf(const std::vector<SentMethodCall>& calls) {
  std::vector<std::string> methods;
  for (const SentMethodCall& call : calls) {
    // Joins both names into one string, such as "farewell.goodbye", so that a whole sequence of
    // sends can be matched in order.
    methods.push_back(call.channel + "." + call.method);
  }
  return methods;
}

// ---------------------------------------------------------------------------------------------
// Registrar wrappers.

// Counts its instances, to see the manager's throw-away one.
class CountingRegistrar : public flutter::PluginRegistrarWindows {
 public:
  explicit CountingRegistrar(FlutterDesktopPluginRegistrarRef registrar)
      : flutter::PluginRegistrarWindows(registrar) {
    ++constructed;
  }
  ~CountingRegistrar() override { ++destroyed; }
  static int constructed;
  static int destroyed;
};
int CountingRegistrar::constructed = 0;
int CountingRegistrar::destroyed = 0;

TEST(PluginRegistrarManagerTest, SameRegistrarGivesTheSameWrapperAfterAThrowAwayOne) {
  // The counters are static and would carry over when the test is repeated in one process, so they
  // start from zero here.
  CountingRegistrar::constructed = CountingRegistrar::destroyed = 0;
  AppEngine engine;
  auto* manager = flutter::PluginRegistrarManager::GetInstance();
  CountingRegistrar* first = manager->GetRegistrar<CountingRegistrar>(engine.registrar());
  CountingRegistrar* second = manager->GetRegistrar<CountingRegistrar>(engine.registrar());
  EXPECT_EQ(first, second);
  // The second call made a wrapper and dropped it at once.
  EXPECT_EQ(CountingRegistrar::constructed, 2);
  EXPECT_EQ(CountingRegistrar::destroyed, 1);

  // The destruction handler removes the wrapper from the manager.
  engine.DestroyRegistrar();
  // The count goes from 1 to 2 and so equals the number constructed: the stored wrapper is gone as
  // well as the spare one.
  EXPECT_EQ(CountingRegistrar::destroyed, 2);
}

TEST(PluginRegistrarManagerTest, EachEngineGetsItsOwnWrapper) {
  AppEngine first;
  AppEngine second;
  // The manager keeps wrappers by registrar, so two live engines must share neither the wrapper
  // nor the messenger behind it.
  EXPECT_NE(WrapperOf(first), WrapperOf(second));
  EXPECT_NE(WrapperOf(first)->messenger(), WrapperOf(second)->messenger());
}

// Calls "goodbye" from its destructor, and notes whether the messenger still worked then.
class FarewellPlugin : public flutter::Plugin {
 public:
  // The two flags are borrowed and written from the destructor, so they must outlive the registrar
  // that owns the plugin.
  FarewellPlugin(flutter::BinaryMessenger* messenger,
                 FlutterDesktopMessengerRef core_messenger,
                 bool* destroyed,
                 bool* messenger_available)
      : channel_(messenger, "farewell", &flutter::StandardMethodCodec::GetInstance()),
        core_messenger_(core_messenger),
        destroyed_(destroyed),
        messenger_available_(messenger_available) {}
  ~FarewellPlugin() override {
    *messenger_available_ = FlutterDesktopMessengerIsAvailable(core_messenger_);
    // Members are destroyed only after the destructor's body, so channel_ can still send here.
    channel_.InvokeMethod("goodbye", nullptr);
    *destroyed_ = true;
  }

 private:
  flutter::MethodChannel<EncodableValue> channel_;
  FlutterDesktopMessengerRef core_messenger_;
  bool* destroyed_;
  bool* messenger_available_;
};

TEST(PluginRegistrarTest, PluginsAreDestroyedWhileTheMessengerStillWorks) {
  AppEngine engine;
  bool destroyed = false;
  bool messenger_available = false;
  flutter::PluginRegistrarWindows* wrapper = WrapperOf(engine);
  // The wrapper takes ownership, so the plugin's lifetime now ends with the wrapper's and no test
  // code deletes it.
  wrapper->AddPlugin(std::make_unique<FarewellPlugin>(
      wrapper->messenger(), FlutterDesktopPluginRegistrarGetMessenger(engine.registrar()),
      &destroyed, &messenger_available));

  // This sets off the whole chain: the destruction handler drops the wrapper, the wrapper destroys
  // its plugins, and the plugin sends its farewell. If the messenger were shut first, the flag
  // would be false and the send would be lost.
  engine.DestroyRegistrar();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(messenger_available);
  EXPECT_THAT(MethodsOf(engine.SentCalls()), ElementsAre("farewell.goodbye"));
}

TEST(PluginRegistrarTest, HeadlessEngineHasNoView) {
  AppEngine engine;
  flutter::PluginRegistrarWindows* wrapper = WrapperOf(engine);
  // A plugin has to cope with a null view when no window exists, both by the plain getter and by
  // id, while the texture registrar is still there.
  EXPECT_EQ(wrapper->GetView(), nullptr);
  EXPECT_EQ(wrapper->GetViewById(0), nullptr);
  EXPECT_NE(wrapper->texture_registrar(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Replies.

TEST(ReplyTest, EachWayOfAnsweringGivesItsReply) {
  // One row of the table: how the handler answers, the reply the caller should see, and the text
  // expected on standard error. An empty text stands for a case where the wrapper has nothing to
  // complain about.
  struct Case {
    const char* name;
    Handler handler;
    MethodReply reply;
    std::string messages;
  };
  const std::vector<Case> cases = {
      {"success", [](const auto&, Result result) { result->Success(EncodableValue(7)); },
       MethodReply::Success(EncodableValue(7)), ""},
      {"success without a value", [](const auto&, Result result) { result->Success(); },
       MethodReply::Success(), ""},
      {"error", [](const auto&, Result result) { result->Error("code", "text", EncodableValue(1)); },
       MethodReply::Error("code", "text", EncodableValue(1)), ""},
      {"not implemented is an empty reply", [](const auto&, Result result) { result->NotImplemented(); },
       MethodReply::NotImplemented(), ""},
      {"a result destroyed unanswered sends nothing", [](const auto&, Result) {},
       MethodReply::NoReply(), "Warning: Failed to respond to a message. This is a memory leak."},
      {"a second answer is ignored",
       [](const auto&, Result result) {
         result->Success(EncodableValue(1));
         // The first answer has already gone out with 1, so the caller must see 1 and the value 2
         // must appear nowhere but in the wrapper's complaint.
         result->Success(EncodableValue(2));
       },
       MethodReply::Success(EncodableValue(1)),
       "Error: Only one of Success, Error, or NotImplemented can be called, and it can be called "
       "exactly once. Ignoring duplicate result."},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // A new engine for each row keeps handlers and replies of earlier rows out of this one.
    AppEngine engine;
    Handle(engine, "replies", test_case.handler);
    // The capture spans only the call, and is finished before the checks so that their own output
    // cannot mix with the text being compared.
    StderrCapture capture;
    MethodReply reply = engine.Call("m", nullptr, "replies");
    std::string messages = capture.Finish();
    EXPECT_EQ(reply, test_case.reply);
    ExpectMessages(messages, test_case.messages);
  }
}

TEST(ReplyTest, NotImplementedSendsZeroBytes) {
  AppEngine engine;
  Handle(engine, "replies", [](const auto&, Result result) { result->NotImplemented(); });
  MethodReply reply = engine.Call("m", nullptr, "replies");
  EXPECT_EQ(reply.kind, MethodReply::Kind::kNotImplemented);
  // The kind alone would not show what was sent. On a Flutter method channel an empty reply means
  // not implemented, so the raw bytes are checked too.
  EXPECT_THAT(reply.bytes, IsEmpty());
}

TEST(ReplyTest, UndecodableCallIsAnsweredNotImplemented) {
  AppEngine engine;
  bool handled = false;
  Handle(engine, "replies", [&handled](const auto&, Result result) {
    handled = true;
    result->Success();
  });
  StderrCapture capture;
  // SendRaw skips the codec's encoding, which could not produce a call without a string as its
  // method name. The wrapper has to turn it down before the handler runs, hence the flag.
  MethodReply reply = engine.SendRaw("replies", {0x03, 1, 0, 0, 0});
  std::string messages = capture.Finish();
  EXPECT_FALSE(handled);
  EXPECT_EQ(reply, MethodReply::NotImplemented());
  EXPECT_THAT(messages, HasSubstr("Invalid method call; method name is not a string."));
  EXPECT_THAT(messages, HasSubstr("Unable to construct method call from message on channel replies"));
}

TEST(ReplyTest, ChannelWithoutHandlerGetsAnEmptyReply) {
  AppEngine engine;
  EXPECT_EQ(engine.Call("m", nullptr, "nobody"), MethodReply::NotImplemented());

  Handle(engine, "removed", [](const auto&, Result result) { result->Success(); });
  // A second channel object with the same messenger and name removes the handler that Handle()
  // installed, since registration goes by channel name and not by object. The caller then sees the
  // same reply as on a channel that never had a handler.
  flutter::MethodChannel<EncodableValue>(WrapperOf(engine)->messenger(), "removed",
                                         &flutter::StandardMethodCodec::GetInstance())
      .SetMethodCallHandler(nullptr);
  EXPECT_EQ(engine.Call("m", nullptr, "removed"), MethodReply::NotImplemented());
}

TEST(ReplyTest, HandlerStaysWhenTheChannelObjectIsGone) {
  AppEngine engine;
  // The handler dereferences the arguments, so calls to this channel have to carry some.
  Handle(engine, "kept", [](const auto& call, Result result) { result->Success(*call.arguments()); });
  EXPECT_EQ(engine.Call("m", EncodableValue("still here"), "kept"),
            MethodReply::Success(EncodableValue("still here")));
}

TEST(ReplyTest, LateAnswerFromAnotherThreadArrives) {
  AppEngine engine;
  // Declared after the engine, so it is destroyed before it; the handler moves the unanswered
  // result in here.
  Result held;
  Handle(engine, "late", [&held](const auto&, Result result) { held = std::move(result); });
  int64_t id = engine.StartCall("m", nullptr, "late");
  EXPECT_EQ(engine.ReplyTo(id), MethodReply::NoReply());

  std::thread answer([&held] { held->Success(EncodableValue("late")); });
  // Joining orders the answer before the read below, so the reply must be there without any wait
  // or pumping of messages.
  answer.join();
  held.reset();
  EXPECT_EQ(engine.ReplyTo(id), MethodReply::Success(EncodableValue("late")));
}

TEST(ReplyTest, AnswerAfterShutdownIsDroppedQuietly) {
  AppEngine engine;
  Result held;
  Handle(engine, "late", [&held](const auto&, Result result) { held = std::move(result); });
  int64_t id = engine.StartCall("m", nullptr, "late");
  // The result outlives the registrar it came from, as it does when a plugin's worker finishes
  // during shutdown.
  engine.DestroyRegistrar();

  StderrCapture capture;
  std::thread answer([&held] { held->Success(EncodableValue(1)); });
  answer.join();
  // Let go only after it was answered: a result destroyed unanswered prints a warning of its own,
  // which would spoil the check for silence.
  held.reset();
  EXPECT_EQ(capture.Finish(), "");
  EXPECT_EQ(engine.ReplyTo(id), MethodReply::NoReply());
}

TEST(ReplyReleaseTest, ReleasedReplyIsGoneAndCanBeReleasedOnce) {
  AppEngine engine;
  Handle(engine, "kept", [](const auto&, Result result) { result->Success(EncodableValue(3)); });
  const int64_t first = engine.StartCall("m", nullptr, "kept");
  const int64_t second = engine.StartCall("m", nullptr, "kept");

  // The driver's C functions are called directly here to see their return values: true for the
  // first release, then false for both reading and releasing the same id.
  EXPECT_TRUE(EngineDriverReleaseReply(engine.ref(), first));
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  EXPECT_FALSE(EngineDriverGetReply(engine.ref(), first, &bytes, &size));
  EXPECT_FALSE(EngineDriverReleaseReply(engine.ref(), first));
  // The other message's reply is untouched.
  EXPECT_EQ(engine.ReplyTo(second), MethodReply::Success(EncodableValue(3)));
  // Ids never given out, and a message that nobody listened to (answered empty), released once.
  EXPECT_FALSE(EngineDriverReleaseReply(engine.ref(), 0));
  // Only a few messages were sent, so an id 100 past the last one cannot have been given out.
  EXPECT_FALSE(EngineDriverReleaseReply(engine.ref(), second + 100));
  // Even without a listener an empty reply is recorded, which is why the first release finds
  // something and the second does not.
  const int64_t unheard = engine.StartCall("m", nullptr, "nobody");
  EXPECT_TRUE(EngineDriverReleaseReply(engine.ref(), unheard));
  EXPECT_FALSE(EngineDriverReleaseReply(engine.ref(), unheard));
  EXPECT_FALSE(EngineDriverReleaseReply(nullptr, second));
}

TEST(ReplyReleaseTest, AnswerToAReleasedMessageIsDropped) {
  AppEngine engine;
  Result held;
  Handle(engine, "late", [&held](const auto&, Result result) { held = std::move(result); });
  const int64_t id = engine.StartCall("m", nullptr, "late");
  // Releasing works while the message is still unanswered. The result stays usable, and answering
  // it later must neither print anything nor bring the reply back.
  EXPECT_TRUE(engine.ReleaseReply(id));

  StderrCapture capture;
  held->Success(EncodableValue("late"));
  held.reset();
  EXPECT_EQ(capture.Finish(), "");
  EXPECT_EQ(engine.ReplyTo(id), MethodReply::NoReply());
  // Nothing was recorded for it when the answer came.
  EXPECT_FALSE(engine.ReleaseReply(id));
}

TEST(ReplyReleaseTest, EngineThatKeepsNoRepliesGivesEachReplyOnce) {
  AppEngine engine;
  Result held;
  // Answers each call with its own method name, so a reply can be traced to the call it belongs
  // to; only "hold" is left open for later.
  Handle(engine, "replies", [&held](const auto& call, Result result) {
    if (call.method_name() == "hold") {
      held = std::move(result);
    } else {
      result->Success(EncodableValue(call.method_name()));
    }
  });
  // From here on, reading a reply also lets it go: the first ReplyTo gives the value, the next one
  // NoReply.
  engine.set_keeps_replies(false);
  EXPECT_FALSE(engine.keeps_replies());
  EXPECT_EQ(engine.Call("now", nullptr, "replies"), MethodReply::Success(EncodableValue("now")));
  const int64_t id = engine.StartCall("again", nullptr, "replies");
  EXPECT_EQ(engine.ReplyTo(id), MethodReply::Success(EncodableValue("again")));
  EXPECT_EQ(engine.ReplyTo(id), MethodReply::NoReply());
  EXPECT_EQ(engine.SendRaw("nobody", {}), MethodReply::NotImplemented());

  // A reply that has not come yet is kept until it has been read.
  const int64_t later = engine.StartCall("hold", nullptr, "replies");
  // Finding no answer yet must not use up the id; the reply arriving afterwards can still be read,
  // once.
  EXPECT_EQ(engine.ReplyTo(later), MethodReply::NoReply());
  held->Success(EncodableValue(5));
  held.reset();
  EXPECT_EQ(engine.ReplyTo(later), MethodReply::Success(EncodableValue(5)));
  EXPECT_EQ(engine.ReplyTo(later), MethodReply::NoReply());

  // Switching back makes later replies readable repeatedly, shown by reading the same id twice.
  engine.set_keeps_replies(true);
  const int64_t kept = engine.StartCall("kept", nullptr, "replies");
  EXPECT_EQ(engine.ReplyTo(kept), MethodReply::Success(EncodableValue("kept")));
  EXPECT_EQ(engine.ReplyTo(kept), MethodReply::Success(EncodableValue("kept")));
}

// What a long run that releases its replies holds, against one that keeps them: 1000 replies of
// 64 KiB each are 62.5 MiB when kept, and next to nothing when each is let go once read.
TEST(ReplyReleaseTest, ReleasedRepliesHoldNoMemory) {
  constexpr size_t kReplySize = 64 * 1024;
  constexpr int kCalls = 1000;
  AppEngine engine;
  Handle(engine, "big", [](const auto&, Result result) {
    result->Success(EncodableValue(std::vector<uint8_t>(kReplySize, 0x5a)));
  });
  // An ASSERT needs a function returning void and leaves only that function, so a failure ends
  // this run of the loop but not the test.
  auto run = [&engine] {
    for (int i = 0; i < kCalls; ++i) {
      const MethodReply reply = engine.Call("m", nullptr, "big");
      ASSERT_EQ(reply.kind, MethodReply::Kind::kSuccess);
    }
  };
  engine.set_keeps_replies(false);
  run();  // warm-up: the heap grows to what one call needs
  const size_t before_released = devkit_runner::CommittedPrivateBytes();
  // Measured after the warm-up, so the difference shows what calls leave behind and not the first
  // growth of the heap.
  run();
  const size_t after_released = devkit_runner::CommittedPrivateBytes();
  engine.set_keeps_replies(true);
  run();
  const size_t after_kept = devkit_runner::CommittedPrivateBytes();

  // The constant is turned into size_t before multiplying: 1000 * 65,536 = 65,536,000 bytes.
  const size_t kept_bytes = size_t{kCalls} * kReplySize;
  // The 1 MiB of slack absorbs heap noise, yet is far below the 62.5 MiB that would show up if the
  // replies were not let go.
  EXPECT_LT(after_released, before_released + 1024 * 1024)
      << "released: " << before_released << " -> " << after_released << " bytes";
  // A lower bound is enough, since each stored reply is its payload plus the encoding around it.
  // This half also shows that the measurement can see kept replies at all.
  EXPECT_GE(after_kept, after_released + kept_bytes)
      << "kept: " << after_released << " -> " << after_kept << " bytes";
}

// ---------------------------------------------------------------------------------------------
// Messages the plugins send.

TEST(SentMessageTest, InvokeMethodWithResultIsAnsweredEmptyWhenThePlatformThreadPumps) {
  AppEngine engine;
  flutter::MethodChannel<EncodableValue> channel(WrapperOf(engine)->messenger(), "out",
                                                 &flutter::StandardMethodCodec::GetInstance());
  // The callbacks append instead of assigning, so a result answered twice would show as two words
  // run together.
  std::string outcome;
  channel.InvokeMethod("ask", std::make_unique<EncodableValue>(5),
                       std::make_unique<flutter::MethodResultFunctions<EncodableValue>>(
                           [&outcome](const EncodableValue*) { outcome += "success"; },
                           [&outcome](const std::string&, const std::string&, const EncodableValue*) {
                             outcome += "error";
                           },
                           [&outcome] { outcome += "not implemented"; }));
  // Nothing may arrive inside InvokeMethod itself; the answer waits until this thread handles its
  // messages. A plugin that blocks the platform thread for a reply would never get one.
  EXPECT_EQ(outcome, "");
  AppEngine::PumpMessages();
  EXPECT_EQ(outcome, "not implemented");

  std::vector<SentMethodCall> sent = engine.SentCalls();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].channel, "out");
  EXPECT_EQ(sent[0].method, "ask");
  EXPECT_EQ(sent[0].arguments, EncodableValue(5));
  EXPECT_EQ(sent[0].thread_id, ::GetCurrentThreadId());
}

TEST(SentMessageTest, RecordsTheSendingThread) {
  AppEngine engine;
  flutter::MethodChannel<EncodableValue> channel(WrapperOf(engine)->messenger(), "out",
                                                 &flutter::StandardMethodCodec::GetInstance());
  // A null argument pointer sends a call without arguments.
  channel.InvokeMethod("fromPlatformThread", nullptr);
  DWORD worker_id = 0;
  std::thread worker([&channel, &worker_id] {
    worker_id = ::GetCurrentThreadId();
    channel.InvokeMethod("fromWorker", std::make_unique<EncodableValue>("w"));
  });
  // The join keeps worker_id and the captured channel valid while the thread uses them, and fixes
  // the order of the two records: the platform thread's first, the worker's second.
  worker.join();

  std::vector<SentMethodCall> sent = engine.SentCalls();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "fromPlatformThread");
  EXPECT_EQ(sent[0].thread_id, ::GetCurrentThreadId());
  EXPECT_EQ(sent[1].method, "fromWorker");
  EXPECT_EQ(sent[1].arguments, EncodableValue("w"));
  EXPECT_EQ(sent[1].thread_id, worker_id);
  EXPECT_NE(worker_id, ::GetCurrentThreadId());

  engine.ClearSentCalls();
  EXPECT_THAT(engine.SentCalls(), IsEmpty());
}

TEST(SentMessageTest, ConcurrentSendsAreAllRecorded) {
  AppEngine engine;
  FlutterDesktopMessengerRef messenger = FlutterDesktopPluginRegistrarGetMessenger(engine.registrar());
  constexpr int kThreads = 4;
  constexpr int kMessagesEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The loop variable t is captured by value, since it changes while the threads are already
    // running.
    threads.emplace_back([messenger, t] {
      for (int i = 0; i < kMessagesEach; ++i) {
        // The single byte names the sender. It is sent raw, without the method codec, so the
        // checks below look at the bytes and not at a method name.
        const uint8_t byte = static_cast<uint8_t>(t);
        FlutterDesktopMessengerSend(messenger, "many", &byte, 1);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::vector<SentMethodCall> sent = engine.SentCalls();
  // 4 threads with 200 messages each must leave 800 records; a lost update in the recording would
  // leave fewer.
  ASSERT_EQ(sent.size(), static_cast<size_t>(kThreads * kMessagesEach));
  std::map<uint8_t, std::set<DWORD>> threads_per_sender;
  for (const SentMethodCall& call : sent) {
    // Has to be an ASSERT, because the next line reads the first byte.
    ASSERT_EQ(call.bytes.size(), 1u);
    threads_per_sender[call.bytes[0]].insert(call.thread_id);
  }
  ASSERT_EQ(threads_per_sender.size(), static_cast<size_t>(kThreads));
  for (const auto& entry : threads_per_sender) {
    // Each sender's 200 records must carry a single thread id; two would mean that the bytes of
    // one send were paired with the thread of another. Ids are not compared across senders, as
    // Windows may reuse the id of a thread that has ended.
    EXPECT_EQ(entry.second.size(), 1u) << "sender " << static_cast<int>(entry.first);
  }
}

// ---------------------------------------------------------------------------------------------
// Shutdown.

TEST(ShutdownTest, DestroyedRegistrarMakesTheMessengerUnavailableAndDropsMessages) {
  AppEngine engine;
  // Fetched up front, because the engine's registrar is null once it has been destroyed.
  FlutterDesktopMessengerRef messenger = FlutterDesktopPluginRegistrarGetMessenger(engine.registrar());
  ASSERT_TRUE(FlutterDesktopMessengerIsAvailable(messenger));
  Handle(engine, "gone", [](const auto&, Result result) { result->Success(); });
  const uint8_t byte = 0;
  ASSERT_TRUE(FlutterDesktopMessengerSend(messenger, "before", &byte, 1));
  // The count runs across engines, so other tests may have raised it already; only the difference
  // from this point is checked.
  const size_t late_before = EngineDriverSendsAfterShutdown();

  engine.DestroyRegistrar();
  EXPECT_EQ(engine.registrar(), nullptr);
  EXPECT_FALSE(FlutterDesktopMessengerIsAvailable(messenger));
  EXPECT_FALSE(FlutterDesktopMessengerSend(messenger, "after", &byte, 1));
  std::thread sender([messenger, byte] { FlutterDesktopMessengerSend(messenger, "after", &byte, 1); });
  sender.join();
  EXPECT_EQ(engine.SentCalls().size(), 1u) << "only the message sent before";
  // The driver counts what was dropped, from either thread.
  EXPECT_EQ(EngineDriverSendsAfterShutdown() - late_before, 2u);
  // Nothing is delivered any more.
  EXPECT_EQ(EngineDriverSendMessage(engine.ref(), "gone", &byte, 1), -1);
  EXPECT_EQ(engine.Call("m", nullptr, "gone"), MethodReply::NoReply());
}

TEST(ShutdownTest, MessengerReferenceOutlivesTheEngine) {
  FlutterDesktopMessengerRef messenger;
  {
    AppEngine engine;
    // The extra reference keeps the messenger object alive after the engine's scope ends, and is
    // given back by the release on the last line. Without it the calls below would use a freed
    // object.
    messenger = FlutterDesktopMessengerAddRef(
        FlutterDesktopPluginRegistrarGetMessenger(engine.registrar()));
  }
  // Lock returns the messenger it was given, so the availability is read while the lock is held;
  // the unlock has to follow before the send.
  EXPECT_FALSE(FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerLock(messenger)));
  FlutterDesktopMessengerUnlock(messenger);
  const uint8_t byte = 0;
  const size_t late_before = EngineDriverSendsAfterShutdown();
  EXPECT_FALSE(FlutterDesktopMessengerSend(messenger, "after", &byte, 1));
  EXPECT_EQ(EngineDriverSendsAfterShutdown() - late_before, 1u) << "also once the engine is gone";
  FlutterDesktopMessengerRelease(messenger);
}

TEST(ShutdownTest, EngineMakesItsThreadASingleThreadedApartmentUntilDestroyed) {
  HRESULT during = S_OK;
  HRESULT after = S_OK;
  // COM apartments belong to a thread, so the check runs on a new one and leaves the test
  // program's main thread as it was.
  std::thread thread([&during, &after] {
    EngineDriverRef engine = EngineDriverCreate();
    // Asking for the other threading model is the probe: it fails with RPC_E_CHANGED_MODE only
    // while the thread is in a single-threaded apartment. A failed call needs no CoUninitialize.
    during = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EngineDriverDestroy(engine);
    // S_OK means that COM was not initialised on the thread at all; a leftover multithreaded
    // initialisation would give S_FALSE. A success has to be balanced, hence the condition below.
    after = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(after)) {
      ::CoUninitialize();
    }
  });
  thread.join();
  EXPECT_EQ(during, RPC_E_CHANGED_MODE);
  EXPECT_EQ(after, S_OK);
}

// ---------------------------------------------------------------------------------------------
// A plugin DLL.

TEST(PluginDllTest, LoadsAndAnswersThroughTheEngine) {
  AppEngine engine;
  ASSERT_NE(engine.LoadPlugin(kEchoPlugin, kEchoRegister), nullptr);
  // A list with an integer and a string has to survive encoding and decoding in both directions,
  // through the copy of the codec in this program and the one in the DLL.
  const EncodableValue arguments(EncodableList{EncodableValue(1), EncodableValue("two")});
  EXPECT_EQ(engine.Call("echo", arguments, "echo"), MethodReply::Success(arguments));
  EXPECT_EQ(engine.Call("fail", arguments, "echo"),
            MethodReply::Error("failed", "as asked", arguments));
  EXPECT_EQ(engine.Call("nothing", nullptr, "echo"), MethodReply::NotImplemented());
  EXPECT_EQ(engine.Call("hasView", nullptr, "echo"), MethodReply::Success(EncodableValue(false)));

  // Starts only now, so the text can come from the dropped result alone. It is printed by the
  // wrapper inside the DLL.
  StderrCapture capture;
  EXPECT_EQ(engine.Call("drop", nullptr, "echo"), MethodReply::NoReply());
  EXPECT_THAT(capture.Finish(),
              HasSubstr("Warning: Failed to respond to a message. This is a memory leak."));
}

TEST(PluginDllTest, MissingDllOrFunctionLoadsNothing) {
  AppEngine engine;
  EXPECT_EQ(engine.LoadPlugin(L"no_such_plugin.dll", kEchoRegister), nullptr);
  EXPECT_EQ(engine.LoadPlugin(kEchoPlugin, "NoSuchRegisterWithRegistrar"), nullptr);
  // An empty reply shows that neither failed load left a handler behind on the plugin's channel,
  // although the second one names a DLL that does exist.
  EXPECT_EQ(engine.Call("echo", nullptr, "echo"), MethodReply::NotImplemented());
}

// The data directory `entry` of `module`'s image.
const IMAGE_DATA_DIRECTORY& DataDirectoryOf(HMODULE module, int entry) {
  // A module handle from a normal load is the address at which its image is mapped, so the headers
  // can be read in place. e_lfanew is the offset from there to the NT headers.
  auto* base = reinterpret_cast<const uint8_t*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[entry];
}

// The functions `module` imports from `dll`, read from its import table.
std::vector<std::string> ImportsFrom(HMODULE module, const char* dll) {
  std::vector<std::string> names;
  auto* base = reinterpret_cast<const uint8_t*>(module);
  const IMAGE_DATA_DIRECTORY& directory = DataDirectoryOf(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  // Offsets in the image are relative to its base, so base is added to each one. The descriptors
  // have no count; one with a zero Name ends the array.
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    // DLL names are compared without regard to case, as Windows does.
    if (::lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) {
      continue;
    }
    // The original thunks still refer to the names, whereas the loader overwrites the FirstThunk
    // table with the functions' addresses.
    for (auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
         thunk->u1.AddressOfData != 0; ++thunk) {
      // An import by ordinal has no name to read; its value would be mistaken for an offset.
      if (!IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal)) {
        names.emplace_back(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
      }
    }
  }
  return names;
}

// The names `module` exports.
std::vector<std::string> ExportsOf(HMODULE module) {
  std::vector<std::string> names;
  auto* base = reinterpret_cast<const uint8_t*>(module);
  const IMAGE_DATA_DIRECTORY& directory = DataDirectoryOf(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  // A module without exports has a zero address here. Going on would read the image's own DOS
  // header as an export directory.
  if (directory.VirtualAddress == 0) {
    return names;
  }
  auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  // A table of offsets, one for each named export. Functions exported by ordinal only are not in
  // it, so NumberOfNames is the right bound.
  auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(base + name_rvas[i]));
  }
  return names;
}

TEST(PluginDllTest, PluginImportsTheEngineFromFlutterWindowsDll) {
  AppEngine engine;
  HMODULE plugin = engine.LoadPlugin(kEchoPlugin, kEchoRegister);
  ASSERT_NE(plugin, nullptr);
  // Only a subset is required, so further imports from the engine do no harm. A missing name would
  // mean that the plugin does not get that function from the engine DLL by name.
  EXPECT_THAT(ImportsFrom(plugin, "flutter_windows.dll"),
              IsSupersetOf({"FlutterDesktopPluginRegistrarGetMessenger",
                            "FlutterDesktopRegistrarGetTextureRegistrar",
                            "FlutterDesktopPluginRegistrarSetDestructionHandler",
                            "FlutterDesktopPluginRegistrarGetView",
                            "FlutterDesktopMessengerSetCallback",
                            "FlutterDesktopMessengerSend",
                            "FlutterDesktopMessengerSendWithReply",
                            "FlutterDesktopMessengerSendResponse",
                            "FlutterDesktopMessengerAddRef",
                            "FlutterDesktopMessengerRelease",
                            "FlutterDesktopMessengerLock",
                            "FlutterDesktopMessengerUnlock",
                            "FlutterDesktopMessengerIsAvailable"}));
  // The wrapper is compiled in, not exported.
  EXPECT_THAT(ExportsOf(plugin), ElementsAre(kEchoRegister));
}

TEST(PluginDllTest, TwoEnginesEachGetOnlyTheirOwnMessages) {
  AppEngine first;
  AppEngine second;
  ASSERT_NE(first.LoadPlugin(kEchoPlugin, kEchoRegister), nullptr);
  // Both engines name the same DLL, so its code and statics may be shared; what keeps them apart
  // is a plugin object and messenger for each registrar.
  ASSERT_NE(second.LoadPlugin(kEchoPlugin, kEchoRegister), nullptr);

  EXPECT_EQ(first.Call("invokeBack", EncodableValue("one"), "echo"), MethodReply::Success());
  EXPECT_EQ(second.Call("invokeBack", EncodableValue("two"), "echo"), MethodReply::Success());

  std::vector<SentMethodCall> first_sent = first.SentCalls();
  std::vector<SentMethodCall> second_sent = second.SentCalls();
  ASSERT_EQ(first_sent.size(), 1u);
  ASSERT_EQ(second_sent.size(), 1u);
  EXPECT_EQ(first_sent[0].method, "fromPlugin");
  EXPECT_EQ(first_sent[0].arguments, EncodableValue("one"));
  EXPECT_EQ(second_sent[0].arguments, EncodableValue("two"));

  // Shutting one down leaves the other working.
  first.DestroyRegistrar();
  // The records stay readable after shutdown, and the farewell sent from the plugin's destructor
  // comes last.
  EXPECT_THAT(MethodsOf(first.SentCalls()), ElementsAre("echo.fromPlugin", "echo.goodbye"));
  EXPECT_EQ(second.Call("echo", EncodableValue(3), "echo"), MethodReply::Success(EncodableValue(3)));
  // Still one: the other engine's "goodbye" was not recorded here.
  EXPECT_EQ(second.SentCalls().size(), 1u);
}

TEST(PluginDllTest, PluginThreadsSendAndAnswerThroughTheEngine) {
  AppEngine engine;
  ASSERT_NE(engine.LoadPlugin(kEchoPlugin, kEchoRegister), nullptr);

  // The plugin replies with its worker's thread id, which lets the test compare it with the id the
  // engine recorded for the send.
  MethodReply worker = engine.Call("invokeFromThread", EncodableValue(9), "echo");
  ASSERT_EQ(worker.kind, MethodReply::Kind::kSuccess) << engine_driver::Describe(worker);
  std::vector<SentMethodCall> sent = engine.SentCalls();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "fromThread");
  EXPECT_EQ(sent[0].arguments, EncodableValue(9));
  EXPECT_EQ(static_cast<int64_t>(sent[0].thread_id), worker.value.LongValue());
  EXPECT_NE(sent[0].thread_id, ::GetCurrentThreadId());

  int64_t held = engine.StartCall("hold", nullptr, "echo");
  EXPECT_EQ(engine.ReplyTo(held), MethodReply::NoReply());
  // Two replies come out of this step: the held one, given on the plugin's worker thread, and this
  // call's own. They must not be mixed up, so both are checked.
  EXPECT_EQ(engine.Call("answerHeldFromThread", nullptr, "echo"), MethodReply::Success());
  EXPECT_EQ(engine.ReplyTo(held), MethodReply::Success(EncodableValue("late")));
}

// ---------------------------------------------------------------------------------------------
// The platform thread's messages.

TEST(PumpTest, DispatchesEveryWaitingMessage) {
  // Empties the queue first, since messages left by earlier tests on this thread would be counted
  // below.
  AppEngine::PumpMessages();
  ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0));
  ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0));
  // The return value is the number of messages dispatched: the two just posted, then none, so a
  // single pump drains the queue.
  EXPECT_EQ(AppEngine::PumpMessages(), 2u);
  EXPECT_EQ(AppEngine::PumpMessages(), 0u);
}

}  // namespace
