// Where a module of the process was loaded from: the full path of its file, however long.
#ifndef DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_MODULE_PATH_H_
#define DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_MODULE_PATH_H_

#include <windows.h>

#include <string>

namespace devkit_support {

// The full path of the file of `module` (null: the program's); empty when it cannot be read.
std::wstring ModuleFilePath(HMODULE module);

}  // namespace devkit_support

#endif  // DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_MODULE_PATH_H_
