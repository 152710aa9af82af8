// The device's pipe answers requests as the control surface answers them, carries them out on
// the thread of the device's control (the one holding the claim, else the oldest), and the events
// they cause fire there as they would for a real device.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_pipe.h"
#include "sim_com_support.h"
#include "sim_pipe_client.h"
#include "sta_thread.h"

namespace sim_pipe_test {
namespace {

using nlohmann::json;
using sim_test::Control;
using sim_test::ScopedActivation;
using sim_test::Sim;

constexpr DISPID kData = 1;

// One request over the pipe, on a client thread while this thread pumps; its answer parsed
// (null when there was none, with the failure added to the test).
json PipeRequest(const std::string& line) {
  std::string answer;
  std::string error;
  bool answered = false;
  WhilePumping([&] {
    sim_pipe::SimPipeClient client;
    if (client.Connect(OwnPipeName(), 10000, &error) != sim_pipe::SimPipeClient::Connected::kYes) {
      return;
    }
    answered = client.Request(line, 20000, &answer, &error);
  });
  if (!answered) {
    ADD_FAILURE() << "no answer to \"" << line << "\": " << error;
    return json();
  }
  json parsed = json::parse(answer, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << answer;
  return parsed;
}

// One request over the pipe, on a client thread while this thread waits for it without pumping:
// whether it was answered, with *answer or *error.
bool RequestWithoutPumping(const std::string& line, std::string* answer, std::string* error) {
  bool answered = false;
  std::thread client_thread([&] {
    sim_pipe::SimPipeClient client;
    if (client.Connect(OwnPipeName(), 10000, error) == sim_pipe::SimPipeClient::Connected::kYes) {
      answered = client.Request(line, 20000, answer, error);
    }
  });
  client_thread.join();
  return answered;
}

// The control surface's answer, without the status that the direct call adds.
json DirectAnswer(const std::string& line) {
  json answer = Sim(line);
  answer.erase("status");
  return answer;
}

struct RequestCase {
  const char* name;
  const char* line;
  bool carried_out;
};

// Each one is sent over the pipe to a device in a deposit; its answer and the device's state after
// it must be what the control surface gives for the same request on the same device.
const RequestCase kRequests[] = {
    {"state", "state", true},
    {"insert in the deposit", "insert 1000:2,500:1", true},
    {"jam", "jam", true},
    {"an unknown action", "fly 1000", false},
    {"insert of a denomination the currency lacks", "insert 3:1", false},
    {"insert without cash", "insert", false},
    {"an empty line", "", false},
    {"blanks around the words", "   state   ", true},
};

TEST(SimPipeRequests, AreAnsweredAsTheControlSurfaceAnswersThem) {
  for (const RequestCase& request : kRequests) {
    SCOPED_TRACE(request.name);
    json through_pipe;
    json direct;
    json state_after_pipe;
    {
      ScopedActivation activation;
      Control control;
      control.OpenAsThePluginDoes();
      ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
      through_pipe = PipeRequest(request.line);
      state_after_pipe = DirectAnswer("state");
    }
    {
      ScopedActivation activation;
      Control control;
      control.OpenAsThePluginDoes();
      ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
      direct = DirectAnswer(request.line);
      EXPECT_EQ(state_after_pipe, DirectAnswer("state"));
    }
    EXPECT_EQ(through_pipe, direct);
    EXPECT_EQ(CarriedOut(through_pipe), request.carried_out) << through_pipe.dump();
  }
}

TEST(SimPipeRequests, AClientKeepsItsConnectionForRequestAfterRequest) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  std::vector<std::string> answers;
  std::string error;
  WhilePumping([&] {
    sim_pipe::SimPipeClient client;
    if (client.Connect(OwnPipeName(), 10000, &error) != sim_pipe::SimPipeClient::Connected::kYes) {
      return;
    }
    for (const char* line : {"insert 1000:1", "insert 500:1", "state"}) {
      std::string answer;
      if (!client.Request(line, 20000, &answer, &error)) return;
      answers.push_back(answer);
    }
  });
  ASSERT_EQ(answers.size(), 3u) << error;
  const json state = json::parse(answers[2]);
  EXPECT_EQ(sim_test::ValueOf(state["escrow"]), 1500);
}

TEST(SimPipeRequests, CashInsertedInADepositFiresDataEventsOnTheControlsThread) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  const long long held_before = sim_test::MoneyHeld();
  auto* sink = new sim_test::RecordingSink();
  std::vector<long> amounts;
  // As the app does: read the amount, then take the next DataEvent.
  sink->on_event = [&](const sim_test::SeenEvent& event) {
    if (event.id != kData) return;
    amounts.push_back(control.Long(L"DepositAmount"));
    control.PutBool(L"DataEventEnabled", true);
  };
  const DWORD cookie = sim_test::Advise(control.get(), sink);
  ASSERT_NE(cookie, 0u);
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  const json answer = PipeRequest("insert 1000:2,500:1");
  EXPECT_TRUE(CarriedOut(answer)) << answer.dump();
  ASSERT_TRUE(sim_test::PumpUntil([&] { return sink->Events().size() >= 3; }));
  EXPECT_EQ(amounts, std::vector<long>({1000, 2000, 2500}));
  for (const sim_test::SeenEvent& event : sink->Events()) {
    EXPECT_EQ(event.id, kData);
    EXPECT_EQ(event.thread, ::GetCurrentThreadId());
  }
  ASSERT_EQ(control.Call(L"FixDeposit"), 0);
  ASSERT_EQ(control.Call(L"EndDeposit", std::move(fake::DispArgs().Long(1))), 0);
  // What was inserted is now in the device: nothing appeared or vanished on the way.
  EXPECT_EQ(sim_test::MoneyHeld(), held_before + 2500);
  sim_test::Unadvise(control.get(), cookie);
  sink->Release();
}

TEST(SimPipeRequests, AreRefusedWhileTheControlsThreadIsBusyAndNotCarriedOutLater) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  // This thread does not pump while the client waits: the request is never taken.
  std::string answer;
  std::string error;
  const bool answered = RequestWithoutPumping("insert 1000:1", &answer, &error);
  ASSERT_TRUE(answered) << error;
  const json refusal = json::parse(answer);
  EXPECT_FALSE(CarriedOut(refusal));
  EXPECT_EQ(refusal.value("unanswered", false), true);
  EXPECT_EQ(refusal.value("sim", ""), "insert");
  // The message that was posted for it is handled now, and carries nothing out.
  sim_test::PumpWaiting();
  EXPECT_EQ(sim_test::ValueOf(DirectAnswer("state")["escrow"]), 0);
}

// The oldest control lives on this thread, which does not pump while the client waits; the claim
// is held by a control on a thread of its own. The request goes to the holder's thread, and the
// DataEvent it causes fires there.
TEST(SimPipeRequests, GoToTheThreadOfTheControlHoldingTheClaim) {
  ScopedActivation activation;
  Control oldest;
  ASSERT_EQ(oldest.Call(L"Open", std::move(fake::DispArgs().Bstr(L"CashChanger"))), 0);
  sim_test::StaThread own;
  std::unique_ptr<Control> holder;
  auto* sink = new sim_test::RecordingSink();
  own.Run([&] {
    holder = sim_test::ControlFromClassObject();
    holder->OpenAsThePluginDoes();
    ASSERT_NE(sim_test::Advise(holder->get(), sink), 0u);
    ASSERT_EQ(holder->Call(L"BeginDeposit"), 0);
  });
  std::string answer;
  std::string error;
  const bool answered = RequestWithoutPumping("insert 1000:1", &answer, &error);
  ASSERT_TRUE(answered) << error;
  EXPECT_TRUE(CarriedOut(json::parse(answer))) << answer;
  ASSERT_TRUE(sink->WaitFor(1));
  EXPECT_EQ(sink->Events()[0].id, kData);
  EXPECT_EQ(sink->Events()[0].thread, own.id());
  own.Run([&] {
    EXPECT_EQ(holder->Long(L"DepositAmount"), 1000);
    holder.reset();
  });
  sink->Release();
}

}  // namespace
}  // namespace sim_pipe_test
