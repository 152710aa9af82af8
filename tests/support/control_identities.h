// The COM identities of the cash changer control as the plugin meets them, written once for every
// test: the class the plugin creates, the dual interface it queries after creation, the older dual
// interface that declares the members it uses, the events dispinterface of the control's
// connection point, and the DISPIDs of its events. The fake control answers to them; the
// simulator's tests check that the simulated control does.
#ifndef TORVANE_TESTS_SUPPORT_CONTROL_IDENTITIES_H_
#define TORVANE_TESTS_SUPPORT_CONTROL_IDENTITIES_H_

#include <windows.h>
#include <oaidl.h>

namespace torvane_test {

inline constexpr CLSID kControlClsid = {
    0xCCB90032, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};
inline constexpr IID kControlIid = {
    0xCCB95031, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};
inline constexpr IID kControl15Iid = {
    0xCCB91031, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};
inline constexpr IID kEventsIid = {
    0xCCB90033, 0xB81E, 0x11D2, {0xAB, 0x74, 0x00, 0x40, 0x05, 0x4C, 0x37, 0x19}};

inline constexpr DISPID kDataEventId = 1;
inline constexpr DISPID kDirectIOEventId = 2;
inline constexpr DISPID kStatusUpdateEventId = 5;

}  // namespace torvane_test

#endif  // TORVANE_TESTS_SUPPORT_CONTROL_IDENTITIES_H_
