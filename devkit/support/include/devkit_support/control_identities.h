// The COM identities of the OPOS CashChanger control, stated once for the devkit and the tests:
// the control's class, its dual interfaces (the chain from the one that declares the members to
// the current one), its events dispinterface and the DISPIDs of its three events, and its
// ProgIDs. The simulator answers to them, the torvane command's refusing class and control probe
// and the benchmark name them, the tests' fake control answers to them, and the class manifests
// take the class from here: the build reads kControlClsidText's line of this file (see
// devkit/support/CMakeLists.txt). The plugin, which ships alone, keeps its own statement of them.
#ifndef DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_CONTROL_IDENTITIES_H_
#define DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_CONTROL_IDENTITIES_H_

#include <windows.h>
#include <oaidl.h>

#include "devkit_support/guid_text.h"

namespace devkit_support {

// The control's class, as the registry and the class manifests write it.
inline constexpr wchar_t kControlClsidText[] = L"{CCB90032-B81E-11D2-AB74-0040054C3719}";
inline constexpr CLSID kControlClsid = GuidFromText(kControlClsidText);

// The current (version-independent) dual interface, which the plugin queries after creation, and
// the one that declares the members.
inline constexpr IID kControlIid = GuidFromText(L"{CCB95031-B81E-11D2-AB74-0040054C3719}");
inline constexpr IID kControl15Iid = GuidFromText(L"{CCB91031-B81E-11D2-AB74-0040054C3719}");
// The dual interfaces between them in the chain: statistics, firmware, the 1.11 members.
inline constexpr IID kControl18Iid = GuidFromText(L"{CCB92031-B81E-11D2-AB74-0040054C3719}");
inline constexpr IID kControl19Iid = GuidFromText(L"{CCB93031-B81E-11D2-AB74-0040054C3719}");
inline constexpr IID kControl111Iid = GuidFromText(L"{CCB94031-B81E-11D2-AB74-0040054C3719}");

// Whether `iid` is one of the control's dual interfaces.
inline bool IsControlInterface(REFIID iid) {
  return IsEqualIID(iid, kControlIid) || IsEqualIID(iid, kControl15Iid) ||
         IsEqualIID(iid, kControl18Iid) || IsEqualIID(iid, kControl19Iid) ||
         IsEqualIID(iid, kControl111Iid);
}

// _IOPOSCashChangerEvents, the dispinterface of the control's connection point.
inline constexpr IID kEventsIid = GuidFromText(L"{CCB90033-B81E-11D2-AB74-0040054C3719}");

inline constexpr DISPID kDataEventId = 1;
inline constexpr DISPID kDirectIOEventId = 2;
inline constexpr DISPID kStatusUpdateEventId = 5;

inline constexpr wchar_t kProgId[] = L"OPOS.CashChanger.1.16";
inline constexpr wchar_t kVersionIndependentProgId[] = L"OPOS.CashChanger";

}  // namespace devkit_support

#endif  // DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_CONTROL_IDENTITIES_H_
