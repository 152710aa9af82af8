// ServedClass: one of the classes that serve the control's CLSID without the registry, activated
// on the test's thread for the object's life (or until TakeBack): the simulator
// (CashChangerSimActivate, with or without worker events, the device reset before and after),
// the fake control (FakeControlRegistration, creating or refusing), and the torvane command's
// refusing class of --no-device (torvane_no_device.dll beside the test program).
#ifndef TORVANE_TESTS_CLASS_ACTIVATION_SERVED_CLASS_H_
#define TORVANE_TESTS_CLASS_ACTIVATION_SERVED_CLASS_H_

#include <windows.h>

#include <memory>

#include "fake_cash_changer.h"
#include "no_device.h"
#include "sim_com_support.h"

namespace activation_test {

enum class Served {
  kSimulator,              // events through the creating thread's message queue
  kSimulatorWorkerEvents,  // events from each control's worker thread
  kFake,
  kRefusingFake,  // the fake's class refusing creation with E_ACCESSDENIED
  kNoDevice,      // --no-device: CLASS_E_CLASSNOTAVAILABLE
};

class ServedClass {
 public:
  explicit ServedClass(Served served);
  ~ServedClass();
  ServedClass(const ServedClass&) = delete;
  ServedClass& operator=(const ServedClass&) = delete;

  // What the activation answered.
  HRESULT activation() const { return activation_; }
  // The fake's registration (kFake, kRefusingFake), until TakeBack.
  fake::FakeControlRegistration* registration() { return registration_.get(); }
  // Takes the class back now, on this thread.
  void TakeBack();

 private:
  HRESULT activation_ = E_UNEXPECTED;
  std::unique_ptr<sim_test::ScopedActivation> simulator_;
  std::unique_ptr<fake::FakeControlRegistration> registration_;
  std::unique_ptr<torvane_cli::RefusedControlClass> refusing_;
};

}  // namespace activation_test

#endif  // TORVANE_TESTS_CLASS_ACTIVATION_SERVED_CLASS_H_
