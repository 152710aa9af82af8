// The simulator's one activation, through the class manifest in its own DLL.
#include "com/class_activation.h"

#include <objbase.h>

#include <atomic>
#include <mutex>
#include <new>

#include "cash_changer_sim.h"
#include "class_context.h"
#include "com/module.h"
#include "devkit_support/module_path.h"

namespace cash_changer_sim {
namespace {

std::mutex g_mutex;
// Made by the activation and deleted by its deactivation; never destroyed at the DLL's unload,
// where no context may be taken back.
class_context::ActiveClassContext* g_context = nullptr;
std::atomic<bool> g_worker_events{false};

}  // namespace

HRESULT ActivateClass(DWORD options) {
  if ((options & ~static_cast<DWORD>(CASH_CHANGER_SIM_WORKER_EVENTS)) != 0) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_context != nullptr) return CO_E_OBJISREG;
  const std::wstring path = devkit_support::ModuleFilePath(ModuleInstance());
  if (path.empty()) return E_UNEXPECTED;
  auto* context = new (std::nothrow) class_context::ActiveClassContext();
  if (context == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = context->Activate(path);
  if (FAILED(hr)) {
    delete context;
    return hr;
  }
  g_worker_events = (options & CASH_CHANGER_SIM_WORKER_EVENTS) != 0;
  LockModule();
  g_context = context;
  return S_OK;
}

void DeactivateClass() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_context == nullptr || !g_context->Deactivate()) return;
  delete g_context;
  g_context = nullptr;
  g_worker_events = false;
  UnlockModule();
}

bool WorkerEventsChosen() { return g_worker_events.load(); }

}  // namespace cash_changer_sim
