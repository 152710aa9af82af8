// Taking the screenshot: Wine's kernel32 gives the file's path on the machine, start.exe /unix
// runs import with it, and the PNG's header is read back.
#include "screenshot.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace panel_test {
namespace {

using UnixFileName = char*(CDECL*)(const wchar_t*);

// Gives null outside Wine, since only Wine's kernel32 exports this function; the callers below
// take that null as the sign that they are not under Wine.
UnixFileName UnixFileNameFunction() {
  HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return nullptr;
  return reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(::GetProcAddress(kernel32, "wine_get_unix_file_name")));
}

// Each byte is widened to unsigned before its shift, so a first byte of 0x80 or more cannot
// overflow a signed int. The bytes 00 00 04 4C give 0x44C, which is 1100.
unsigned ReadBigEndian(const unsigned char* bytes) {
  return (unsigned{bytes[0]} << 24) | (unsigned{bytes[1]} << 16) | (unsigned{bytes[2]} << 8) |
         unsigned{bytes[3]};
}

}  // namespace

bool CanRunMachinePrograms() { return UnixFileNameFunction() != nullptr; }

bool SaveScreenshot(HWND window, const std::wstring& path, std::string* error) {
  UnixFileName unix_file_name = UnixFileNameFunction();
  if (unix_file_name == nullptr) {
    *error = "not under Wine";
    return false;
  }
  // Any older file at this path is deleted first: the wait at the end accepts whatever whole PNG
  // it finds there, so a leftover would pass for the new picture.
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  ::DeleteFileW(full);
  char* unix_path = unix_file_name(full);
  if (unix_path == nullptr) {
    *error = "no path on the machine for the file";
    return false;
  }
  // Copied before the free below, because the returned string is a block of the process heap that
  // the caller must release.
  const std::string target(unix_path);
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  // A window 400 wide and 300 high at left 16, top 20 gives "400x300+16+20".
  const std::string crop = std::to_string(rect.right - rect.left) + "x" +
                           std::to_string(rect.bottom - rect.top) + "+" +
                           std::to_string(rect.left) + "+" + std::to_string(rect.top);
  std::string command =
      "start.exe /wait /unix /usr/bin/import -window root -crop " + crop + " +repage \"" + target +
      "\"";
  // CreateProcessW may write into its command line, so it gets a modifiable buffer.
  std::wstring wide(command.begin(), command.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
    *error = "cannot start import (error " + std::to_string(::GetLastError()) + ")";
    return false;
  }
  ::WaitForSingleObject(process.hProcess, 60000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // start.exe may come back before import has written the file: wait for a whole PNG.
  int width = 0;
  int height = 0;
  // Polls for up to 200 × 50 ms, about 10 s; PngSize fails on a missing or half-written file,
  // which keeps the loop going.
  for (int tries = 0; tries < 200 && !PngSize(full, &width, &height); ++tries) ::Sleep(50);
  if (!PngSize(full, &width, &height)) {
    *error = "import wrote no PNG to " + target;
    return false;
  }
  return true;
}

// Writes *width and *height only on success. A file that cannot be opened reads as empty and fails
// the length check, which also keeps the fixed offsets below in range.
bool PngSize(const std::wstring& path, int* width, int* height) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  const std::vector<unsigned char> header((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
  // A whole file: the header chunk first, the end chunk (its 4 bytes of CRC after it) last.
  if (header.size() < 24 + 12 ||
      std::string(header.end() - 8, header.end() - 4) != "IEND") {
    return false;
  }
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (size_t i = 0; i < sizeof(kSignature); ++i) {
    if (header[i] != kSignature[i]) return false;
  }
  // After the 8 signature bytes come the chunk's 4-byte length, its type at 12, the width at 16
  // and the height at 20.
  if (std::string(header.begin() + 12, header.begin() + 16) != "IHDR") return false;
  *width = static_cast<int>(ReadBigEndian(&header[16]));
  *height = static_cast<int>(ReadBigEndian(&header[20]));
  return true;
}

}  // namespace panel_test
