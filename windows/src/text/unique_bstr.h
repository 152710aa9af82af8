// UniqueBstr: the one owner of a BSTR. Frees it with SysFreeString when it goes, unless the BSTR was
// released to another owner. Passing Out() to a control call as an in/out argument keeps ownership
// right when the control replaces the string: whatever the pointer holds afterwards is what gets
// freed.
#ifndef TORVANE_WINDOWS_SRC_TEXT_UNIQUE_BSTR_H_
#define TORVANE_WINDOWS_SRC_TEXT_UNIQUE_BSTR_H_

#include <windows.h>
#include <oleauto.h>

namespace torvane {

class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(BSTR owned) : bstr_(owned) {}
  ~UniqueBstr() { Reset(); }

  UniqueBstr(UniqueBstr&& other) noexcept : bstr_(other.Release()) {}
  UniqueBstr& operator=(UniqueBstr&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;

  BSTR Get() const { return bstr_; }
  // The address of the held BSTR, for an in/out argument. The BSTR stays owned here.
  BSTR* Out() { return &bstr_; }
  // Gives the BSTR up to the caller, who frees it.
  BSTR Release() {
    BSTR released = bstr_;
    bstr_ = nullptr;
    return released;
  }
  void Reset(BSTR owned = nullptr) {
    if (bstr_ != nullptr) ::SysFreeString(bstr_);
    bstr_ = owned;
  }

 private:
  BSTR bstr_ = nullptr;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_TEXT_UNIQUE_BSTR_H_
