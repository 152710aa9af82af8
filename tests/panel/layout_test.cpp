// The panel's layout without windows: at its minimum and at larger sizes, for grids of several
// shapes, every box is inside the client area, the boxes that must not touch do not, and extra
// height goes to the last action's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout.h"

namespace torvane_panel {
namespace {

bool Inside(const Box& box, const ClientSize& client) {
  return box.x >= 0 && box.y >= 0 && box.width > 0 && box.height > 0 &&
         box.right() <= client.width && box.bottom() <= client.height;
}

bool Apart(const Box& a, const Box& b) {
  return a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
}

// The boxes that hold something to read or press, each apart from every other.
std::vector<Box> Leaves(const PanelLayout& layout) {
  std::vector<Box> boxes;
  for (int row = 0; row < kStateRows; ++row) {
    boxes.push_back(layout.captions[row]);
    boxes.push_back(layout.values[row]);
  }
  boxes.push_back(layout.insert_heading);
  boxes.insert(boxes.end(), layout.headings.begin(), layout.headings.end());
  boxes.insert(boxes.end(), layout.insert_buttons.begin(), layout.insert_buttons.end());
  for (const auto& counts : layout.counts) boxes.insert(boxes.end(), counts.begin(), counts.end());
  boxes.push_back(layout.total_caption);
  boxes.insert(boxes.end(), layout.totals.begin(), layout.totals.end());
  boxes.insert(boxes.end(), layout.actions.begin(), layout.actions.end());
  boxes.push_back(layout.last_action_caption);
  boxes.push_back(layout.last_action_text);
  return boxes;
}

struct Shape {
  const char* name;
  LayoutMetrics metrics;
  GridRows rows;
};

const Shape kShapes[] = {
    {"no rows yet", LayoutMetrics{6, 13, 40, 30, 45, 70}, GridRows{0, 0}},
    {"coins and bills", LayoutMetrics{6, 13, 40, 30, 45, 70}, GridRows{6, 4}},
    {"coins only", LayoutMetrics{7, 16, 40, 30, 45, 70}, GridRows{3, 0}},
    {"long labels in a large font", LayoutMetrics{9, 20, 200, 150, 160, 240}, GridRows{8, 8}},
};

TEST(Layout, EveryBoxHasItsRoomAtTheMinimumAndBeyond) {
  for (const Shape& shape : kShapes) {
    const ClientSize minimum = MinimumClientSize(shape.metrics, shape.rows);
    for (const ClientSize& client :
         {minimum, ClientSize{minimum.width + 300, minimum.height + 200}, ClientSize{10, 10}}) {
      SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(client.width) + "x" +
                   std::to_string(client.height));
      const PanelLayout layout = LayOut(shape.metrics, shape.rows, client);
      // A client area below the minimum is laid out as the minimum.
      const ClientSize room{std::max(client.width, minimum.width),
                            std::max(client.height, minimum.height)};
      ASSERT_EQ(layout.insert_buttons.size(), static_cast<size_t>(shape.rows.count()));
      const std::vector<Box> leaves = Leaves(layout);
      for (size_t i = 0; i < leaves.size(); ++i) {
        EXPECT_TRUE(Inside(leaves[i], room)) << "box " << i;
        for (size_t j = i + 1; j < leaves.size(); ++j) {
          EXPECT_TRUE(Apart(leaves[i], leaves[j])) << "boxes " << i << " and " << j;
        }
      }
      EXPECT_TRUE(Inside(layout.simulator_group, room));
      EXPECT_TRUE(Inside(layout.money_group, room));
      for (const Box& button : layout.insert_buttons) {
        EXPECT_GE(button.width, shape.metrics.insert_width);
      }
      for (const Box& action : layout.actions) {
        EXPECT_GE(action.width, shape.metrics.action_width);
      }
    }
  }
}

TEST(Layout, ExtraHeightGoesToTheLastActionsAnswer) {
  const Shape& shape = kShapes[1];
  const ClientSize minimum = MinimumClientSize(shape.metrics, shape.rows);
  const PanelLayout small = LayOut(shape.metrics, shape.rows, minimum);
  const PanelLayout tall =
      LayOut(shape.metrics, shape.rows, ClientSize{minimum.width, minimum.height + 120});
  EXPECT_EQ(tall.last_action_text.height, small.last_action_text.height + 120);
  EXPECT_EQ(tall.actions[kTake].y, small.actions[kTake].y);
  // The bills' rows start below a gap after the coins'.
  EXPECT_GT(small.insert_buttons[6].y - small.insert_buttons[5].bottom(),
            small.insert_buttons[5].y - small.insert_buttons[4].bottom());
}

}  // namespace
}  // namespace torvane_panel
