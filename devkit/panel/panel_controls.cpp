// Making, measuring and placing the panel's controls. The tab order is the controls' z-order,
// which is the order they are made in, except for the grid's rows, which are put after the grid's
// headings whenever they are made.
#include "panel_controls.h"

#include <algorithm>
#include <array>

#include "panel_ids.h"

namespace torvane_panel {
namespace {

// Makes the panel's child windows, keeps their ids rather than their handles, and looks each one
// up again when it has to be moved or given a text. Measure turns the font and the label texts
// into metrics_, and MinimumClientSize and Place hand these with rows_ to the layout functions.
// Controls are made with no size, so a caller must call Place after the constructor and after each
// SetRows. A control that could not be made is skipped by the later steps.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kNumber = kChild | SS_RIGHT | SS_NOPREFIX;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

struct Labelled {
  int id;
  const wchar_t* text;
};

constexpr std::array<Labelled, kStateRows> kCaptions = {{
    {kPipeCaption, L"Pipe:"},
    {kControlCaption, L"Control:"},
    {kDepositCaption, L"Deposit:"},
    {kDeviceCaption, L"Device:"},
}};
constexpr std::array<int, kStateRows> kValues = {kPipeText, kControlText, kDepositText,
                                                 kDeviceText};
constexpr std::array<Labelled, kMoneyColumns> kHeadings = {{
    {kStockHeading, L"Stock"},
    {kEscrowHeading, L"Escrow"},
    {kExitHeading, L"Exit"},
    {kCashBoxHeading, L"Cash box"},
}};
constexpr std::array<int, kMoneyColumns> kTotals = {kStockTotal, kEscrowTotal, kExitTotal,
                                                    kCashBoxTotal};
// First ids by column, in the order of MoneyColumn; the row is added to them, so row 2 of the
// escrow column is 1128 + 2 = 1130. Each range is kMaxRows wide, and a row beyond that would take
// an id of the next column.
constexpr std::array<int, kMoneyColumns> kColumnFirst = {kStockFirst, kEscrowFirst, kExitFirst,
                                                         kCashBoxFirst};
constexpr std::array<Labelled, kActions> kActionButtons = {{
    {kTakeButton, L"&Take"},
    {kJamButton, L"&Jam"},
    {kClearButton, L"C&lear"},
    {kCashBoxOpenButton, L"Cash box &out"},
    {kCashBoxCloseButton, L"Cash box i&n"},
}};
constexpr wchar_t kInsertHeadingText[] = L"&Insert one";
// The widest amount a column is sized for.
constexpr wchar_t kWidestAmount[] = L"00000000";

// The caller owns the font returned. On nullptr, Make sends no WM_SETFONT and the measuring
// selects nothing, so both stay with the system's default font.
HFONT MessageFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    if (font != nullptr) return font;
  }
  return nullptr;
}

// A label as drawn: without the "&" of its mnemonic.
std::wstring Drawn(const wchar_t* text) {
  std::wstring drawn(text);
  // Measuring "&Take" as it stands would count the "&" and make the buttons wider than their drawn
  // text needs.
  drawn.erase(std::remove(drawn.begin(), drawn.end(), L'&'), drawn.end());
  return drawn;
}

void Move(HWND control, const Box& box) {
  // No repaint for each move: Place invalidates the whole parent once, after the last one.
  if (control != nullptr) ::MoveWindow(control, box.x, box.y, box.width, box.height, FALSE);
}

}  // namespace

// parent_ and font_ are set before the body runs, since Make uses both. The grid has no rows until
// SetRows is called.
PanelControls::PanelControls(HWND parent) : parent_(parent), font_(MessageFont()) {
  Make(L"BUTTON", L"Simulator", kChild | BS_GROUPBOX, kSimulatorGroup);
  for (int row = 0; row < kStateRows; ++row) {
    Make(L"STATIC", kCaptions[row].text, kLabel, kCaptions[row].id);
    Make(L"STATIC", L"", kLabel | SS_ENDELLIPSIS, kValues[row]);
  }
  Make(L"BUTTON", L"Money", kChild | BS_GROUPBOX, kMoneyGroup);
  // Not kLabel, whose SS_NOPREFIX would draw the "&" as a character and leave the heading without
  // its mnemonic.
  Make(L"STATIC", kInsertHeadingText, kChild | SS_LEFT, kInsertHeading);
  for (const Labelled& heading : kHeadings) Make(L"STATIC", heading.text, kNumber, heading.id);
  Make(L"STATIC", L"Amount", kLabel, kTotalCaption);
  for (int id : kTotals) Make(L"STATIC", L"", kNumber, id);
  for (const Labelled& action : kActionButtons) Make(L"BUTTON", action.text, kButton, action.id);
  Make(L"STATIC", L"Last action:", kLabel, kLastActionCaption);
  Make(L"STATIC", L"", kLabel, kLastActionText);
  // The frames under everything they hold (they take no focus, so the tab order stays).
  for (int id : {kSimulatorGroup, kMoneyGroup}) {
    ::SetWindowPos(::GetDlgItem(parent_, id), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  Measure();
}

// Only the font is released here; the controls are child windows, which Windows destroys with
// their parent.
PanelControls::~PanelControls() {
  if (font_ != nullptr) ::DeleteObject(font_);
}

// For a child window the menu parameter carries the control's id, which is how GetDlgItem finds it
// later.
HWND PanelControls::Make(const wchar_t* window_class, const wchar_t* text, DWORD style, int id) {
  HWND control = ::CreateWindowExW(0, window_class, text, style, 0, 0, 0, 0, parent_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (control != nullptr && font_ != nullptr) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  return control;
}

// Measures the text exactly as given, so a label with a mnemonic has to pass through Drawn first.
// The previous font is selected back before the DC is released.
int PanelControls::TextWidth(const std::wstring& text) const {
  HDC dc = ::GetDC(parent_);
  HGDIOBJ old = font_ != nullptr ? ::SelectObject(dc, font_) : nullptr;
  SIZE size = {};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (old != nullptr) ::SelectObject(dc, old);
  ::ReleaseDC(parent_, dc);
  return size.cx;
}

// Runs again after each change of rows, so the widths start afresh each time; otherwise a column
// could only grow and would keep the width of a label long gone.
void PanelControls::Measure() {
  HDC dc = ::GetDC(parent_);
  HGDIOBJ old = font_ != nullptr ? ::SelectObject(dc, font_) : nullptr;
  TEXTMETRICW text_metrics = {};
  ::GetTextMetricsW(dc, &text_metrics);
  // The average width of the letters, as dialogs compute their base unit.
  static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE letters = {};
  ::GetTextExtentPoint32W(dc, kLetters, 52, &letters);
  if (old != nullptr) ::SelectObject(dc, old);
  ::ReleaseDC(parent_, dc);
  // Half of the width per letter pair, rounded: 338 pixels for the 52 letters give 338 / 26 = 13,
  // then (13 + 1) / 2 = 7. When measuring yields nothing, base_x and base_y keep the values they
  // had.
  if (letters.cx > 0) metrics_.base_x = static_cast<int>((letters.cx / 26 + 1) / 2);
  if (text_metrics.tmHeight > 0) metrics_.base_y = static_cast<int>(text_metrics.tmHeight);

  metrics_.caption_width = 0;
  for (const Labelled& caption : kCaptions) {
    metrics_.caption_width = std::max(metrics_.caption_width, TextWidth(caption.text));
  }
  metrics_.insert_width = TextWidth(Drawn(kInsertHeadingText));
  for (const std::wstring& label : row_labels_) {
    metrics_.insert_width = std::max(metrics_.insert_width, TextWidth(label));
  }
  metrics_.column_width = TextWidth(kWidestAmount);
  for (const Labelled& heading : kHeadings) {
    metrics_.column_width = std::max(metrics_.column_width, TextWidth(heading.text));
  }
  metrics_.action_width = 0;
  for (const Labelled& action : kActionButtons) {
    metrics_.action_width = std::max(metrics_.action_width, TextWidth(Drawn(action.text)));
  }
}

// Needs one label for each row, as labels are indexed by row without a check, and at most kMaxRows
// rows, or the ids of neighbouring columns would meet.
void PanelControls::SetRows(const GridRows& rows, const std::vector<std::wstring>& labels) {
  // rows_ still holds the old count here; it is replaced only after the old controls are gone,
  // because the new ones reuse their ids.
  for (int row = 0; row < rows_.count(); ++row) {
    ::DestroyWindow(::GetDlgItem(parent_, kInsertFirst + row));
    for (int first : kColumnFirst) ::DestroyWindow(::GetDlgItem(parent_, first + row));
  }
  rows_ = rows;
  row_labels_ = labels;
  // Each new control goes right behind the one before it, starting at the last heading, so Tab
  // visits the insert buttons row by row before it reaches the action buttons. A control that
  // failed to be made leaves `after` where it was, and the chain goes on.
  HWND after = ::GetDlgItem(parent_, kCashBoxHeading);
  auto place_after = [&after](HWND control) {
    if (control == nullptr) return;
    ::SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  };
  for (int row = 0; row < rows_.count(); ++row) {
    place_after(Make(L"BUTTON", labels[static_cast<size_t>(row)].c_str(), kButton,
                     kInsertFirst + row));
    for (int first : kColumnFirst) place_after(Make(L"STATIC", L"", kNumber, first + row));
  }
  // The labels count towards insert_width, so the metrics are stale until this call.
  Measure();
}

ClientSize PanelControls::MinimumClientSize() const {
  return torvane_panel::MinimumClientSize(metrics_, rows_);
}

// Works from the current metrics_ and rows_, so it must follow SetRows, not precede it. The layout
// holds one insert button and one set of counts for each row, which is what the row loop indexes.
void PanelControls::Place(ClientSize client) {
  const PanelLayout layout = LayOut(metrics_, rows_, client);
  auto item = [this](int id) { return ::GetDlgItem(parent_, id); };
  Move(item(kSimulatorGroup), layout.simulator_group);
  for (int row = 0; row < kStateRows; ++row) {
    Move(item(kCaptions[row].id), layout.captions[row]);
    Move(item(kValues[row]), layout.values[row]);
  }
  Move(item(kMoneyGroup), layout.money_group);
  Move(item(kInsertHeading), layout.insert_heading);
  for (int column = 0; column < kMoneyColumns; ++column) {
    Move(item(kHeadings[column].id), layout.headings[column]);
    Move(item(kTotals[column]), layout.totals[column]);
  }
  for (int row = 0; row < rows_.count(); ++row) {
    Move(item(kInsertFirst + row), layout.insert_buttons[static_cast<size_t>(row)]);
    for (int column = 0; column < kMoneyColumns; ++column) {
      Move(item(kColumnFirst[column] + row), layout.counts[static_cast<size_t>(row)][column]);
    }
  }
  Move(item(kTotalCaption), layout.total_caption);
  for (int action = 0; action < kActions; ++action) {
    Move(item(kActionButtons[action].id), layout.actions[action]);
  }
  Move(item(kLastActionCaption), layout.last_action_caption);
  Move(item(kLastActionText), layout.last_action_text);
  ::InvalidateRect(parent_, nullptr, TRUE);
}

void PanelControls::SetText(int id, const std::wstring& text) {
  HWND control = ::GetDlgItem(parent_, id);
  // An id without a control, such as a row the grid does not have, is passed over silently.
  if (control == nullptr) return;
  const int length = ::GetWindowTextLengthW(control);
  // One character more than the text for the terminator that GetWindowTextW writes; it is cut off
  // again below, since the comparison would otherwise always find a difference.
  std::wstring shown(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(control, shown.data(), length + 1);
  shown.resize(static_cast<size_t>(length));
  if (shown != text) ::SetWindowTextW(control, text.c_str());
}

}  // namespace torvane_panel
