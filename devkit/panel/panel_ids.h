// What identifies the device panel's window and its controls from outside the program: the window
// class, the control ids (by which the tests and accessibility tools find each control), and the
// panel's one private message. Shared by the panel and its tests.
#ifndef DEVKIT_PANEL_PANEL_IDS_H_
#define DEVKIT_PANEL_PANEL_IDS_H_

#include <windows.h>

namespace torvane_panel {

inline constexpr wchar_t kWindowClass[] = L"TorvaneDevicePanel";

// The rows of the money grid are numbered in the simulator's order of denominations (its stock
// text: coins, then bills, each ascending). Row r's controls are kInsertFirst + r, and
// kStockFirst + r ... kCashBoxFirst + r for its counts. There are at most kMaxRows rows.
inline constexpr int kMaxRows = 64;

enum ControlId : int {
  // Headings and the simulator's state.
  kSimulatorGroup = 100,
  kPipeCaption,
  kPipeText,  // the pipe's name and whether a simulator answers on it
  kControlCaption,
  kControlText,  // the control's state: enabled, claimed, open or closed
  kDepositCaption,
  kDepositText,  // the deposit status
  kDeviceCaption,
  kDeviceText,  // the device status

  // The money grid.
  kMoneyGroup = 200,
  kInsertHeading,  // "&Insert one": its mnemonic moves to the first insert button
  kStockHeading,
  kEscrowHeading,
  kExitHeading,
  kCashBoxHeading,
  kTotalCaption,
  kStockTotal,  // each column's amount
  kEscrowTotal,
  kExitTotal,
  kCashBoxTotal,

  // The actions.
  kTakeButton = 300,
  kJamButton,
  kClearButton,
  kCashBoxOpenButton,
  kCashBoxCloseButton,

  // The simulator's answer to the last action.
  kLastActionCaption = 400,
  kLastActionText,

  kInsertFirst = 1000,
  kStockFirst = kInsertFirst + kMaxRows,
  kEscrowFirst = kStockFirst + kMaxRows,
  kExitFirst = kEscrowFirst + kMaxRows,
  kCashBoxFirst = kExitFirst + kMaxRows,
};

// Sent to the panel's window: answers the number of requests to the simulator that the panel has
// made and not yet shown the answer of (queued, waiting for the simulator, or answered and not yet
// applied). A tool that clicks a control waits for 0 before reading the labels back.
inline constexpr UINT kPendingRequestsMessage = WM_APP + 1;

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_PANEL_IDS_H_
