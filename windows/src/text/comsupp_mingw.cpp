// The out-of-line helpers of the COM support classes (_bstr_t, _com_error) that MSVC's runtime
// provides and mingw-w64 does not (mingw-w64's headers define _com_issue_error inline themselves).
// Compiled only in MinGW builds.
#include <windows.h>
#include <comdef.h>
#include <comutil.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <memory>
#include <new>
#include <string>

namespace {

// The HRESULT of the Win32 error that a failed conversion call left; never a success code.
HRESULT LastErrorResult() {
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID riid) {
  Microsoft::WRL::ComPtr<IErrorInfo> info;
  Microsoft::WRL::ComPtr<ISupportErrorInfo> support;
  if (object != nullptr &&
      SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo,
                                       reinterpret_cast<void**>(support.GetAddressOf()))) &&
      (support->InterfaceSupportsErrorInfo(riid) != S_OK ||
       ::GetErrorInfo(0, info.GetAddressOf()) != S_OK)) {
    info.Reset();
  }
  throw _com_error(hr, info.Detach());  // takes the error object's reference over
}

namespace _com_util {

BSTR WINAPI ConvertStringToBSTR(const char* source) {
  if (source == nullptr) return nullptr;
  const int wide_length = ::MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
  if (wide_length == 0) _com_issue_error(LastErrorResult());
  std::wstring wide;
  try {
    wide.resize(static_cast<size_t>(wide_length));
  } catch (const std::bad_alloc&) {
    _com_issue_error(E_OUTOFMEMORY);
  }
  if (::MultiByteToWideChar(CP_ACP, 0, source, -1, wide.data(), wide_length) == 0) {
    _com_issue_error(LastErrorResult());
  }
  BSTR bstr = ::SysAllocString(wide.c_str());
  if (bstr == nullptr) _com_issue_error(E_OUTOFMEMORY);
  return bstr;
}

// The narrow copy belongs to the _bstr_t that asked for it, which frees it with delete[].
char* WINAPI ConvertBSTRToString(BSTR source) {
  if (source == nullptr) return nullptr;
  const int size = ::WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, nullptr);
  if (size == 0) _com_issue_error(LastErrorResult());
  std::unique_ptr<char[]> narrow(new (std::nothrow) char[static_cast<size_t>(size)]);
  if (!narrow) _com_issue_error(E_OUTOFMEMORY);
  if (::WideCharToMultiByte(CP_ACP, 0, source, -1, narrow.get(), size, nullptr, nullptr) == 0) {
    _com_issue_error(LastErrorResult());
  }
  return narrow.release();
}

}  // namespace _com_util
