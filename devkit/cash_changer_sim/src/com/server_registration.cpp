// Writing and removing the registry entries.
#include "com/server_registration.h"

#include <olectl.h>

#include <string>

#include "com/module.h"
#include "devkit_support/control_identities.h"
#include "devkit_support/module_path.h"

namespace cash_changer_sim {
namespace {

using devkit_support::kControlClsidText;
using devkit_support::kProgId;
using devkit_support::kVersionIndependentProgId;

// Writes, checks and removes the server's registry entries through small helpers that work on one
// key under HKEY_CLASSES_ROOT at a time. Registering is a chain of writes that ends at the first
// failure and leaves the earlier ones in place. Unregistering first reads back which DLL the class
// names, so that a foreign server is refused before anything is deleted, and only then turns to
// the ProgIDs.
constexpr wchar_t kDescription[] = L"OPOS CashChanger control (torvane simulator)";

std::wstring ClassKey() { return std::wstring(L"CLSID\\") + kControlClsidText; }

std::wstring ModulePath() { return devkit_support::ModuleFilePath(ModuleInstance()); }

std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A null name sets the key's default value. Missing parent keys are created on the way, and an
// existing value is replaced.
bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size is in bytes and includes the terminating null: "abc" gives (3 + 1) * 2 = 8.
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const bool set = ::RegSetValueExW(handle, name, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.c_str()),
                                    bytes) == ERROR_SUCCESS;
  ::RegCloseKey(handle);
  return set;
}

// The value, or nothing when the key or value is missing.
bool GetValue(const std::wstring& key, const wchar_t* name, std::wstring* value) {
  wchar_t buffer[1024];
  // One character is held back for the terminator: 2046 of the 2048 bytes may be filled, so the
  // index written below is at most 1023. A longer value makes the query fail.
  DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
  DWORD type = 0;
  HKEY handle = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &handle) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LONG status =
      ::RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  ::RegCloseKey(handle);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // The registry may hold a string without its terminating null, so one is put after the data
  // read.
  buffer[bytes / sizeof(wchar_t)] = L'\0';
  *value = buffer;
  return true;
}

bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(handle);
  return true;
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // An ordinal comparison does not depend on the user's locale.
  return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool DeleteTree(const std::wstring& key) {
  const LONG status = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
  // What counts is that the key is gone: when RegDeleteKeyW finds nothing left to delete,
  // KeyExists still turns that into success.
  return ::RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS || !KeyExists(key);
}

// Removes a ProgID that names the control's class.
bool DeleteProgId(const wchar_t* prog_id) {
  std::wstring clsid;
  const std::wstring key = std::wstring(prog_id) + L"\\CLSID";
  // A ProgID that is missing or names another class is left alone, and that counts as success.
  if (!GetValue(key, nullptr, &clsid) || !SameIgnoringCase(clsid, kControlClsidText)) return true;
  return DeleteTree(prog_id);
}

}  // namespace

HRESULT RegisterServer() {
  const std::wstring path = ModulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  const std::wstring key = ClassKey();
  const std::wstring clsid = kControlClsidText;
  const std::wstring version_independent = kVersionIndependentProgId;
  const bool written =
      SetValue(key, nullptr, kDescription) &&
      SetValue(key + L"\\InprocServer32", nullptr, path) &&
      SetValue(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
      SetValue(key + L"\\ProgID", nullptr, kProgId) &&
      SetValue(key + L"\\VersionIndependentProgID", nullptr, version_independent) &&
      SetValue(kProgId, nullptr, kDescription) &&
      SetValue(std::wstring(kProgId) + L"\\CLSID", nullptr, clsid) &&
      SetValue(version_independent, nullptr, kDescription) &&
      SetValue(version_independent + L"\\CLSID", nullptr, clsid) &&
      SetValue(version_independent + L"\\CurVer", nullptr, kProgId);
  return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServer() {
  const std::wstring key = ClassKey();
  std::wstring server;
  if (GetValue(key + L"\\InprocServer32", nullptr, &server)) {
    // Only the file names are compared, so a copy of the DLL in another folder can remove the
    // entry. An unknown module path gives an empty name, which matches no real one.
    if (!SameIgnoringCase(FileName(server), FileName(ModulePath()))) return SELFREG_E_CLASS;
    if (!DeleteTree(key)) return SELFREG_E_CLASS;
  } else if (KeyExists(key)) {
    // The class is there but its server cannot be read, so whose it is cannot be told and it
    // stays.
    return SELFREG_E_CLASS;
  }
  // Reached also when the class key was already absent, so a repeated call still answers S_OK.
  const bool removed = DeleteProgId(kProgId) && DeleteProgId(kVersionIndependentProgId);
  return removed ? S_OK : SELFREG_E_CLASS;
}

}  // namespace cash_changer_sim
