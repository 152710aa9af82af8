// The classes served without the registry, across threads, as the plugin's device thread meets
// them: each activated on the test's thread (the platform thread), the control is found by
// CoCreateInstance on a single-threaded apartment started afterwards, and lives there: the object
// is the control itself, not a proxy into the platform thread's apartment, its members answer
// there while the platform thread waits without pumping, and its events reach a sink there (or
// from the control's own worker, when asked for). The refusing classes refuse there with their
// own HRESULT. Without a class, and on a thread started after it was taken back, the class is not
// registered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "apartment_thread.h"
#include "case_name.h"
#include "control_use.h"
#include "hresult_text.h"
#include "served_class.h"

namespace activation_test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using torvane_test::Hex;

TEST(NoServedClass, TheControlIsNotRegisteredOnAnyThread) {
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlHere())) << "the platform thread";
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlOnNewThread())) << "a new thread";
}

struct CreationCase {
  std::string name;
  Served served;
  HRESULT creation;  // what CoCreateInstance answers on a thread started after the activation
};

class ServedClassTest : public testing::TestWithParam<CreationCase> {};

TEST_P(ServedClassTest, IsFoundOnAThreadStartedAfterItAndGoneFromOneStartedAfterItsTakeBack) {
  ServedClass served(GetParam().served);
  ASSERT_EQ(Hex(S_OK), Hex(served.activation()));
  EXPECT_EQ(Hex(GetParam().creation), Hex(CreateControlOnNewThread()));
  EXPECT_EQ(Hex(GetParam().creation), Hex(CreateControlHere())) << "the platform thread";
  served.TakeBack();
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlOnNewThread()));
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateControlHere())) << "the platform thread";
}

INSTANTIATE_TEST_SUITE_P(
    EveryClass, ServedClassTest,
    testing::Values(CreationCase{"Simulator", Served::kSimulator, S_OK},
                    CreationCase{"SimulatorWithWorkerEvents", Served::kSimulatorWorkerEvents, S_OK},
                    CreationCase{"Fake", Served::kFake, S_OK},
                    CreationCase{"RefusingFake", Served::kRefusingFake, E_ACCESSDENIED},
                    CreationCase{"NoDevice", Served::kNoDevice, CLASS_E_CLASSNOTAVAILABLE}),
    torvane_test::CaseName<CreationCase>);

// The simulator's control on a device thread: a jam fires StatusUpdateEvent 31, through that
// thread's message queue or from the control's worker.
struct SimulatorCase {
  std::string name;
  Served served;
  bool worker_events;
};

class SimulatorOnADeviceThread : public testing::TestWithParam<SimulatorCase> {};

TEST_P(SimulatorOnADeviceThread, LivesThereAndFiresItsEventsThereOrFromItsWorker) {
  ServedClass served(GetParam().served);
  ASSERT_EQ(Hex(S_OK), Hex(served.activation()));
  const ControlUse use = UseJammingSimulatorOnNewThread();

  ASSERT_EQ(Hex(S_OK), Hex(use.creation));
  EXPECT_NE(use.thread, ::GetCurrentThreadId());
  EXPECT_EQ(Hex(E_NOINTERFACE), Hex(use.multi_qi)) << "a proxy, not the control itself";
  EXPECT_THAT(use.failures, IsEmpty());
  ASSERT_THAT(use.events, ElementsAre(Field(&sim_test::SeenEvent::number, 31)));
  const DWORD fired_on = use.events[0].thread;
  if (GetParam().worker_events) {
    EXPECT_NE(fired_on, use.thread) << "the worker fires them";
    EXPECT_NE(fired_on, ::GetCurrentThreadId()) << "the worker fires them";
  } else {
    EXPECT_EQ(fired_on, use.thread) << "through the device thread's message queue";
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothEventThreads, SimulatorOnADeviceThread,
    testing::Values(SimulatorCase{"MessageQueue", Served::kSimulator, false},
                    SimulatorCase{"WorkerEvents", Served::kSimulatorWorkerEvents, true}),
    torvane_test::CaseName<SimulatorCase>);

// The fake on a device thread is the very fake the registration made; a member it runs records
// its thread and fires an event from inside the call, as a control may.
TEST(FakeOnADeviceThread, IsTheRegistrationsFakeAndRunsItsMembersAndEventsThere) {
  ServedClass served(Served::kFake);
  fake::FakeControlRegistration& registration = *served.registration();
  DWORD member_thread = 0;
  registration.Next().OnCall("ClaimDevice", [&member_thread](fake::FakeCashChanger& control) {
    member_thread = ::GetCurrentThreadId();
    control.FireStatusUpdateEvent(31);
  });
  ControlUse use;
  ApartmentThread device([&use] { use = UseControl(nullptr); });
  device.Join();

  ASSERT_EQ(Hex(S_OK), Hex(use.creation));
  ASSERT_EQ(1u, registration.CreatedCount());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(
                static_cast<IUnknown*>(static_cast<IDispatch*>(registration.Created(0)))),
            use.identity);
  EXPECT_EQ(Hex(E_NOINTERFACE), Hex(use.multi_qi));
  EXPECT_THAT(use.failures, IsEmpty());
  EXPECT_NE(use.thread, ::GetCurrentThreadId());
  EXPECT_EQ(member_thread, use.thread);
  EXPECT_THAT(registration.Created(0)->Calls(),
              ElementsAre("Open(\"CashChanger\")", "ClaimDevice(1000)", "DeviceEnabled=-1",
                          "Close()"));
  ASSERT_THAT(use.events, ElementsAre(Field(&sim_test::SeenEvent::number, 31)));
  EXPECT_EQ(use.events[0].thread, use.thread);
}

}  // namespace
}  // namespace activation_test
