// The panel's child controls: making them in the font of message boxes, measuring the texts that
// the layout needs, making and removing the money grid's rows, and moving every control to the
// boxes of a layout. Knows nothing of the simulator.
#ifndef DEVKIT_PANEL_PANEL_CONTROLS_H_
#define DEVKIT_PANEL_PANEL_CONTROLS_H_

#include <windows.h>

#include <string>
#include <vector>

#include "layout.h"

namespace torvane_panel {

class PanelControls {
 public:
  // Makes the controls that do not depend on the denominations, children of `parent`.
  explicit PanelControls(HWND parent);
  ~PanelControls();
  PanelControls(const PanelControls&) = delete;
  PanelControls& operator=(const PanelControls&) = delete;

  // Makes the grid's rows anew, one per label (coins first, `rows.coins` of them), each with its
  // insert button labelled by it. Tab order: the rows come after the grid's headings.
  void SetRows(const GridRows& rows, const std::vector<std::wstring>& labels);
  const GridRows& rows() const { return rows_; }

  // The smallest client area for the current rows, and placing every control for `client`.
  ClientSize MinimumClientSize() const;
  void Place(ClientSize client);

  // Sets a control's text when it differs (no flicker from a refresh that changed nothing).
  void SetText(int id, const std::wstring& text);

 private:
  HWND Make(const wchar_t* window_class, const wchar_t* text, DWORD style, int id);
  int TextWidth(const std::wstring& text) const;
  void Measure();

  HWND parent_;
  HFONT font_ = nullptr;
  LayoutMetrics metrics_;
  GridRows rows_;
  std::vector<std::wstring> row_labels_;
};

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_PANEL_CONTROLS_H_
