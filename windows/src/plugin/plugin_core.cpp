// The core's life: creating the control, receiving calls through its frames, and the release after
// the plugin's destruction, at whatever depth it came.
#include "plugin/plugin_core.h"

#include <flutter/standard_method_codec.h>

#include <string>
#include <utility>

#include "calls/gated_result.h"
#include "trace/trace.h"

namespace torvane {
namespace {

// The plugin window's messages.
constexpr UINT kQueueWakeMessage = WM_APP + 1;
constexpr UINT kReleaseMessage = WM_APP + 2;

}  // namespace

PluginCore::PluginCore()
    : control_thread_(::GetCurrentThreadId()),
      closed_(std::make_shared<std::atomic<bool>>(false)) {}

PluginCore::~PluginCore() = default;

void PluginCore::CreateControl(bool listening) {
  // A frame of its own: creating and connecting may run a message loop (a control out of
  // process), and the plugin may be destroyed meanwhile.
  const Frame frame(*this, CallGate::Frame::kCall);
  listening_ = listening;
  CashChangerControl::CreationFailure failure;
  control = CashChangerControl::Create(&failure);
  if (!control) {
    Trace("创建 COM 实例失败");
    // Which step failed, and why (0x80040154: the control's class is not registered for this
    // process's bitness).
    TraceHex(std::string(failure.step) + " failed: ", failure.result);
    return;
  }
  window_ = std::make_unique<MessageWindow>(
      "EventQueue", [this](UINT message) { OnWindowMessage(message); });
  // Without its window nothing queued could ever be delivered: events from other threads are then
  // dropped as they come.
  if (window_->exists()) {
    event_queue_ = std::make_unique<EventQueue>(
        [this](const DeviceEvent& event) { Deliver(event); },
        [this](size_t dropped, bool data_event) { ReportDropped(dropped, data_event); },
        [this] { return window_->Post(kQueueWakeMessage); });
  }
  if (listening) {
    InitCashChangerEvents();
  } else {
    events_.Connect(control, this, false);
  }
}

void PluginCore::SendEventsThrough(std::shared_ptr<Mailbox> mailbox) {
  mailbox_ = std::move(mailbox);
}

void PluginCore::SendEventsTo(flutter::BinaryMessenger* messenger) {
  event_channel_ = std::make_unique<flutter::MethodChannel<flutter::EncodableValue>>(
      messenger, "torvane", &flutter::StandardMethodCodec::GetInstance());
}

void PluginCore::Receive(const MethodCall& method_call, MethodResultPtr result) {
  // After the plugin's destruction the call goes unanswered: its engine is gone. A call that
  // waits is dropped unanswered by the destruction (CallGate::Close); the dispatcher gates the
  // result of one that runs a handler.
  if (closed()) return;
  if (gate_.busy()) {
    gate_.DeferCall(method_call, std::move(result));
    return;
  }
  const Frame frame(*this, CallGate::Frame::kCall);
  RunMethodCall(method_call, std::move(result));
}

void PluginCore::GateResult(MethodResultPtr& result) {
  // Made before the result moves into it: when it cannot be made, the caller still holds the
  // result to answer the failure with.
  result = std::make_unique<GatedResult>(std::move(result), closed_);
}

PluginCore::Frame::Frame(PluginCore& core, CallGate::Frame kind)
    : core_(core.shared_from_this()) {
  core_->gate_.Enter(kind);
}

PluginCore::Frame::~Frame() { core_->LeaveFrame(); }

void PluginCore::LeaveFrame() {
  if (gate_.depth() > 1) {
    gate_.Leave();
    return;
  }
  // The outermost frame: what arrived meanwhile runs now, one at a time, still inside it, so that
  // what arrives while it runs waits in its turn.
  CallGate::Waiting next;
  while (gate_.TakeNext(&next)) {
    if (next.drain) {
      if (event_queue_) event_queue_->Drain();
    } else {
      RunMethodCall(*next.call, std::move(next.result));
    }
  }
  const CallGate::Frame outermost = gate_.outermost();
  gate_.Leave();
  if (closed() || retiring_) Release(outermost);
}

void PluginCore::OnWindowMessage(UINT message) {
  if (message == kQueueWakeMessage) {
    OnQueueWake();
  } else if (message == kReleaseMessage) {
    // The last step of a release that an event's or a drain's frame began. This may destroy the
    // core: the hold goes last.
    ReleaseReferences();
    const std::shared_ptr<PluginCore> hold = std::move(release_hold_);
  }
}

void PluginCore::OnQueueWake() {
  if (closed() || !event_queue_) return;
  // A drain that a message loop inside a frame dispatched does nothing now: it resumes when the
  // outermost frame has finished, without a second wake-up.
  if (gate_.busy()) {
    gate_.DeferDrain();
    return;
  }
  const Frame frame(*this, CallGate::Frame::kDrain);
  event_queue_->Drain();
}

void PluginCore::Retire(std::function<void()> released) {
  retiring_ = true;
  on_released_ = std::move(released);
  if (!gate_.busy()) Release(CallGate::Frame::kCall);
}

void PluginCore::ReceiveInOrder(std::deque<CallGate::Waiting> calls) {
  if (closed()) return;
  // Inside one frame they all wait, in order, and its end runs them; what arrives meanwhile waits
  // behind them.
  const Frame frame(*this, CallGate::Frame::kCall);
  for (CallGate::Waiting& waiting : calls) {
    gate_.DeferCall(*waiting.call, std::move(waiting.result));
  }
}

void PluginCore::SwitchMode(bool enabled, MethodResultPtr result) {
  if (mode_switch_) {
    mode_switch_(enabled, std::move(result));
  } else {
    result->Success();
  }
}

void PluginCore::Shutdown() {
  closed_->store(true);
  // The calls still waiting are dropped unanswered.
  gate_.Close();
  if (!gate_.busy()) Release(CallGate::Frame::kCall);
}

void PluginCore::Release(CallGate::Frame outermost) {
  if (released_) return;
  released_ = true;
  // Disconnected and released in this order, whatever order member destruction would take: the
  // sink's detaching, then the control, the connection point, the container, the sink's
  // dispinterface and the sink.
  DetachEvents();
  if (outermost == CallGate::Frame::kCall || window_ == nullptr) {
    ReleaseReferences();
    return;
  }
  // The control's firing code, or this window's procedure, is still on the stack: the rest goes
  // once it has returned.
  release_hold_ = shared_from_this();
  if (!window_->Post(kReleaseMessage)) {
    ReleaseReferences();
    release_hold_.reset();
  }
}

void PluginCore::ReleaseReferences() {
  control.Reset();
  events_.Release();
  event_queue_.reset();
  window_.reset();
  event_channel_.reset();
  if (on_released_) {
    const std::function<void()> released = std::move(on_released_);
    on_released_ = nullptr;
    released();
  }
}

}  // namespace torvane
