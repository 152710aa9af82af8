// Where each of the panel's controls goes, computed from the client area's size, the font's
// dialog base units and the widths of the longest texts; nothing of windows, so that it can be
// checked on its own. Extra width widens the columns and buttons up to a limit; extra height goes
// to the answer of the last action.
#ifndef DEVKIT_PANEL_LAYOUT_H_
#define DEVKIT_PANEL_LAYOUT_H_

#include <array>
#include <vector>

namespace torvane_panel {

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
};

struct LayoutMetrics {
  int base_x = 6;   // the font's average character width, in pixels (4 horizontal dialog units)
  int base_y = 13;  // the font's character height, in pixels (8 vertical dialog units)
  // The widest texts of their kind, in pixels, as the font draws them.
  int caption_width = 0;      // the captions of the simulator's group ("Deposit:")
  int insert_width = 0;       // the insert buttons' labels and the column's heading
  int column_width = 0;       // the money columns' headings and the widest amount expected
  int action_width = 0;       // the action buttons' labels
};

// The money grid's rows: the coins first, then the bills, with a gap between them.
struct GridRows {
  int coins = 0;
  int bills = 0;
  int count() const { return coins + bills; }
};

struct ClientSize {
  int width = 0;
  int height = 0;
};

// The order of the boxes in each array.
enum StateRow { kPipeRow, kControlRow, kDepositRow, kDeviceRow, kStateRows };
enum MoneyColumn { kStockColumn, kEscrowColumn, kExitColumn, kCashBoxColumn, kMoneyColumns };
enum Action { kTake, kJam, kClear, kCashBoxOpen, kCashBoxClose, kActions };

struct PanelLayout {
  Box simulator_group;
  std::array<Box, kStateRows> captions;
  std::array<Box, kStateRows> values;
  Box money_group;
  Box insert_heading;
  std::array<Box, kMoneyColumns> headings;
  std::vector<Box> insert_buttons;  // one per row
  std::vector<std::array<Box, kMoneyColumns>> counts;  // one per row
  Box total_caption;
  std::array<Box, kMoneyColumns> totals;
  std::array<Box, kActions> actions;
  Box last_action_caption;
  Box last_action_text;
};

// The smallest client area in which every control has its room.
ClientSize MinimumClientSize(const LayoutMetrics& metrics, const GridRows& rows);

// The boxes for a client area of `client` (taken as at least the minimum size).
PanelLayout LayOut(const LayoutMetrics& metrics, const GridRows& rows, ClientSize client);

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_LAYOUT_H_
