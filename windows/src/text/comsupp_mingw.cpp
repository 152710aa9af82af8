// The out-of-line helpers of the COM support classes (_bstr_t, _com_error) that MSVC's runtime
// provides and mingw-w64 does not (mingw-w64's headers define _com_issue_error inline themselves).
// Compiled only in MinGW builds.
#include <windows.h>
#include <comdef.h>
#include <comutil.h>
#include <oleauto.h>

#include <new>

namespace {

// The HRESULT of the Win32 error that a failed conversion call left; never a success code.
HRESULT LastErrorResult() {
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID riid) {
  IErrorInfo* info = nullptr;
  ISupportErrorInfo* support = nullptr;
  if (object != nullptr &&
      SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo,
                                       reinterpret_cast<void**>(&support)))) {
    if (support->InterfaceSupportsErrorInfo(riid) != S_OK || ::GetErrorInfo(0, &info) != S_OK) {
      info = nullptr;
    }
    support->Release();
  }
  throw _com_error(hr, info);  // takes the error object's reference over
}

namespace _com_util {

BSTR WINAPI ConvertStringToBSTR(const char* source) {
  if (source == nullptr) return nullptr;
  const int wide_length = ::MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
  if (wide_length == 0) _com_issue_error(LastErrorResult());
  wchar_t* wide = new (std::nothrow) wchar_t[static_cast<size_t>(wide_length)];
  if (wide == nullptr) _com_issue_error(E_OUTOFMEMORY);
  if (::MultiByteToWideChar(CP_ACP, 0, source, -1, wide, wide_length) == 0) {
    const HRESULT hr = LastErrorResult();
    delete[] wide;
    _com_issue_error(hr);
  }
  BSTR bstr = ::SysAllocString(wide);
  delete[] wide;
  if (bstr == nullptr) _com_issue_error(E_OUTOFMEMORY);
  return bstr;
}

char* WINAPI ConvertBSTRToString(BSTR source) {
  if (source == nullptr) return nullptr;
  const int size = ::WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, nullptr);
  if (size == 0) _com_issue_error(LastErrorResult());
  char* narrow = new (std::nothrow) char[static_cast<size_t>(size)];
  if (narrow == nullptr) _com_issue_error(E_OUTOFMEMORY);
  if (::WideCharToMultiByte(CP_ACP, 0, source, -1, narrow, size, nullptr, nullptr) == 0) {
    const HRESULT hr = LastErrorResult();
    delete[] narrow;
    _com_issue_error(hr);
  }
  return narrow;
}

}  // namespace _com_util
