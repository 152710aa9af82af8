// The driver API: what a test or a tool uses to play the app's side of an engine.

#include "engine_driver.h"

#include <objbase.h>
#include <windows.h>

#include "engine.h"

// Gives a test or tool plain functions over one engine handle: create it, load a plugin DLL
// against its registrar, deliver messages, fetch replies by id and read back what was sent by
// index. The pump functions dispatch the calling thread's window messages between those steps.
// Functions that take an engine accept null and then do nothing or return null, false, 0 or -1.
// Create and destroy belong on the same thread, because COM initialization is counted per thread.
EngineDriverRef EngineDriverCreate(void) {
  // As a runner does: the platform thread is a single-threaded apartment. S_FALSE (already one)
  // also needs the balancing CoUninitialize; a thread in another apartment keeps it.
  HRESULT com_initialization = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  auto* engine = new EngineDriverEngine();
  engine->set_com_initialization(com_initialization);
  return engine;
}

void EngineDriverDestroy(EngineDriverRef engine) {
  if (!engine) {
    return;
  }
  HRESULT com_initialization = engine->com_initialization();
  delete engine;
  // As at the end of a runner's wWinMain, whose loop took the WM_QUIT of a closed window: one
  // left in the queue would end the next loop of this thread at once.
  MSG quit;
  while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  if (SUCCEEDED(com_initialization)) {
    ::CoUninitialize();
  }
}

FlutterDesktopPluginRegistrarRef EngineDriverGetRegistrar(EngineDriverRef engine) {
  if (!engine || engine->registrar_destroyed()) {
    return nullptr;
  }
  return engine->registrar();
}

void EngineDriverDestroyRegistrar(EngineDriverRef engine) {
  if (engine) {
    engine->DestroyRegistrar();
  }
}

HMODULE EngineDriverLoadPlugin(EngineDriverRef engine,
                               const wchar_t* dll_path,
                               const char* register_function) {
  // Refused before the DLL is loaded, since registration needs a registrar that still exists.
  if (!engine || engine->registrar_destroyed() || !dll_path || !register_function) {
    return nullptr;
  }
  HMODULE module = ::LoadLibraryW(dll_path);
  if (!module) {
    return nullptr;
  }
  using RegisterFunction = void (*)(FlutterDesktopPluginRegistrarRef);
  // The step through void* avoids a direct cast between unrelated function pointer types, which
  // compilers may warn about.
  auto registration =
      reinterpret_cast<RegisterFunction>(reinterpret_cast<void*>(::GetProcAddress(module, register_function)));
  if (!registration) {
    ::FreeLibrary(module);
    return nullptr;
  }
  // Runs on the calling thread before this function returns. The load's reference is kept on
  // success, so the plugin's code stays mapped for the callbacks it registers; the caller gets the
  // handle.
  registration(engine->registrar());
  return module;
}

int64_t EngineDriverSendMessage(EngineDriverRef engine,
                                const char* channel,
                                const uint8_t* message,
                                size_t message_size) {
  return engine ? engine->Send(channel, message, message_size) : -1;
}

int64_t EngineDriverPostMessage(EngineDriverRef engine,
                                const char* channel,
                                const uint8_t* message,
                                size_t message_size) {
  return engine ? engine->Post(channel, message, message_size) : -1;
}

int64_t EngineDriverSendMessageNow(EngineDriverRef engine,
                                   const char* channel,
                                   const uint8_t* message,
                                   size_t message_size) {
  return engine ? engine->Deliver(channel, message, message_size) : -1;
}

bool EngineDriverPostClose(EngineDriverRef engine) {
  return engine && engine->PostClose();
}

bool EngineDriverGetReply(EngineDriverRef engine,
                          int64_t id,
                          const uint8_t** reply,
                          size_t* reply_size) {
  return engine && engine->GetReply(id, reply, reply_size);
}

uint64_t EngineDriverReplySequence(EngineDriverRef engine, int64_t id) {
  return engine ? engine->ReplySequence(id) : 0;
}

uint64_t EngineDriverSentMessageSequence(EngineDriverRef engine, size_t index) {
  return engine ? engine->SentSequence(index) : 0;
}

bool EngineDriverReleaseReply(EngineDriverRef engine, int64_t id) {
  return engine && engine->ReleaseReply(id);
}

size_t EngineDriverSentMessageCount(EngineDriverRef engine) {
  return engine ? engine->SentCount() : 0;
}

bool EngineDriverGetSentMessage(EngineDriverRef engine,
                                size_t index,
                                const char** channel,
                                const uint8_t** message,
                                size_t* message_size,
                                DWORD* thread_id) {
  return engine && engine->GetSent(index, channel, message, message_size, thread_id);
}

void EngineDriverClearSentMessages(EngineDriverRef engine) {
  if (engine) {
    engine->ClearSent();
  }
}

size_t EngineDriverSendsAfterShutdown(void) {
  return SendsAfterShutdown();
}

namespace {

// Dispatches the thread's waiting messages; true when a WM_QUIT ended it.
bool PumpWaiting(size_t* dispatched) {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      return true;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
    ++*dispatched;
  }
  return false;
}

}  // namespace

size_t EngineDriverPumpMessages(void) {
  size_t dispatched = 0;
  PumpWaiting(&dispatched);
  return dispatched;
}

void EngineDriverPumpMessagesFor(DWORD milliseconds) {
  const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
  size_t dispatched = 0;
  for (;;) {
    if (PumpWaiting(&dispatched)) {
      return;
    }
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) {
      return;
    }
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
  }
}
