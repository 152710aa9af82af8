// How an activation context reaches threads, and the rules of taking one back that follow:
// a thread started before the activation never sees the class, a thread started while it is
// active keeps it (and hands it to the threads it starts) after the platform thread took it
// back; contexts are a stack per thread, the last one activated is the one searched, and the
// simulator's deactivation works only on its own thread, once the contexts above it are gone.
// Also: a DLL without a class manifest serves nothing.
#include <gtest/gtest.h>

#include <string>

#include "apartment_thread.h"
#include "case_name.h"
#include "class_context.h"
#include "control_use.h"
#include "hresult_text.h"
#include "module_path.h"
#include "served_class.h"

namespace activation_test {
namespace {

using torvane_test::Hex;

// A manual-reset event, closed with the object.
class Signal {
 public:
  Signal() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Signal() { ::CloseHandle(event_); }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void Set() { ::SetEvent(event_); }
  bool Wait() { return ::WaitForSingleObject(event_, 10000) == WAIT_OBJECT_0; }

 private:
  HANDLE event_;
};

TEST(ContextThreads, AThreadStartedBeforeTheActivationDoesNotFindTheClass) {
  Signal activated;
  HRESULT earlier = E_UNEXPECTED;
  ApartmentThread before([&] {
    if (activated.Wait()) earlier = CreateControlHere();
  });
  ServedClass served(Served::kSimulator);
  ASSERT_EQ(Hex(S_OK), Hex(served.activation()));
  activated.Set();
  before.Join();
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(earlier));
  EXPECT_EQ(Hex(S_OK), Hex(CreateControlOnNewThread())) << "a thread started after it";
}

TEST(ContextThreads, AThreadStartedWhileItIsActiveKeepsTheClassAfterTheTakeBack) {
  Signal taken_back;
  HRESULT own = E_UNEXPECTED;
  HRESULT started_by_it = E_UNEXPECTED;
  ServedClass served(Served::kSimulator);
  ASSERT_EQ(Hex(S_OK), Hex(served.activation()));
  ApartmentThread device([&] {
    if (!taken_back.Wait()) return;
    own = CreateControlHere();
    started_by_it = CreateControlOnNewThread();
  });
  served.TakeBack();
  taken_back.Set();
  device.Join();
  EXPECT_EQ(Hex(S_OK), Hex(own));
  EXPECT_EQ(Hex(S_OK), Hex(started_by_it)) << "a thread the device thread started then";
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlOnNewThread()))
      << "a thread the platform thread started then";
}

TEST(ContextStack, TheContextActivatedLastServesAndTheOneBelowWaitsForItsTakeBack) {
  ServedClass simulator(Served::kSimulator);
  ASSERT_EQ(Hex(S_OK), Hex(simulator.activation()));
  {
    fake::FakeControlRegistration registration;
    EXPECT_EQ(Hex(S_OK), Hex(CreateControlHere()));
    EXPECT_EQ(1u, registration.CreatedCount()) << "the fake's context, activated last, serves";
    CashChangerSimDeactivate();  // refused: the fake's context is above the simulator's
    EXPECT_EQ(Hex(S_OK), Hex(CreateControlOnNewThread()));
    EXPECT_EQ(2u, registration.CreatedCount()) << "a new thread starts with the fake's context";
  }
  EXPECT_EQ(Hex(S_OK), Hex(CreateControlHere())) << "the simulator's context is active again";
  EXPECT_EQ(Hex(CO_E_OBJISREG), Hex(CashChangerSimActivate(0)));
  CashChangerSimDeactivate();
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlHere()));
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlOnNewThread()));
}

TEST(SimulatorActivation, IsTakenBackOnlyOnTheThreadThatMadeIt) {
  ServedClass served(Served::kSimulator);
  ASSERT_EQ(Hex(S_OK), Hex(served.activation()));
  ApartmentThread other([] { CashChangerSimDeactivate(); });
  other.Join();
  EXPECT_EQ(Hex(S_OK), Hex(CreateControlHere()));
  EXPECT_EQ(Hex(S_OK), Hex(CreateControlOnNewThread()));
  EXPECT_EQ(Hex(CO_E_OBJISREG), Hex(CashChangerSimActivate(0))) << "still active";
  served.TakeBack();
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlHere()));
  EXPECT_EQ(Hex(S_OK), Hex(CashChangerSimActivate(0))) << "taken back: it may be made again";
  CashChangerSimDeactivate();
}

TEST(SimulatorActivation, WorkerEventsLastAsLongAsTheActivationThatChoseThem) {
  { ServedClass worker(Served::kSimulatorWorkerEvents); }
  ServedClass served(Served::kSimulator);
  ASSERT_EQ(Hex(S_OK), Hex(served.activation()));
  const ControlUse use = UseJammingSimulatorOnNewThread();
  ASSERT_EQ(Hex(S_OK), Hex(use.creation));
  ASSERT_FALSE(use.events.empty());
  EXPECT_EQ(use.events[0].thread, use.thread) << "through the message queue again";
}

struct NoManifestCase {
  std::string name;
  std::wstring file;  // in the program's folder
};

class WithoutAClassManifest : public testing::TestWithParam<NoManifestCase> {};

TEST_P(WithoutAClassManifest, NothingIsActivatedAndTheClassStaysUnregistered) {
  class_context::ActiveClassContext context;
  const HRESULT hr = context.Activate(torvane_cli::BesideProgram(GetParam().file.c_str()));
  EXPECT_TRUE(FAILED(hr)) << Hex(hr);
  EXPECT_FALSE(context.active());
  EXPECT_FALSE(context.Deactivate());
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlHere()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, WithoutAClassManifest,
    testing::Values(NoManifestCase{"MissingFile", L"no_such_class.dll"},
                    NoManifestCase{"DllWithoutOne", L"flutter_windows.dll"}),
    torvane_test::CaseName<NoManifestCase>);

}  // namespace
}  // namespace activation_test
