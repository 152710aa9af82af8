// The path of a module's file: the program's, and a DLL's by its handle.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "devkit_support/module_path.h"

namespace devkit_support_test {
namespace {

// The file name at the end of `path`.
std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
}

bool SameIgnoringCase(const std::wstring& a, const wchar_t* b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

TEST(ModuleFilePath, IsTheFullPathOfTheModulesFile) {
  const std::wstring program = devkit_support::ModuleFilePath(nullptr);
  EXPECT_TRUE(SameIgnoringCase(FileName(program), L"devkit_support_test.exe")) << program.size();
  EXPECT_NE(::GetFileAttributesW(program.c_str()), INVALID_FILE_ATTRIBUTES);
  const std::wstring kernel = devkit_support::ModuleFilePath(::GetModuleHandleW(L"kernel32.dll"));
  EXPECT_TRUE(SameIgnoringCase(FileName(kernel), L"kernel32.dll")) << kernel.size();
}

TEST(ModuleFilePath, IsEmptyForAHandleThatIsNoModule) {
  int not_a_module = 0;
  EXPECT_EQ(devkit_support::ModuleFilePath(reinterpret_cast<HMODULE>(&not_a_module)),
            std::wstring());
}

}  // namespace
}  // namespace devkit_support_test
