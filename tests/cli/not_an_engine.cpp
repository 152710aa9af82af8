// A DLL that stands for a Flutter SDK's own flutter_windows.dll in the command's tests: it loads,
// but has none of the driver API.
#include <windows.h>

extern "C" __declspec(dllexport) int FlutterDesktopEngineCreateStandIn() { return 0; }
