// The device panel run as its own process on the simulator of a till session in this process:
// its labels against the simulator's state, each button against what it does to the device, a
// deposit clicked in through it as the app sees it, its keyboard order, its sizes, and a
// screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>

#include "display_turn.h"
#include "method_catalogue.h"
#include "panel_ids.h"
#include "panel_process.h"
#include "screenshot.h"
#include "till_session.h"

namespace panel_test {
namespace {

using end_to_end::Args;
using end_to_end::CashEntries;
using end_to_end::Integer;
using end_to_end::StatusMap;
using end_to_end::TillSession;
using end_to_end::ValueOf;
using flutter::EncodableValue;
namespace ids = torvane_panel;

// Tests the panel from outside by comparing its labels with the JSON state the simulator reports.
// The fixture opens the cash changer on a TillSession; its tests start a PanelProcess on this
// process's pipe, wait with Settle, and then click, post keys or resize. ExpectedLabels turns one
// state into control ids and texts: ShowsState polls with them, and ExpectShowsState repeats the
// comparison to name the wrong labels. A click's result arrives through a pipe request, so a
// Settle has to come between the click and a look at its effect. The last test does without the
// fixture and runs the panel where no simulator answers.
long long CountIn(const std::string& text, long long value) {
  for (const auto& [entry_value, count] : CashEntries(text)) {
    if (entry_value == value) return count;
  }
  // A denomination missing from the list counts as 0, so its grid cell is expected to show "0".
  return 0;
}

// This array and the two below are parallel: one index means the same column in all three, so a
// new column needs an entry in each, at the same place. A cell's control id is the column's first
// id plus the row, which requires the ids of a column to be consecutive.
constexpr std::array<const char*, 4> kColumnFields = {"stock", "escrow", "exit",
                                                                       "cashbox"};
constexpr std::array<int, 4> kColumnFirst = {ids::kStockFirst, ids::kEscrowFirst,
                                                              ids::kExitFirst, ids::kCashBoxFirst};
constexpr std::array<int, 4> kColumnTotal = {ids::kStockTotal, ids::kEscrowTotal,
                                                              ids::kExitTotal, ids::kCashBoxTotal};

// Every label that shows a part of `state`, with the text it should show; the grid's rows in the
// order of the stock's denominations.
std::vector<std::pair<int, std::wstring>> ExpectedLabels(const nlohmann::json& state) {
  std::vector<std::pair<int, std::wstring>> labels;
  const std::string stock = state["stock"];
  // The stock alone decides which rows exist and their order; the other columns are looked up by
  // value, so the order of their own lists does not matter. If 5 is the second entry of the stock,
  // its button is kInsertFirst + 1 and its escrow cell kEscrowFirst + 1.
  const auto denominations = CashEntries(stock);
  for (size_t row = 0; row < denominations.size(); ++row) {
    const int r = static_cast<int>(row);
    labels.emplace_back(ids::kInsertFirst + r, std::to_wstring(denominations[row].first));
    for (size_t column = 0; column < kColumnFields.size(); ++column) {
      const std::string counts = state[kColumnFields[column]];
      labels.emplace_back(kColumnFirst[column] + r,
                          std::to_wstring(CountIn(counts, denominations[row].first)));
    }
  }
  // The totals are amounts of money, not numbers of pieces: an escrow of one 1000, one 500 and one
  // 100 should show 1600.
  for (size_t column = 0; column < kColumnFields.size(); ++column) {
    labels.emplace_back(kColumnTotal[column],
                        std::to_wstring(ValueOf(state[kColumnFields[column]])));
  }
  return labels;
}

// The number in a status label's parentheses: "jammed (31)" is 31.
long long ShownNumber(const std::wstring& text) {
  // For "jammed (31)" the rest is "31)", and stoll stops at the parenthesis. A label without one,
  // such as a dash or the bare "77" of an unknown state, gives -1. Text like "claimed (not
  // enabled)" would make stoll throw, so this suits only the deposit and device labels.
  const size_t open = text.rfind(L'(');
  if (open == std::wstring::npos) return -1;
  return std::stoll(text.substr(open + 1));
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(till_.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  }

  // The function holds a pointer to the fixture, so a panel must not outlive it. The tests keep
  // their panels as locals, which are gone before the fixture is destroyed.
  Pump pump() {
    return [this](const std::function<bool()>& done) { return till_.PumpUntil(done); };
  }

  // Whether the panel shows the simulator's state as it is now.
  bool ShowsState(const PanelProcess& panel) {
    // One snapshot serves the whole comparison, while the labels are read one after another. A
    // refresh in between can make this false for a moment, which is harmless in a polled
    // condition.
    const nlohmann::json state = till_.Sim("state");
    for (const auto& [id, text] : ExpectedLabels(state)) {
      if (panel.Text(id) != text) return false;
    }
    return ShownNumber(panel.Text(ids::kDepositText)) == state["depositStatus"] &&
           ShownNumber(panel.Text(ids::kDeviceText)) == state["deviceStatus"];
  }

  // Each label against the state, one failure per wrong label.
  void ExpectShowsState(const PanelProcess& panel) {
    // Takes a new snapshot and does not wait, so the panel has to have caught up before this is
    // called.
    const nlohmann::json state = till_.Sim("state");
    for (const auto& [id, text] : ExpectedLabels(state)) {
      EXPECT_EQ(panel.Text(id), text) << "control " << id << "; state " << state.dump();
    }
    EXPECT_EQ(ShownNumber(panel.Text(ids::kDepositText)), state["depositStatus"]);
    EXPECT_EQ(ShownNumber(panel.Text(ids::kDeviceText)), state["deviceStatus"]);
  }

  // The insert button of denomination `value`, 0 when the panel has none.
  static int InsertButton(const PanelProcess& panel, long long value) {
    // Stops at the first missing control, so the rows must be numbered without gaps. The match is
    // on the button's text: before the panel has labelled its buttons the result is 0, and the
    // tests poll until it is not.
    for (int row = 0; row < ids::kMaxRows && panel.Item(ids::kInsertFirst + row) != nullptr;
         ++row) {
      if (panel.Text(ids::kInsertFirst + row) == std::to_wstring(value)) {
        return ids::kInsertFirst + row;
      }
    }
    return 0;
  }

  // GoogleTest makes a new fixture object for each test, so each one gets its own session.
  TillSession till_;
};

TEST_F(PanelTest, ShowsEveryDenominationWithItsCountsAndTheStates) {
  ASSERT_EQ(till_.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till_.Sim("insert 1000:2,5:3")["status"], 0);
  ASSERT_EQ(till_.Sim("stock 10:7")["status"], 0);
  PanelProcess panel(OwnPipeArguments(), pump());
  ASSERT_NE(panel.window(), nullptr) << panel.Output();
  EXPECT_TRUE(panel.Settle([&] { return ShowsState(panel); }));
  ExpectShowsState(panel);
  EXPECT_EQ(panel.Text(ids::kControlText), L"enabled");
  EXPECT_NE(panel.Text(ids::kPipeText).find(L"answers"), std::wstring::npos)
      << Wide(panel.Output()).c_str();

  // A change made elsewhere shows on the timer, without a click.
  ASSERT_EQ(till_.Sim("jam")["status"], 0);
  EXPECT_TRUE(panel.Settle([&] { return ShowsState(panel); }));
  EXPECT_EQ(panel.Text(ids::kDeviceText), L"jammed (31)");
  EXPECT_TRUE(panel.CloseAndWait()) << panel.Output();
}

// What a button does to the device: the state before it (made by `prepare`), the button, and
// what the device says afterwards.
struct ButtonCase {
  const char* name;
  // Runs after the reset and before the panel starts. An ASSERT that fails inside it leaves only
  // this function; the test goes on with the recorded failure.
  std::function<void(TillSession&)> prepare;
  int button;  // 0: the insert button of 1000
  std::function<void(TillSession&)> check;
  // Compared as a prefix, which lets the refusal case end at "refused: " without fixing the
  // reason's wording.
  const wchar_t* last_action;  // how the answer to the click begins
};

std::string StatusText(TillSession& till) {
  engine_driver::MethodReply reply =
      till.Call(catalogue::kChangerDiStatus, Args({{"pData", EncodableValue(0)}}));
  const std::string* text = std::get_if<std::string>(&reply.value);
  return text == nullptr ? std::string() : *text;
}

const ButtonCase kButtonCases[] = {
    {"insert during a deposit",
     [](TillSession& till) {
       ASSERT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
     },
     0,
     [](TillSession& till) {
       // The whole list is compared, so a button that inserts another denomination, or more than
       // one piece, is noticed.
       EXPECT_EQ(till.Sim("state")["escrow"],
                 "1:0,5:0,10:0,50:0,100:0,500:0;1000:1,2000:0,5000:0,10000:0");
     },
     L"insert 1000:1 \u2014 ok"},
    {"insert outside a deposit is refused", [](TillSession&) {}, 0,
     [](TillSession& till) { EXPECT_EQ(ValueOf(till.Sim("state")["escrow"]), 0); },
     L"insert 1000:1 \u2014 refused: "},
    {"jam", [](TillSession&) {}, ids::kJamButton,
     [](TillSession& till) { EXPECT_EQ(till.Sim("state")["deviceStatus"], 31); }, L"jam \u2014 ok"},
    {"clear a jam", [](TillSession& till) { ASSERT_EQ(till.Sim("jam")["status"], 0); },
     ids::kClearButton, [](TillSession& till) { EXPECT_EQ(till.Sim("state")["deviceStatus"], 0); },
     L"clear \u2014 ok"},
    {"take the change",
     [](TillSession& till) {
       ASSERT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(1266)}})),
                 StatusMap(0, EncodableValue(1266), "success"));
     },
     ids::kTakeButton, [](TillSession& till) { EXPECT_EQ(ValueOf(till.Sim("state")["exit"]), 0); },
     L"take \u2014 ok, took 1266: 1000\u00d71, 100\u00d72, 50\u00d71, 10\u00d71, 5\u00d71, "
     L"1\u00d71"},
    {"cash box out", [](TillSession&) {}, ids::kCashBoxOpenButton,
     [](TillSession& till) {
       EXPECT_NE(StatusText(till).find("cashbox=out"), std::string::npos) << StatusText(till);
     },
     L"cashbox open \u2014 ok"},
    {"cash box back in",
     [](TillSession& till) { ASSERT_EQ(till.Sim("cashbox open")["status"], 0); },
     ids::kCashBoxCloseButton,
     [](TillSession& till) {
       EXPECT_NE(StatusText(till).find("cashbox=in"), std::string::npos) << StatusText(till);
     },
     L"cashbox close \u2014 ok"},
};

// The cases share one device but not their effects: each begins with a reset, then its own
// preparation, then a new panel, whose last-action text cannot come from the case before.
TEST_F(PanelTest, EachButtonDoesItsActionAndShowsTheAnswer) {
  for (const ButtonCase& test : kButtonCases) {
    SCOPED_TRACE(test.name);
    ASSERT_EQ(till_.Sim("reset")["status"], 0);
    test.prepare(till_);
    PanelProcess panel(OwnPipeArguments(), pump());
    ASSERT_NE(panel.window(), nullptr) << panel.Output();
    ASSERT_TRUE(panel.Settle([&] { return InsertButton(panel, 1000) != 0; }));
    // The insert button's id depends on its row, so it can be looked up only after the wait above
    // has seen it.
    const int button = test.button != 0 ? test.button : InsertButton(panel, 1000);
    ASSERT_TRUE(panel.Click(button));
    const std::wstring expected = test.last_action;
    // Waits for the answer's text and the refreshed labels together, since one may show before the
    // other. rfind with position 0 tests for a prefix only.
    EXPECT_TRUE(panel.Settle([&] {
      return panel.Text(ids::kLastActionText).rfind(expected, 0) == 0 && ShowsState(panel);
    })) << Wide(till_.Sim("state").dump()).c_str();
    // Settle says only yes or no; this repeats the comparison so that a failure prints both texts.
    EXPECT_EQ(panel.Text(ids::kLastActionText).substr(0, expected.size()), expected);
    test.check(till_);
    ExpectShowsState(panel);
  }
}

TEST_F(PanelTest, ADepositClickedInReachesTheAppAndKeepsTheMoney) {
  const long long held = till_.MoneyHeld();
  ASSERT_EQ(till_.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
  PanelProcess panel(OwnPipeArguments(), pump());
  ASSERT_NE(panel.window(), nullptr) << panel.Output();
  ASSERT_TRUE(panel.Settle([&] { return InsertButton(panel, 1000) != 0; }));
  const long long thousands_before = CountIn(till_.Sim("state")["stock"], 1000);
  for (long long value : {1000, 1000, 500}) {
    ASSERT_TRUE(panel.Click(InsertButton(panel, value)));
    ASSERT_TRUE(panel.Settle());
  }
  // Counted one at a time: each DataEvent carries the amount deposited so far.
  EXPECT_TRUE(till_.PumpUntil([&] { return till_.Sent("DataEvent").size() >= 3; }));
  EXPECT_EQ(till_.Sent("DataEvent"), (std::vector<int32_t>{1000, 2000, 2500}));
  EXPECT_EQ(till_.Call(catalogue::kDepositAmount), Integer(2500));
  EXPECT_EQ(till_.Call(catalogue::kEndDeposit, Args({{"end_deposit", EncodableValue(2)}})),
            Integer(0));
  EXPECT_EQ(till_.MoneyHeld(), held + 2500);
  EXPECT_TRUE(panel.Settle([&] { return ShowsState(panel); }));
  ExpectShowsState(panel);
  EXPECT_EQ(panel.Text(InsertButton(panel, 1000) - ids::kInsertFirst + ids::kStockFirst),
            std::to_wstring(thousands_before + 2));
}

TEST_F(PanelTest, TabVisitsTheInsertButtonsThenTheActionsAndEachActionHasItsOwnMnemonic) {
  PanelProcess panel(OwnPipeArguments(), pump());
  ASSERT_NE(panel.window(), nullptr) << panel.Output();
  ASSERT_TRUE(panel.Settle([&] { return InsertButton(panel, 1000) != 0; }));
  std::vector<std::wstring> expected;
  // The insert buttons are expected in the stock's order, the same order ExpectedLabels uses for
  // the rows.
  for (const auto& [value, count] : CashEntries(till_.Sim("state")["stock"])) {
    expected.push_back(std::to_wstring(value));
  }
  for (const wchar_t* label :
       {L"&Take", L"&Jam", L"C&lear", L"Cash box &out", L"Cash box i&n"}) {
    expected.push_back(label);
  }
  std::vector<std::wstring> visited;
  HWND first = panel.Item(ids::kInsertFirst);
  HWND control = first;
  // GetNextDlgTabItem wraps round, so a full tour ends back at the first button. The size limit
  // stops a tour that never returns there: with 15 labels expected it ends at 16 visited, and the
  // comparison fails instead of the loop running on.
  do {
    wchar_t text[64] = {};
    ::GetWindowTextW(control, text, 64);
    visited.push_back(text);
    control = ::GetNextDlgTabItem(panel.window(), control, FALSE);
  } while (control != nullptr && control != first && visited.size() <= expected.size());
  EXPECT_EQ(visited, expected);

  std::wstring mnemonics;
  // The heading of the insert buttons is checked with the actions because it has a mnemonic too,
  // and a letter shared with it would be ambiguous.
  for (int id : {ids::kTakeButton, ids::kJamButton, ids::kClearButton, ids::kCashBoxOpenButton,
                 ids::kCashBoxCloseButton, ids::kInsertHeading}) {
    const std::wstring text = panel.Text(id);
    const size_t amp = text.find(L'&');
    ASSERT_NE(amp, std::wstring::npos) << "control " << id;
    // The letter after the ampersand, in lower case because mnemonics ignore case: "C&lear" gives
    // l and "Cash box i&n" gives n.
    const wchar_t key = static_cast<wchar_t>(std::towlower(text[amp + 1]));
    EXPECT_EQ(mnemonics.find(key), std::wstring::npos) << "control " << id;
    mnemonics += key;
  }
}

// The key is posted to the Take button but must press Jam, so the panel itself has to route the
// letter. Posting puts it in the panel's message queue, where its message loop can translate it; a
// sent message would go straight to the button's window procedure.
TEST_F(PanelTest, AltWithAnActionsLetterPressesIt) {
  PanelProcess panel(OwnPipeArguments(), pump());
  ASSERT_NE(panel.window(), nullptr) << panel.Output();
  ASSERT_TRUE(panel.Settle([&] { return InsertButton(panel, 1000) != 0; }));
  // As the keyboard delivers Alt+J to the control that has the focus (bit 29: Alt is down).
  ASSERT_TRUE(::PostMessageW(panel.Item(ids::kTakeButton), WM_SYSCHAR, L'j', 1 << 29));
  // The device changes first and the label follows with a later refresh, so each has its own wait.
  EXPECT_TRUE(panel.Settle([&] { return till_.Sim("state")["deviceStatus"] == 31; }));
  EXPECT_TRUE(panel.Settle([&] { return panel.Text(ids::kDeviceText) == L"jammed (31)"; }));
  EXPECT_EQ(panel.Text(ids::kLastActionText), L"jam \u2014 ok");
}

// The rectangles of the panel's buttons, in its client coordinates.
std::vector<RECT> ButtonRects(const PanelProcess& panel) {
  std::vector<RECT> rects;
  std::vector<int> buttons = {ids::kTakeButton, ids::kJamButton, ids::kClearButton,
                              ids::kCashBoxOpenButton, ids::kCashBoxCloseButton};
  // Ends at the first missing row, like InsertButton, so all the insert buttons present are
  // included.
  for (int row = 0; panel.Item(ids::kInsertFirst + row) != nullptr; ++row) {
    buttons.push_back(ids::kInsertFirst + row);
  }
  for (int id : buttons) {
    // GetWindowRect answers in screen coordinates. The count of 2 in the mapping treats the
    // rectangle as its two corner points.
    RECT rect = {};
    ::GetWindowRect(panel.Item(id), &rect);
    ::MapWindowPoints(nullptr, panel.window(), reinterpret_cast<POINT*>(&rect), 2);
    rects.push_back(rect);
  }
  return rects;
}

TEST_F(PanelTest, AtItsSmallestAndAtALargeSizeEveryButtonIsWholeAndApart) {
  PanelProcess panel(OwnPipeArguments(), pump());
  ASSERT_NE(panel.window(), nullptr) << panel.Output();
  ASSERT_TRUE(panel.Settle([&] { return InsertButton(panel, 1000) != 0; }));
  // 40x40 is less than the buttons need, so the test passes only if the panel holds to a minimum
  // size of its own. The client area is therefore read back after the resize, not worked out from
  // the size asked for.
  for (const SIZE& size : {SIZE{40, 40}, SIZE{1100, 900}}) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    ::SetWindowPos(panel.window(), nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(panel.Settle());
    RECT client = {};
    ::GetClientRect(panel.window(), &client);
    const std::vector<RECT> rects = ButtonRects(panel);
    for (size_t i = 0; i < rects.size(); ++i) {
      const RECT& a = rects[i];
      // Checked on its own because an empty rectangle intersects nothing and would pass the
      // overlap test below.
      EXPECT_GT(a.right - a.left, 0);
      EXPECT_GT(a.bottom - a.top, 0);
      EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= client.right && a.bottom <= client.bottom)
          << "button " << i << " at " << a.left << "," << a.top << "-" << a.right << ","
          << a.bottom << " in " << client.right << "x" << client.bottom;
      // Starting at i + 1 compares each pair once and no button with itself.
      for (size_t j = i + 1; j < rects.size(); ++j) {
        RECT overlap = {};
        // Buttons that only touch do not intersect: one ending at x = 100 beside one starting at
        // 100 is accepted.
        EXPECT_FALSE(::IntersectRect(&overlap, &a, &rects[j])) << "buttons " << i << " and " << j;
      }
    }
    // The last action's text is inside the client area too, below the buttons.
    RECT text = {};
    ::GetWindowRect(panel.Item(ids::kLastActionText), &text);
    ::MapWindowPoints(nullptr, panel.window(), reinterpret_cast<POINT*>(&text), 2);
    EXPECT_LE(text.bottom, client.bottom);
  }
}

TEST_F(PanelTest, ScreenshotOfADepositInProgress) {
  if (!CanRunMachinePrograms()) GTEST_SKIP() << "screenshots are taken under Wine only";
  // The test processes of every run in this checkout draw on one display, and the runs under each
  // code page (of one run or of two at once) may take their pictures at the same time: each holds
  // the display's top from before its window appears until after it is gone.
  const DisplayTurn turn;
  ASSERT_TRUE(turn.held()) << turn.problem();
  ASSERT_EQ(till_.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
  PanelProcess panel(OwnPipeArguments(), pump());
  ASSERT_NE(panel.window(), nullptr) << panel.Output();
  ASSERT_TRUE(panel.Settle([&] { return InsertButton(panel, 1000) != 0; }));
  for (long long value : {1000, 500, 100}) ASSERT_TRUE(panel.Click(InsertButton(panel, value)));
  EXPECT_TRUE(panel.Settle([&] {
    return ShowsState(panel) && ValueOf(till_.Sim("state")["escrow"]) == 1600;
  }));
  // Above all other windows, the panels of other tests among them.
  ::SetWindowPos(panel.window(), HWND_TOPMOST, 16, 16, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(panel.Settle());
  ::RedrawWindow(panel.window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // build/panel.png (build/panel-932.png under code page 932), from build/bin: taken into a file
  // of this process's own and put in place whole, so that two test runs at once in one checkout
  // never read each other's half-written picture.
  const std::wstring path = ::GetACP() == 932 ? L"..\\panel-932.png" : L"..\\panel.png";
  const std::wstring own = path + L"." + std::to_wstring(::GetCurrentProcessId()) + L".png";
  std::string error;
  ASSERT_TRUE(SaveScreenshot(panel.window(), own, &error)) << error;
  RECT rect = {};
  ::GetWindowRect(panel.window(), &rect);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(PngSize(own, &width, &height));
  EXPECT_EQ(width, rect.right - rect.left);
  EXPECT_EQ(height, rect.bottom - rect.top);
  EXPECT_TRUE(::MoveFileExW(own.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
      << ::GetLastError();
}

// This process has no simulator to serve, so a plain timed wait stands in for the session's pump.
// PanelProcess gives its window up to six rounds, so with 10 seconds a round a panel that never
// shows one fails after about a minute. The id 4294967294 leaves 2 when divided by 4, which is why
// no process can have it.
TEST(PanelWithoutSimulator, SaysThatNoneAnswersAndRefusesNothingSilently) {
  const auto pump = [](const std::function<bool()>& done) {
    const ULONGLONG deadline = ::GetTickCount64() + 10000;
    // The condition is tested before the deadline, so one that comes true during the last wait
    // still counts.
    while (!done()) {
      if (::GetTickCount64() >= deadline) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
  };
  // A process id no process has (ids are multiples of 4).
  PanelProcess panel(L"--pid 4294967294", pump);
  ASSERT_NE(panel.window(), nullptr) << panel.Output();
  EXPECT_TRUE(panel.Settle([&] {
    return panel.Text(ids::kPipeText).find(L"no simulator runs here") != std::wstring::npos;
  })) << Wide(panel.Output()).c_str();
  ASSERT_TRUE(panel.Click(ids::kJamButton));
  EXPECT_TRUE(panel.Settle());
  EXPECT_EQ(panel.Text(ids::kLastActionText), L"jam \u2014 no simulator answers");
  // The refused jam must leave no trace: without an answer the device's state stays a dash.
  EXPECT_EQ(panel.Text(ids::kDeviceText), L"\u2014");
  EXPECT_TRUE(panel.CloseAndWait()) << panel.Output();
}

}  // namespace
}  // namespace panel_test
