// The vendor DirectIO commands that the methods send, the data values they send with them, and the
// exit they dispense to. Every number is defined here once.
#ifndef TORVANE_WINDOWS_SRC_METHODS_DEVICE_COMMANDS_H_
#define TORVANE_WINDOWS_SRC_METHODS_DEVICE_COMMANDS_H_

#include <cstdint>

namespace torvane {

// DirectIO command numbers, with the methods that send them.
inline constexpr int32_t kResetCommand = 1;                   // "reset"
inline constexpr int32_t kCollectCommand = 9;                 // "collectAll"
inline constexpr int32_t kStatusReadCommand = 10;             // "changer_di_status"
inline constexpr int32_t kSupplyCountsCommand = 11;           // "supplyCounts"
inline constexpr int32_t kAfterClaimCommand = 18;             // "openCashChanger", once claimed
inline constexpr int32_t kCountClearCommand = 19;             // "countClear"
inline constexpr int32_t kSupplyCommand = 26;                 // "startSupply"
inline constexpr int32_t kBeginDepositOutsideCommand = 27;    // "beginDepositOutside"
inline constexpr int32_t kDispenseChangeOutsideCommand = 28;  // "dispenseChangeOutside"
inline constexpr int32_t kDispenseCashOutsideCommand = 29;    // "dispenseCashOutside"
inline constexpr int32_t kBeginCashReturnCommand = 30;        // "beginCashReturn"

// The data of the collect command: what is collected into the cash box.
inline constexpr int32_t kCollectBillsAndCoins = 0x00070003;
inline constexpr int32_t kCollectCoins = 1;
inline constexpr int32_t kCollectNothing = 0;

// The exit that "dispenseChange" and the outside-mode dispenses select.
inline constexpr long kPrimaryExit = 1;

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_METHODS_DEVICE_COMMANDS_H_
