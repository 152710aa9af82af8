// The messenger of an engine, and its reference count. Below both the engine (which makes it and
// lets its own reference go) and the engine's C API (FlutterDesktopMessengerAddRef/Release): it
// may outlive its engine, and is unavailable (engine == nullptr) from the moment the registrar
// is destroyed.
//
// Its (recursive) mutex guards the engine pointer and is what FlutterDesktopMessengerLock takes;
// it is always taken before the engine's own.
#ifndef DEVKIT_FLUTTER_ENGINE_MESSENGER_H_
#define DEVKIT_FLUTTER_ENGINE_MESSENGER_H_

#include <atomic>
#include <mutex>

struct EngineDriverEngine;

struct FlutterDesktopMessenger {
  std::atomic<long> references{1};
  std::recursive_mutex mutex;
  EngineDriverEngine* engine = nullptr;
};

// One more reference to `messenger` (null: nothing).
void AddMessengerReference(FlutterDesktopMessenger* messenger);
// One reference fewer; the last one deletes it (null: nothing).
void ReleaseMessengerReference(FlutterDesktopMessenger* messenger);

#endif  // DEVKIT_FLUTTER_ENGINE_MESSENGER_H_
