// The export macro of the engine's C API: the engine exports these functions, a plugin imports them.
#ifndef DEVKIT_FLUTTER_INCLUDE_FLUTTER_EXPORT_H_
#define DEVKIT_FLUTTER_INCLUDE_FLUTTER_EXPORT_H_

#ifdef FLUTTER_DESKTOP_LIBRARY
// Building the engine itself.
#ifdef _WIN32
#define FLUTTER_EXPORT __declspec(dllexport)
#else
#define FLUTTER_EXPORT __attribute__((visibility("default")))
#endif
#else
// Building a client (a plugin or a runner) of the engine.
#ifdef _WIN32
#define FLUTTER_EXPORT __declspec(dllimport)
#else
#define FLUTTER_EXPORT
#endif
#endif

#endif  // DEVKIT_FLUTTER_INCLUDE_FLUTTER_EXPORT_H_
