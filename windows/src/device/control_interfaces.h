// The COM identities of the cash changer control: its class, its dual interface, the interface that
// declares the members the plugin uses, and the events dispinterface. Without the control's type
// library the interfaces are declared here with no members of their own: every call goes through
// their IDispatch part, by member name (see cash_changer_control.h).
#ifndef TORVANE_WINDOWS_SRC_DEVICE_CONTROL_INTERFACES_H_
#define TORVANE_WINDOWS_SRC_DEVICE_CONTROL_INTERFACES_H_

#include <windows.h>
#include <oaidl.h>

namespace torvane {

// The control's class.
inline constexpr CLSID kCashChangerClsid = {
    0xccb90032, 0xb81e, 0x11d2, {0xab, 0x74, 0x00, 0x40, 0x05, 0x4c, 0x37, 0x19}};

}  // namespace torvane

// The control's dual interface (the current, version-independent one).
MIDL_INTERFACE("CCB95031-B81E-11D2-AB74-0040054C3719")
IOPOSCashChanger : public IDispatch{};

// The interface that declares every member the plugin calls; its error objects are looked for
// under this IID.
MIDL_INTERFACE("CCB91031-B81E-11D2-AB74-0040054C3719")
IOPOSCashChanger_1_5 : public IDispatch{};

// The events dispinterface that the control calls on every advised sink.
MIDL_INTERFACE("CCB90033-B81E-11D2-AB74-0040054C3719")
_IOPOSCashChangerEvents : public IDispatch{};

#ifdef __CRT_UUID_DECL
__CRT_UUID_DECL(IOPOSCashChanger, 0xccb95031, 0xb81e, 0x11d2, 0xab, 0x74, 0x00, 0x40, 0x05, 0x4c,
                0x37, 0x19)
__CRT_UUID_DECL(IOPOSCashChanger_1_5, 0xccb91031, 0xb81e, 0x11d2, 0xab, 0x74, 0x00, 0x40, 0x05,
                0x4c, 0x37, 0x19)
__CRT_UUID_DECL(_IOPOSCashChangerEvents, 0xccb90033, 0xb81e, 0x11d2, 0xab, 0x74, 0x00, 0x40, 0x05,
                0x4c, 0x37, 0x19)
#endif

#endif  // TORVANE_WINDOWS_SRC_DEVICE_CONTROL_INTERFACES_H_
