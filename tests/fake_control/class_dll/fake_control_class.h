// fake_control_class.dll: the DLL that the fake control's class manifest names, so that
// CoCreateInstance finds the fake through an activation context on every thread. It knows nothing
// of the fakes, which stay in the test program (with GoogleTest, linked once): its
// DllGetClassObject hands out the class object that the program serves through it.
#ifndef TORVANE_TESTS_FAKE_CONTROL_CLASS_DLL_FAKE_CONTROL_CLASS_H_
#define TORVANE_TESTS_FAKE_CONTROL_CLASS_DLL_FAKE_CONTROL_CLASS_H_

#include <windows.h>
#include <unknwn.h>

#ifdef FAKE_CONTROL_CLASS_LIBRARY
#define FAKE_CONTROL_CLASS_EXPORT __declspec(dllexport)
#else
#define FAKE_CONTROL_CLASS_EXPORT __declspec(dllimport)
#endif

// The DLL's file name, for the activation context made from its class manifest.
#define FAKE_CONTROL_CLASS_DLL L"fake_control_class.dll"

extern "C" {

// From now on DllGetClassObject for the control's CLSID answers `factory` (which the DLL holds a
// reference on); null: CLASS_E_CLASSNOTAVAILABLE, and the one served before is released. Safe
// from any thread.
FAKE_CONTROL_CLASS_EXPORT void WINAPI FakeControlClassServe(IClassFactory* factory);

}  // extern "C"

#endif  // TORVANE_TESTS_FAKE_CONTROL_CLASS_DLL_FAKE_CONTROL_CLASS_H_
