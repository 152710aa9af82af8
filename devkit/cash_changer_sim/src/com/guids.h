// The COM identities the simulated control answers to: the control's class, its dual interfaces
// (the chain from the one that declares the members to the current one), its events
// dispinterface, and its ProgIDs.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_GUIDS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_GUIDS_H_

#include <windows.h>

namespace cash_changer_sim {

inline constexpr CLSID kControlClsid = {
    0xCCB90032, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};
inline constexpr wchar_t kControlClsidText[] = L"{CCB90032-B81E-11D2-AB74-0040054C3719}";

// The current (version-independent) dual interface, and the one that declares the members.
inline constexpr IID kControlIid = {
    0xCCB95031, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};
inline constexpr IID kControl15Iid = {
    0xCCB91031, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};
// The dual interfaces between them in the chain: statistics, firmware, the 1.11 members. Every one
// answers with the same table.
inline constexpr IID kControl18Iid = {
    0xCCB92031, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};
inline constexpr IID kControl19Iid = {
    0xCCB93031, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};
inline constexpr IID kControl111Iid = {
    0xCCB94031, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};

// Whether `iid` is one of the control's dual interfaces.
inline bool IsControlInterface(REFIID iid) {
  return IsEqualIID(iid, kControlIid) || IsEqualIID(iid, kControl15Iid) ||
         IsEqualIID(iid, kControl18Iid) || IsEqualIID(iid, kControl19Iid) ||
         IsEqualIID(iid, kControl111Iid);
}

// _IOPOSCashChangerEvents.
inline constexpr IID kEventsIid = {
    0xCCB90033, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};

inline constexpr DISPID kDataEventId = 1;
inline constexpr DISPID kDirectIOEventId = 2;
inline constexpr DISPID kStatusUpdateEventId = 5;

inline constexpr wchar_t kProgId[] = L"OPOS.CashChanger.1.16";
inline constexpr wchar_t kVersionIndependentProgId[] = L"OPOS.CashChanger";

// The source of the simulator's COM error reports.
inline constexpr wchar_t kErrorSource[] = L"OPOS.CashChanger";

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_GUIDS_H_
