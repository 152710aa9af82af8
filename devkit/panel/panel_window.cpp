// The panel's window procedure and what it shows. Each action is sent with a "state" request
// right after it, so that the money shown follows every click; the timer adds a "state" request
// only while none is on its way.
#include "panel_window.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "devkit_support/utf8_text.h"
#include "layout.h"
#include "panel_controls.h"
#include "panel_ids.h"
#include "panel_texts.h"
#include "pipe_transport.h"
#include "sim_answers.h"
#include "sim_link.h"

namespace torvane_panel {
namespace {

// Must differ from kPendingRequestsMessage (WM_APP + 1), as both arrive in the same switch.
constexpr UINT kAnswersReadyMessage = WM_APP + 2;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr wchar_t kTitle[] = L"Cash changer simulator";

struct ActionButton {
  int id;
  const char* request;
};
constexpr ActionButton kActionRequests[] = {
    {kTakeButton, "take"},
    {kJamButton, "jam"},
    {kClearButton, "clear"},
    {kCashBoxOpenButton, "cashbox open"},
    {kCashBoxCloseButton, "cashbox close"},
};

// Lives from WM_CREATE to WM_DESTROY and runs on the window's thread, so its fields need no lock.
// Clicks and the timer queue requests on link_; kAnswersReadyMessage brings the finished exchanges
// back, and Apply turns them into texts.
class Panel {
 public:
  Panel(HWND window, std::wstring pipe_name)
      : window_(window),
        pipe_name_(std::move(pipe_name)),
        transport_(std::make_unique<PipeTransport>(pipe_name_)),
        controls_(window) {
    // The link's worker calls the transport through this plain pointer, so the transport has to
    // outlive the link.
    PipeTransport* transport = transport_.get();
    link_ = std::make_unique<SimLink>(
        [transport](const std::string& line) { return transport->Request(line); }, window,
        kAnswersReadyMessage);
    ::SetWindowTextW(window_, (std::wstring(kTitle) + L" \u2014 " + pipe_name_).c_str());
    controls_.SetText(kPipeText, pipe_name_ + L" \u2014 asking\u2026");
    controls_.SetText(kLastActionText, L"none yet");
    // The first state is asked for at once instead of after the timer's first interval.
    Refresh();
    ::SetTimer(window_, kRefreshTimer, kRefreshIntervalMs, nullptr);
  }

  ~Panel() {
    ::KillTimer(window_, kRefreshTimer);
    link_.reset();  // the worker is joined before the transport goes
  }

  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_COMMAND:
        // Ids that belong to no button, such as the IDCANCEL that IsDialogMessage sends for Esc,
        // end in Clicked without a request.
        if (HIWORD(wparam) == BN_CLICKED) Clicked(LOWORD(wparam));
        return 0;
      case WM_TIMER:
        // A slow simulator thus gets no pile of timer requests; the next tick after the answer
        // asks again.
        if (wparam == kRefreshTimer && refreshes_on_their_way_ == 0) Refresh();
        return 0;
      case kAnswersReadyMessage:
        // One message may stand for several finished exchanges, so everything that Take returns is
        // applied.
        for (SimExchange& exchange : link_->Take()) Apply(exchange);
        return 0;
      case kPendingRequestsMessage:
        return static_cast<LRESULT>(link_->Pending());
      case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        // MINMAXINFO wants the size of the whole window, while the layout's minimum is that of the
        // client area.
        const SIZE minimum = WindowSize(controls_.MinimumClientSize());
        info->ptMinTrackSize.x = minimum.cx;
        info->ptMinTrackSize.y = minimum.cy;
        return 0;
      }
      case WM_SIZE:
        // A minimized window reports an empty client area, which is no size to lay controls out
        // for.
        if (wparam != SIZE_MINIMIZED) {
          controls_.Place(ClientSize{LOWORD(lparam), HIWORD(lparam)});
        }
        return 0;
      case WM_ACTIVATE:
        // Back to the control that had the focus when the window was left.
        if (LOWORD(wparam) == WA_INACTIVE) {
          // This control may be gone when the window is activated again, since new rows replace
          // the old ones; hence the IsChild test below, with the Take button as the fallback.
          focus_ = ::GetFocus();
        } else {
          ::SetFocus(focus_ != nullptr && ::IsChild(window_, focus_)
                         ? focus_
                         : ::GetDlgItem(window_, kTakeButton));
        }
        return 0;
      default:
        return ::DefWindowProcW(window_, message, wparam, lparam);
    }
  }

  // The window's size for a client area of `client`.
  SIZE WindowSize(ClientSize client) const {
    // The frame grows the rectangle outwards from the origin, so left and top turn negative. With
    // 8 pixels of border and 31 above, a 400 by 300 client becomes (-8, -31, 408, 308), that is
    // 416 by 339.
    RECT rect = {0, 0, client.width, client.height};
    ::AdjustWindowRectEx(&rect, static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE)));
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
  }

 private:
  void Refresh() {
    // Paired with the decrement in Apply; the timer stays idle until the count is back at 0.
    ++refreshes_on_their_way_;
    link_->Send(SimRequest{SimRequest::Kind::kRefresh, "state"});
  }

  void Clicked(int id) {
    std::string request;
    // An insert button's id gives its row: with denominations 10, 50, 100, id 1002 is row 2 and
    // sends "insert 100:1". The action ids lie in the 300s, so the two lookups cannot both match.
    if (id >= kInsertFirst && id < kInsertFirst + static_cast<int>(denominations_.size())) {
      request = InsertRequest(denominations_[static_cast<size_t>(id - kInsertFirst)]);
    }
    for (const ActionButton& action : kActionRequests) {
      if (action.id == id) request = action.request;
    }
    if (request.empty()) return;
    controls_.SetText(kLastActionText, ActionWaitingText(request));
    link_->Send(SimRequest{SimRequest::Kind::kAction, request});
    // Sent even when a refresh is already on its way, as that one may have read the state before
    // this action.
    Refresh();
  }

  void Apply(const SimExchange& exchange) {
    if (exchange.request.kind == SimRequest::Kind::kAction) {
      controls_.SetText(kLastActionText,
                        ActionResultText(exchange.request.line, exchange.reply));
      return;
    }
    // Counted down before any early return, so a failed or unreadable answer also lets the timer
    // ask again.
    --refreshes_on_their_way_;
    controls_.SetText(kPipeText, PipeStateText(pipe_name_, exchange.reply));
    std::optional<DeviceState> state;
    std::string error;
    if (exchange.reply.outcome == PipeReply::Outcome::kAnswered) {
      state = ParseStateAnswer(exchange.reply.answer, &error);
      if (!state) {
        // Replaces the "answers" text set just above.
        controls_.SetText(kPipeText, pipe_name_ + L" \u2014 unreadable answer: " +
                                          devkit_support::WideFromUtf8(error));
      }
    }
    // Reached without a state both when no answer came and when it could not be parsed; the old
    // figures are cleared so that they don't pass for current ones.
    if (!state) {
      ShowUnknown();
      return;
    }
    Show(*state);
  }

  // Clears the texts but keeps the rows and denominations_, so the insert buttons still work and
  // an unchanged stock needs no new rows later.
  void ShowUnknown() {
    for (int id : {kControlText, kDepositText, kDeviceText}) controls_.SetText(id, L"\u2014");
    for (int id : {kStockTotal, kEscrowTotal, kExitTotal, kCashBoxTotal}) {
      controls_.SetText(id, L"");
    }
    for (int row = 0; row < controls_.rows().count(); ++row) {
      for (int first : {kStockFirst, kEscrowFirst, kExitFirst, kCashBoxFirst}) {
        controls_.SetText(first + row, L"");
      }
    }
  }

  void Show(const DeviceState& state) {
    // Comes first: the loops below need denominations_ and the row controls to match this state.
    UpdateRows(state.stock);
    controls_.SetText(kControlText, ControlStateText(state.state, state.claimed));
    controls_.SetText(kDepositText, DepositStatusText(state.deposit_status));
    controls_.SetText(kDeviceText, DeviceStatusText(state.device_status));
    // The three arrays run in parallel, in the order of MoneyColumn; a change to one needs the
    // same change in the others.
    const std::vector<CashCount>* columns[] = {&state.stock, &state.escrow, &state.exit,
                                               &state.cashbox};
    const int firsts[] = {kStockFirst, kEscrowFirst, kExitFirst, kCashBoxFirst};
    const int totals[] = {kStockTotal, kEscrowTotal, kExitTotal, kCashBoxTotal};
    for (int column = 0; column < kMoneyColumns; ++column) {
      const std::vector<CashCount>& counts = *columns[column];
      for (size_t row = 0; row < denominations_.size(); ++row) {
        controls_.SetText(firsts[column] + static_cast<int>(row),
                          NumberText(CountOf(counts, denominations_[row])));
      }
      // Summed over the whole column, including denominations beyond the kMaxRows that have a row.
      std::optional<long long> amount = CashAmount(counts);
      controls_.SetText(totals[column], amount ? NumberText(*amount) : L"?");
    }
  }

  // The rows follow the stock's denominations; they are made anew only when those change.
  void UpdateRows(const std::vector<CashCount>& stock) {
    std::vector<long long> values;
    GridRows rows;
    std::vector<std::wstring> labels;
    for (const CashCount& count : stock) {
      // A 65th row would have the insert id 1000 + 64 = 1064, which is kStockFirst, the first
      // stock count's id.
      if (values.size() == static_cast<size_t>(kMaxRows)) break;
      values.push_back(count.value);
      labels.push_back(DenominationText(count.value));
      // Only the two numbers are kept, so the grid relies on the stock listing its coins before
      // its bills.
      ++(count.bill ? rows.bills : rows.coins);
    }
    // Keeping the rows also keeps the focus on an insert button through a refresh.
    if (values == denominations_) return;
    denominations_ = values;
    controls_.SetRows(rows, labels);
    // Grown to the new minimum when it no longer fits; laid out again in any case.
    RECT client = {};
    ::GetClientRect(window_, &client);
    // Asked for after SetRows, as the minimum depends on the rows.
    const ClientSize minimum = controls_.MinimumClientSize();
    if (client.right < minimum.width || client.bottom < minimum.height) {
      // Only the side that is too short grows: a 500 by 300 client with a minimum of 420 by 360
      // becomes 500 by 360. The resize brings a WM_SIZE, which places the controls.
      const SIZE size = WindowSize(ClientSize{std::max<int>(client.right, minimum.width),
                                              std::max<int>(client.bottom, minimum.height)});
      ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      controls_.Place(ClientSize{client.right, client.bottom});
    }
  }

  HWND window_;
  // Declared before transport_, whose construction reads it.
  std::wstring pipe_name_;
  std::unique_ptr<PipeTransport> transport_;
  std::unique_ptr<SimLink> link_;
  PanelControls controls_;
  // Entry r belongs to row r of the grid; at most kMaxRows entries.
  std::vector<long long> denominations_;
  int refreshes_on_their_way_ = 0;
  // Null until the window is first deactivated.
  HWND focus_ = nullptr;
};

// Sits on CreatePanel's stack. That is long enough, since WM_CREATE is handled before
// CreateWindowExW returns and Panel keeps its own copy of the name.
struct CreateParameters {
  std::wstring pipe_name;
};

// The window's user data holds its Panel. It is null before WM_CREATE has finished and after
// WM_DESTROY, and messages in those spans get the default handling.
LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* panel = reinterpret_cast<Panel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    const auto* parameters = static_cast<const CreateParameters*>(create->lpCreateParams);
    panel = new Panel(window, parameters->pipe_name);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel));
    return 0;
  }
  if (message == WM_DESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // The user data is cleared first, so later messages such as WM_NCDESTROY don't reach the
    // deleted object. Deleting joins the link's worker.
    delete panel;
    ::PostQuitMessage(0);
    return 0;
  }
  if (panel == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  return panel->Handle(message, wparam, lparam);
}

}  // namespace

bool RegisterPanelClass(HINSTANCE instance) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = PanelProcedure;
  window_class.hInstance = instance;
  window_class.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // A system colour given as a class brush is its index plus one, so that index 0 differs from no
  // brush.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  return ::RegisterClassExW(&window_class) != 0;
}

// The window owns its Panel, which goes with WM_DESTROY; the caller only runs the message loop.
// The opening size is the minimum without money rows, and UpdateRows enlarges the window when the
// first state brings them.
HWND CreatePanel(HINSTANCE instance, const std::wstring& pipe_name, int show) {
  CreateParameters parameters{pipe_name};
  HWND window = ::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, kTitle, WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, instance, &parameters);
  if (window == nullptr) return nullptr;
  // Opened at its smallest size: everything has its room.
  MINMAXINFO info = {};
  ::SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  ::SetWindowPos(window, nullptr, 0, 0, info.ptMinTrackSize.x, info.ptMinTrackSize.y,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(window, show);
  ::UpdateWindow(window);
  return window;
}

}  // namespace torvane_panel
