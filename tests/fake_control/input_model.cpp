// The fake control's DataEvent and its input model: DataEvents held while DataEventEnabled is
// false or FreezeEvents is true, and delivered one at a time as the application sets
// DataEventEnabled again, from inside that put or by a posted message.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "fake_cash_changer.h"
#include "fake_state.h"
#include "members.h"

namespace fake {
namespace {

constexpr UINT kDeliverHeldMessage = WM_APP + 1;
constexpr wchar_t kInputWindowClass[] = L"TorvaneFakeControlInput";

DISPID IdOf(const char* name) { return FindMemberByScriptName(name)->id; }

const DISPID kDataEventEnabled = IdOf("DataEventEnabled");
const DISPID kFreezeEvents = IdOf("FreezeEvents");
const DISPID kDepositAmount = IdOf("DepositAmount");
const DISPID kClearInput = IdOf("ClearInput");

// Call with the mutex held: whether a DataEvent may be delivered now.
bool MayDeliver(const FakeState& state) {
  const auto enabled = state.stored.find(kDataEventEnabled);
  const auto frozen = state.stored.find(kFreezeEvents);
  return enabled != state.stored.end() && enabled->second != VARIANT_FALSE &&
         (frozen == state.stored.end() || frozen->second == VARIANT_FALSE);
}

// Call with the mutex held, as a DataEvent goes to the sinks: under the input model
// DataEventEnabled goes false; the deposit amount it carries becomes DepositAmount.
void StartDelivery(FakeState& state, const std::optional<long>& deposit_amount) {
  if (state.input.on) state.stored[kDataEventEnabled] = VARIANT_FALSE;
  if (deposit_amount) {
    state.results.erase(kDepositAmount);
    state.stored[kDepositAmount] = *deposit_amount;
  }
}

// Call with the mutex held: takes the first held DataEvent for delivery, if one may go now.
std::optional<HeldDataEvent> TakeHeld(FakeState& state) {
  if (!state.input.on || state.input.held.empty() || !MayDeliver(state)) return std::nullopt;
  HeldDataEvent next = state.input.held.front();
  state.input.held.pop_front();
  StartDelivery(state, next.deposit_amount);
  return next;
}

const wchar_t* InputWindowClass(WNDPROC procedure) {
  static std::once_flag registered;
  std::call_once(registered, [procedure] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kInputWindowClass;
    ::RegisterClassExW(&window_class);
  });
  return kInputWindowClass;
}

}  // namespace

bool ApplyInputModel(FakeState& state, DISPID id, bool is_put) {
  if (!state.input.on) return false;
  if (is_put) return id == kDataEventEnabled || id == kFreezeEvents;
  if (id == kClearInput) state.input.held.clear();
  return false;
}

HRESULT FakeCashChanger::FireDataEvent(long status, std::optional<long> deposit_amount) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    InputModel& input = state_->input;
    // Behind the ones held already, or held itself while the model holds DataEvents.
    if (input.on && (!input.held.empty() || !MayDeliver(*state_))) {
      input.held.push_back(HeldDataEvent{status, deposit_amount});
      return S_OK;
    }
    StartDelivery(*state_, deposit_amount);
  }
  return FireLong(kDataEventId, status);
}

void FakeCashChanger::UseInputModel(HeldDelivery delivery) {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    window = state_->input.window;
  }
  if (delivery == HeldDelivery::kPosted && window == nullptr) {
    window = ::CreateWindowExW(0, InputWindowClass(&FakeCashChanger::InputWindowProc), L"", 0, 0, 0,
                               0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
      ADD_FAILURE() << "the fake control's input window was not made: " << ::GetLastError();
    } else {
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
  }
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->input.on = true;
  state_->input.delivery = delivery;
  state_->input.window = window;
}

size_t FakeCashChanger::HeldDataEvents() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->input.held.size();
}

void FakeCashChanger::DeliverHeld() {
  std::optional<HeldDataEvent> next;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    InputModel& input = state_->input;
    if (input.delivery == HeldDelivery::kPosted) {
      if (input.on && !input.held.empty() && MayDeliver(*state_) && !input.delivery_posted &&
          input.window != nullptr) {
        input.delivery_posted = ::PostMessageW(input.window, kDeliverHeldMessage, 0, 0) != FALSE;
      }
      return;
    }
    next = TakeHeld(*state_);
  }
  if (next) FireLong(kDataEventId, next->status);
}

void FakeCashChanger::DeliverPosted() {
  std::optional<HeldDataEvent> next;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->input.delivery_posted = false;
    next = TakeHeld(*state_);
  }
  if (next) FireLong(kDataEventId, next->status);
}

LRESULT CALLBACK FakeCashChanger::InputWindowProc(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
  if (message == kDeliverHeldMessage) {
    auto* control = reinterpret_cast<FakeCashChanger*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (control != nullptr) {
      // Alive until the delivery is over, whatever the sinks release meanwhile (a reference of
      // the fake's own, which the release log does not show).
      control->AddRefInternal();
      control->DeliverPosted();
      control->ReleaseInternal();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace fake
