// Making, activating, and taking back a class manifest's activation context.
#include "class_context.h"

#include <objbase.h>

namespace class_context {
namespace {

HRESULT LastErrorResult() {
  const DWORD error = ::GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// Whether `context` is the calling thread's current activation context.
bool IsCurrent(HANDLE context) {
  HANDLE current = nullptr;
  if (!::GetCurrentActCtx(&current)) return false;
  const bool same = current == context;
  if (current != nullptr) ::ReleaseActCtx(current);
  return same;
}

}  // namespace

ActiveClassContext::~ActiveClassContext() {
  if (Deactivate() || !active()) return;
  ::ReleaseActCtx(context_);
  context_ = INVALID_HANDLE_VALUE;
}

HRESULT ActiveClassContext::Activate(const std::wstring& dll_path) {
  if (active()) return CO_E_OBJISREG;
  ACTCTXW description = {};
  description.cbSize = sizeof(description);
  description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  description.lpSource = dll_path.c_str();
  description.lpResourceName = MAKEINTRESOURCEW(TORVANE_CLASS_MANIFEST_ID);
  HANDLE context = ::CreateActCtxW(&description);
  if (context == INVALID_HANDLE_VALUE) return LastErrorResult();
  ULONG_PTR cookie = 0;
  if (!::ActivateActCtx(context, &cookie)) {
    const HRESULT hr = LastErrorResult();
    ::ReleaseActCtx(context);
    return hr;
  }
  context_ = context;
  cookie_ = cookie;
  thread_ = ::GetCurrentThreadId();
  return S_OK;
}

bool ActiveClassContext::Deactivate() {
  if (!active() || thread_ != ::GetCurrentThreadId() || !IsCurrent(context_)) return false;
  if (!::DeactivateActCtx(0, cookie_)) return false;
  ::ReleaseActCtx(context_);
  context_ = INVALID_HANDLE_VALUE;
  cookie_ = 0;
  thread_ = 0;
  return true;
}

}  // namespace class_context
