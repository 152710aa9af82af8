// Loading a DLL by its full path and finding its exported functions by name, each into a typed
// function pointer.
#ifndef DEVKIT_CLI_DLL_FUNCTIONS_H_
#define DEVKIT_CLI_DLL_FUNCTIONS_H_

#include <windows.h>

#include <string>

namespace torvane_cli {

// LoadLibraryExW with the DLL's own folder searched for what it imports. Null on failure, with
// *error saying why.
HMODULE LoadDll(const std::wstring& path, std::string* error);

// The export `name` of `module` as a function pointer of type F; false (and `name` added to
// *missing) when there is none.
template <typename F>
bool FindFunction(HMODULE module, const char* name, F* function, std::string* missing) {
  FARPROC found = ::GetProcAddress(module, name);
  if (found == nullptr) {
    if (!missing->empty()) missing->append(", ");
    missing->append(name);
    *function = nullptr;
    return false;
  }
  // Through void (*)(), which converts to and from every function pointer type.
  *function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(found));
  return true;
}

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_DLL_FUNCTIONS_H_
