// The panel's layout in dialog units (a quarter of the average character width across, an eighth
// of the character height down), the measures of a Windows dialog: 7 units of margin, 14-unit
// buttons, 8-unit lines of text, 4 units between controls.
#include "layout.h"

#include <algorithm>

namespace torvane_panel {
namespace {

// Vertical and horizontal measures, in dialog units.
constexpr int kMargin = 7;
constexpr int kSpacing = 4;
constexpr int kTextHeight = 8;
constexpr int kStateRowHeight = 10;
constexpr int kButtonHeight = 14;
constexpr int kGridRowHeight = kButtonHeight + 2;
constexpr int kGroupTop = 11;     // a group box's caption down to its first control
constexpr int kGroupSide = 6;
constexpr int kGroupBottom = 6;
constexpr int kBillGap = 4;       // between the coins' rows and the bills'
constexpr int kTextPadding = 10;  // a button's frame around its label, both sides together
constexpr int kLastActionLines = 3;

constexpr int kMinValueWidth = 150;   // the simulator's group: the values' column
constexpr int kMinInsertWidth = 44;
constexpr int kMinColumnWidth = 36;
constexpr int kMaxColumnWidth = 80;
constexpr int kMinActionWidth = 50;
constexpr int kMaxActionWidth = 80;

struct Units {
  const LayoutMetrics& metrics;
  int X(int units) const { return units * metrics.base_x / 4; }
  int Y(int units) const { return units * metrics.base_y / 8; }
};

int CaptionWidth(const Units& u) { return std::max(u.X(32), u.metrics.caption_width + u.X(4)); }
int InsertWidth(const Units& u) {
  return std::max(u.X(kMinInsertWidth), u.metrics.insert_width + u.X(kTextPadding));
}
int MinColumnWidth(const Units& u) {
  return std::max(u.X(kMinColumnWidth), u.metrics.column_width + u.X(2));
}
int MaxColumnWidth(const Units& u) { return std::max(MinColumnWidth(u), u.X(kMaxColumnWidth)); }
int MinActionWidth(const Units& u) {
  return std::max(u.X(kMinActionWidth), u.metrics.action_width + u.X(kTextPadding));
}
int MaxActionWidth(const Units& u) { return std::max(MinActionWidth(u), u.X(kMaxActionWidth)); }

int GridWidth(const Units& u, int column) {
  return InsertWidth(u) + kMoneyColumns * (u.X(kSpacing) + column);
}
int ActionsWidth(const Units& u, int button) {
  return kActions * button + (kActions - 1) * u.X(kSpacing);
}

int SimulatorGroupHeight(const Units& u) {
  return u.Y(kGroupTop) + kStateRows * u.Y(kStateRowHeight) + u.Y(kGroupBottom);
}
int GridRowsHeight(const Units& u, const GridRows& rows) {
  int height = rows.count() * u.Y(kGridRowHeight);
  if (rows.coins > 0 && rows.bills > 0) height += u.Y(kBillGap);
  return height;
}
int MoneyGroupHeight(const Units& u, const GridRows& rows) {
  return u.Y(kGroupTop) + u.Y(kStateRowHeight) + u.Y(2) + GridRowsHeight(u, rows) + u.Y(2) +
         u.Y(kStateRowHeight) + u.Y(kGroupBottom);
}
// Everything above the last action's text, margins included.
int FixedHeight(const Units& u, const GridRows& rows) {
  return u.Y(kMargin) + SimulatorGroupHeight(u) + u.Y(kSpacing) + MoneyGroupHeight(u, rows) +
         u.Y(kMargin) + u.Y(kButtonHeight) + u.Y(kMargin) + u.Y(kTextHeight) + u.Y(2);
}

}  // namespace

ClientSize MinimumClientSize(const LayoutMetrics& metrics, const GridRows& rows) {
  Units u{metrics};
  int inner = std::max({CaptionWidth(u) + u.X(kMinValueWidth), GridWidth(u, MinColumnWidth(u))});
  int content = std::max(inner + 2 * u.X(kGroupSide), ActionsWidth(u, MinActionWidth(u)));
  ClientSize size;
  size.width = content + 2 * u.X(kMargin);
  size.height = FixedHeight(u, rows) + kLastActionLines * u.Y(kTextHeight) + u.Y(kMargin);
  return size;
}

PanelLayout LayOut(const LayoutMetrics& metrics, const GridRows& rows, ClientSize client) {
  Units u{metrics};
  const ClientSize minimum = MinimumClientSize(metrics, rows);
  client.width = std::max(client.width, minimum.width);
  client.height = std::max(client.height, minimum.height);
  PanelLayout layout;
  const int left = u.X(kMargin);
  const int content = client.width - 2 * left;
  const int inner_left = left + u.X(kGroupSide);
  const int inner = content - 2 * u.X(kGroupSide);
  int y = u.Y(kMargin);

  // The simulator: captions in a column of their width, values in the rest.
  layout.simulator_group = Box{left, y, content, SimulatorGroupHeight(u)};
  int row_y = y + u.Y(kGroupTop);
  const int caption = CaptionWidth(u);
  for (int row = 0; row < kStateRows; ++row) {
    layout.captions[row] = Box{inner_left, row_y, caption, u.Y(kTextHeight)};
    layout.values[row] = Box{inner_left + caption, row_y, inner - caption, u.Y(kTextHeight)};
    row_y += u.Y(kStateRowHeight);
  }
  y = layout.simulator_group.bottom() + u.Y(kSpacing);

  // The money: the insert buttons' column, then the four columns of counts, as wide as the group
  // allows up to their limit.
  layout.money_group = Box{left, y, content, MoneyGroupHeight(u, rows)};
  const int insert = InsertWidth(u);
  const int column = std::clamp((inner - insert) / kMoneyColumns - u.X(kSpacing),
                                MinColumnWidth(u), MaxColumnWidth(u));
  auto column_x = [&](int index) {
    return inner_left + insert + u.X(kSpacing) + index * (column + u.X(kSpacing));
  };
  // A line of text in a row of `height`, centred.
  auto text_in_row = [&](int x, int top, int width, int height) {
    return Box{x, top + (height - u.Y(kTextHeight)) / 2, width, u.Y(kTextHeight)};
  };
  row_y = y + u.Y(kGroupTop);
  layout.insert_heading = text_in_row(inner_left, row_y, insert, u.Y(kStateRowHeight));
  for (int index = 0; index < kMoneyColumns; ++index) {
    layout.headings[index] = text_in_row(column_x(index), row_y, column, u.Y(kStateRowHeight));
  }
  row_y += u.Y(kStateRowHeight) + u.Y(2);
  for (int row = 0; row < rows.count(); ++row) {
    if (row == rows.coins && rows.coins > 0) row_y += u.Y(kBillGap);
    layout.insert_buttons.push_back(Box{inner_left, row_y, insert, u.Y(kButtonHeight)});
    std::array<Box, kMoneyColumns> counts;
    for (int index = 0; index < kMoneyColumns; ++index) {
      counts[index] = text_in_row(column_x(index), row_y, column, u.Y(kButtonHeight));
    }
    layout.counts.push_back(counts);
    row_y += u.Y(kGridRowHeight);
  }
  row_y += u.Y(2);
  layout.total_caption = text_in_row(inner_left, row_y, insert, u.Y(kStateRowHeight));
  for (int index = 0; index < kMoneyColumns; ++index) {
    layout.totals[index] = text_in_row(column_x(index), row_y, column, u.Y(kStateRowHeight));
  }
  y = layout.money_group.bottom() + u.Y(kMargin);

  // The actions in one row, as wide as the content allows up to their limit.
  const int button = std::clamp((content - (kActions - 1) * u.X(kSpacing)) / kActions,
                                MinActionWidth(u), MaxActionWidth(u));
  for (int index = 0; index < kActions; ++index) {
    layout.actions[index] =
        Box{left + index * (button + u.X(kSpacing)), y, button, u.Y(kButtonHeight)};
  }
  y += u.Y(kButtonHeight) + u.Y(kMargin);

  // The last action's answer takes the rest of the height.
  layout.last_action_caption = Box{left, y, content, u.Y(kTextHeight)};
  y += u.Y(kTextHeight) + u.Y(2);
  layout.last_action_text = Box{left, y, content, client.height - u.Y(kMargin) - y};
  return layout;
}

}  // namespace torvane_panel
