// Activating and taking back each served class.
#include "served_class.h"

#include "module_path.h"

namespace activation_test {

// Each kind fills just one of the three pointers, the one TakeBack will then release. The refusing
// kinds still answer S_OK here, because the refusal comes later, from CoCreateInstance.
ServedClass::ServedClass(Served served) {
  switch (served) {
    case Served::kSimulator:
    case Served::kSimulatorWorkerEvents:
      simulator_ = std::make_unique<sim_test::ScopedActivation>(
          served == Served::kSimulatorWorkerEvents ? CASH_CHANGER_SIM_WORKER_EVENTS : 0);
      activation_ = simulator_->result();
      break;
    case Served::kFake:
      registration_ = std::make_unique<fake::FakeControlRegistration>();
      activation_ = S_OK;  // a failure fails the test inside the registration
      break;
    case Served::kRefusingFake:
      registration_ = std::make_unique<fake::FakeControlRegistration>(
          fake::FakeControlRegistration::Mode::kRefusesCreation, E_ACCESSDENIED);
      activation_ = S_OK;
      break;
    case Served::kNoDevice:
      refusing_ = std::make_unique<torvane_cli::RefusedControlClass>();
      activation_ = refusing_->Activate(torvane_cli::BesideProgram(torvane_cli::kNoDeviceDll));
      break;
  }
}

ServedClass::~ServedClass() { TakeBack(); }

// Resetting an empty pointer does nothing, so the destructor may call this again after a test has.
// It must run on the constructing thread, since the simulator's deactivation is refused on
// another.
void ServedClass::TakeBack() {
  simulator_.reset();
  registration_.reset();
  refusing_.reset();
}

}  // namespace activation_test
