// The DLL's counts and its device.
#include "com/module.h"

#include <atomic>

namespace cash_changer_sim {
namespace {

// Holds the module handle, two atomic counts and the device. ModuleInUse reads the counts one
// after the other, so its answer is only a snapshot while other threads create or release objects.
HINSTANCE g_instance = nullptr;
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

}  // namespace

HINSTANCE ModuleInstance() { return g_instance; }

void SetModuleInstance(HINSTANCE instance) { g_instance = instance; }

void ObjectCreated() { ++g_objects; }

void ObjectDestroyed() { --g_objects; }

void LockModule() { ++g_locks; }

void UnlockModule() { --g_locks; }

bool ModuleInUse() { return g_objects.load() != 0 || g_locks.load() != 0; }

Device& TheDevice() {
  // Built by the first caller; C++ makes other threads wait until that is done.
  static Device device;
  return device;
}

}  // namespace cash_changer_sim
