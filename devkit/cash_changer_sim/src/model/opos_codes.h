// The OPOS numbers the simulated device answers with: result codes, extended codes, open
// results, states, deposit and status values, and the simulator's own extended code.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_OPOS_CODES_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_OPOS_CODES_H_

namespace cash_changer_sim {

// Result codes.
inline constexpr long kSuccess = 0;
inline constexpr long kClosed = 101;
inline constexpr long kClaimed = 102;
inline constexpr long kNotClaimed = 103;
inline constexpr long kDisabled = 105;
inline constexpr long kIllegal = 106;
inline constexpr long kNoExist = 109;
inline constexpr long kFailure = 111;
inline constexpr long kTimeout = 112;
inline constexpr long kExtended = 114;

// Extended codes (with kExtended).
inline constexpr long kOverDispense = 201;
// The simulator's own, outside the standard range: the cash box is out, so cash that must go
// into it cannot.
inline constexpr long kCashBoxOut = 1001;

// OpenResult.
inline constexpr long kOpenAlreadyOpen = 301;
inline constexpr long kOpenBadName = 302;

// State.
inline constexpr long kStateClosed = 1;
inline constexpr long kStateIdle = 2;

// DepositStatus.
inline constexpr long kDepositStart = 1;
inline constexpr long kDepositEnd = 2;
inline constexpr long kDepositCount = 4;
inline constexpr long kDepositJam = 5;

// EndDeposit and PauseDeposit arguments.
inline constexpr long kDepositChange = 1;
inline constexpr long kDepositNoChange = 2;
inline constexpr long kDepositRepay = 3;
inline constexpr long kDepositPause = 11;
inline constexpr long kDepositRestart = 12;

// DeviceStatus, FullStatus and StatusUpdateEvent values.
inline constexpr long kStatusOk = 0;
inline constexpr long kStatusEmpty = 11;
inline constexpr long kStatusNearEmpty = 12;
inline constexpr long kStatusEmptyOk = 13;
inline constexpr long kStatusFull = 21;
inline constexpr long kStatusNearFull = 22;
inline constexpr long kStatusFullOk = 23;
inline constexpr long kStatusJam = 31;
inline constexpr long kStatusJamOk = 32;

// CheckHealth levels.
inline constexpr long kHealthInternal = 1;
inline constexpr long kHealthExternal = 2;
inline constexpr long kHealthInteractive = 3;

// PowerState when power reporting is not supported.
inline constexpr long kPowerUnknown = 2000;

// The version this control reports for itself and its service: 1.16.0.
inline constexpr long kVersion = 1016000;

// The one logical device name the simulator opens.
inline constexpr char kDeviceName[] = "CashChanger";

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_OPOS_CODES_H_
