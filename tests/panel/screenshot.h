// A screenshot of one window as a PNG file: the X display's root window (the panel's display,
// Xvfb) cut to the window's rectangle by ImageMagick's import, run as a program of the machine
// that Wine runs on.
#ifndef TORVANE_TESTS_PANEL_SCREENSHOT_H_
#define TORVANE_TESTS_PANEL_SCREENSHOT_H_

#include <windows.h>

#include <string>

namespace panel_test {

// Whether this runs under Wine, where the machine's own programs can be started.
bool CanRunMachinePrograms();

// Saves `window` as the PNG `path` (a Windows path); *error says why not.
bool SaveScreenshot(HWND window, const std::wstring& path, std::string* error);

// The width and height in a PNG file's header; false when the file is not a whole PNG.
bool PngSize(const std::wstring& path, int* width, int* height);

}  // namespace panel_test

#endif  // TORVANE_TESTS_PANEL_SCREENSHOT_H_
