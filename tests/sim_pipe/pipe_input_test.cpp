// Bad input on the device's pipe: junk, lines too long, clients that never write or go in the
// middle of a line, and many clients at once. Each client ends with one error answer or a closed
// connection; none changes the device, and the pipe keeps serving.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <thread>
#include <vector>

#include "raw_pipe.h"
#include "sim_com_support.h"
#include "sim_pipe.h"
#include "sim_pipe_client.h"

namespace sim_pipe_test {
namespace {

using nlohmann::json;
using sim_test::Control;
using sim_test::ScopedActivation;

// A device waiting in a deposit, so that an insert carried out by mistake would show in its
// escrow.
class SimPipeInput : public ::testing::Test {
 protected:
  void SetUp() override {
    control_.OpenAsThePluginDoes();
    ASSERT_EQ(control_.Call(L"BeginDeposit"), 0);
  }

  // The device still answers a new client, and nothing reached its escrow.
  void ExpectStillServingAndUnchanged() {
    std::string answer;
    WhilePumping([&] {
      RawPipe pipe;
      if (pipe.Open(OwnPipeName()) != ERROR_SUCCESS || !pipe.Write("state\n")) return;
      pipe.ReadLine(20000, &answer);
    });
    const json state = json::parse(answer, nullptr, false);
    ASSERT_TRUE(state.is_object()) << "no state from a new client: " << answer;
    EXPECT_TRUE(CarriedOut(state));
    EXPECT_EQ(sim_test::ValueOf(state.value("escrow", std::string("1:1"))), 0);
  }

  ScopedActivation activation_;
  Control control_;
};

enum class Ending { kOneErrorAnswer, kNoAnswer };

struct InputCase {
  const char* name;
  std::string bytes;
  bool then_disconnect;
  Ending ending;
};

std::vector<InputCase> InputCases() {
  return {
      {"binary junk", std::string("\x00\x01\xff\xfe\x80\xc3(junk\x1b[2J", 15) + "\n", false,
       Ending::kOneErrorAnswer},
      {"junk that is not UTF-8 in an action's word", "ins\xe9rt 1000:1\n", false,
       Ending::kOneErrorAnswer},
      {"a NUL inside an insert", std::string("insert 1000:1\0junk", 18) + "\n", false,
       Ending::kOneErrorAnswer},
      {"a client that connects and never writes", "", false, Ending::kNoAnswer},
      {"a client that goes in the middle of a line", "insert 1000:", true, Ending::kNoAnswer},
      {"a client that goes in the middle of a whole insert", "insert 1000:1", true,
       Ending::kNoAnswer},
  };
}

TEST_F(SimPipeInput, EachBadClientEndsWithOneErrorAnswerOrNone) {
  for (const InputCase& input : InputCases()) {
    SCOPED_TRACE(input.name);
    std::vector<std::string> answers;
    bool written = false;
    RawPipe::Read last = RawPipe::Read::kLine;
    WhilePumping([&] {
      RawPipe pipe;
      if (pipe.Open(OwnPipeName()) != ERROR_SUCCESS) return;
      written = input.bytes.empty() || pipe.Write(input.bytes);
      if (input.then_disconnect) {
        pipe.Close();
        return;
      }
      // Every answer that comes within a while; then the client goes.
      std::string line;
      while ((last = pipe.ReadLine(1500, &line)) == RawPipe::Read::kLine) answers.push_back(line);
    });
    ASSERT_TRUE(written);
    if (input.ending == Ending::kOneErrorAnswer) {
      ASSERT_EQ(answers.size(), 1u);
      const json answer = json::parse(answers[0], nullptr, false);
      ASSERT_TRUE(answer.is_object()) << "not a JSON object: " << answers[0];
      EXPECT_FALSE(CarriedOut(answer));
      EXPECT_TRUE(answer.contains("error"));
    } else {
      EXPECT_TRUE(answers.empty()) << answers.front();
    }
    if (!input.then_disconnect) {
      EXPECT_EQ(last, RawPipe::Read::kNothing);
    }
    ExpectStillServingAndUnchanged();
  }
}

TEST_F(SimPipeInput, ALineTooLongIsRefusedOnceAsItPassesTheLimitAndTheRestSkipped) {
  std::vector<std::string> answers;
  RawPipe::Read after_rest = RawPipe::Read::kLine;
  WhilePumping([&] {
    RawPipe pipe;
    if (pipe.Open(OwnPipeName()) != ERROR_SUCCESS) return;
    // No line end yet: the refusal comes without waiting for one.
    if (!pipe.Write("insert 1000:1" + std::string(sim_pipe::kMaxRequestBytes, ' '))) return;
    std::string line;
    if (pipe.ReadLine(20000, &line) != RawPipe::Read::kLine) return;
    answers.push_back(line);
    // A megabyte more of the same line is skipped, not held, and not answered again.
    if (!pipe.Write(std::string(1024 * 1024, 'x'))) return;
    after_rest = pipe.ReadLine(1500, &line);
    if (after_rest == RawPipe::Read::kLine) answers.push_back(line);
    // After its end, the connection carries requests again.
    if (!pipe.Write("1000:1\nstate\n")) return;
    if (pipe.ReadLine(20000, &line) == RawPipe::Read::kLine) answers.push_back(line);
  });
  ASSERT_EQ(answers.size(), 2u);
  const json refusal = json::parse(answers[0]);
  EXPECT_FALSE(CarriedOut(refusal));
  EXPECT_EQ(refusal.value("sim", ""), "insert");
  EXPECT_NE(refusal.value("error", "").find(std::to_string(sim_pipe::kMaxRequestBytes)),
            std::string::npos)
      << refusal.dump();
  EXPECT_EQ(after_rest, RawPipe::Read::kNothing);
  const json state = json::parse(answers[1]);
  EXPECT_TRUE(CarriedOut(state));
  EXPECT_EQ(sim_test::ValueOf(state.value("escrow", std::string("1:1"))), 0)
      << "the skipped line was carried out";
}

TEST_F(SimPipeInput, AHundredClientsAtOnceEachGetTheirOwnAnswer) {
  constexpr int kClients = 100;
  // Every other client sends junk, the others a request carried out.
  std::vector<std::string> answers(kClients);
  std::vector<std::string> errors(kClients);
  WhilePumping([&] {
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.emplace_back([i, &answers, &errors] {
        sim_pipe::SimPipeClient client;
        if (client.Connect(OwnPipeName(), 30000, &errors[i]) !=
            sim_pipe::SimPipeClient::Connected::kYes) {
          return;
        }
        const std::string line = i % 2 == 0 ? "state" : "\x01\x02 junk " + std::to_string(i);
        client.Request(line, 30000, &answers[i], &errors[i]);
      });
    }
    for (std::thread& client : clients) client.join();
  });
  for (int i = 0; i < kClients; ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    const json answer = json::parse(answers[i], nullptr, false);
    ASSERT_TRUE(answer.is_object()) << "no answer: " << errors[i];
    EXPECT_EQ(CarriedOut(answer), i % 2 == 0) << answers[i];
  }
  ExpectStillServingAndUnchanged();
}

}  // namespace
}  // namespace sim_pipe_test
