// The router's calls, its two modes and the switches between them, the mailbox's delivery on the
// platform thread, and the shutdown in either mode.
#include "plugin/call_router.h"

#include <flutter/standard_method_codec.h>

#include <utility>
#include <vector>

#include "calls/relayed_result.h"
#include "trace/trace.h"

namespace torvane {
namespace {

constexpr UINT kMailboxWakeMessage = WM_APP + 3;
// The most items one wake-up of the mailbox delivers.
constexpr size_t kMailBatch = 512;
// The method that switches the mode, and so is a barrier for the calls after it.
constexpr char kUseDeviceThread[] = "useDeviceThread";

CallGate::Waiting Held(const MethodCall& method_call, MethodResultPtr result) {
  CallGate::Waiting waiting;
  waiting.call = CopyCall(method_call);
  waiting.result = std::move(result);
  return waiting;
}

}  // namespace

CallRouter::CallRouter() = default;

CallRouter::~CallRouter() = default;

void CallRouter::Start() { NewPlatformCore(true); }

void CallRouter::SendEventsTo(flutter::BinaryMessenger* messenger) {
  messenger_ = messenger;
  event_channel_ = std::make_unique<flutter::MethodChannel<flutter::EncodableValue>>(
      messenger, "torvane", &flutter::StandardMethodCodec::GetInstance());
  if (core_) core_->SendEventsTo(messenger);
}

std::shared_ptr<PluginCore> CallRouter::NewPlatformCore(bool listening) {
  core_ = std::make_shared<PluginCore>();
  const std::shared_ptr<PluginCore> core = core_;
  const std::weak_ptr<CallRouter> weak = weak_from_this();
  core->SetModeSwitch([weak](bool enabled, MethodResultPtr result) {
    const std::shared_ptr<CallRouter> router = weak.lock();
    // Without its router the plugin is gone, and the result with it.
    if (!router) return;
    if (enabled) {
      router->BeginSwitchToDevice(std::move(result));
    } else {
      result->Success();
    }
  });
  if (messenger_ != nullptr) core->SendEventsTo(messenger_);
  // Shut down meanwhile (the creation ran a message loop)? The core then releases as it returns.
  core->CreateControl(listening);
  return core;
}

void CallRouter::Receive(const MethodCall& method_call, MethodResultPtr result) {
  // After the plugin's destruction the call goes unanswered: its engine is gone.
  if (shut_down_) return;
  switch (mode_) {
    case Mode::kPlatform: {
      const std::shared_ptr<PluginCore> core = core_;
      core->Receive(method_call, std::move(result));
      return;
    }
    case Mode::kSwitching:
      held_.push_back(Held(method_call, std::move(result)));
      return;
    case Mode::kDevice:
      if (barrier_ != 0) {
        held_.push_back(Held(method_call, std::move(result)));
        return;
      }
      HandOver(method_call, std::move(result));
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// From the platform thread to the device thread.

void CallRouter::BeginSwitchToDevice(MethodResultPtr result) {
  // Runs inside the core's "useDeviceThread": the calls that wait behind it, and those that come
  // from now on, run on the device thread after its reply.
  mode_ = Mode::kSwitching;
  switch_result_ = std::move(result);
  const std::shared_ptr<PluginCore> core = core_;
  held_ = core->TakeWaitingCalls();
  const bool listening = core->listening();
  const std::weak_ptr<CallRouter> weak = weak_from_this();
  core->Retire([weak, listening] {
    if (const std::shared_ptr<CallRouter> router = weak.lock()) {
      router->ContinueSwitchToDevice(listening);
    }
  });
}

void CallRouter::ContinueSwitchToDevice(bool listening) {
  // The platform thread's control has been let go (the core goes with its last frame).
  core_.reset();
  if (shut_down_) return;
  window_ = std::make_unique<MessageWindow>("Mailbox", [this](UINT message) {
    if (message == kMailboxWakeMessage) OnMailbox();
  });
  std::shared_ptr<DeviceThread> thread;
  if (window_->exists()) {
    MessageWindow* window = window_.get();
    mailbox_ = std::make_shared<Mailbox>([window] { return window->Post(kMailboxWakeMessage); });
    device_side_ = std::make_shared<DeviceSide>();
    const uint64_t switch_call = next_call_++;
    replies_[switch_call] = std::move(switch_result_);
    const std::shared_ptr<DeviceSide> side = device_side_;
    const std::shared_ptr<Mailbox> mailbox = mailbox_;
    thread = DeviceThread::Start([side, mailbox, listening, switch_call](DeviceThread& on) {
      side->core = std::make_shared<PluginCore>();
      side->core->SendEventsThrough(mailbox);
      // "useDeviceThread" with false on the device thread: the control is let go here, the
      // platform thread is told, then the reply follows, and the thread ends.
      DeviceThread* device_thread = &on;
      const std::weak_ptr<DeviceSide> weak_side = side;
      side->core->SetModeSwitch([weak_side, mailbox, device_thread](bool enabled,
                                                                    MethodResultPtr result) {
        const std::shared_ptr<DeviceSide> here = weak_side.lock();
        if (enabled || !here || !here->core) {
          result->Success();
          return;
        }
        const std::shared_ptr<flutter::MethodResult<flutter::EncodableValue>> reply =
            std::move(result);
        const bool was_listening = here->core->listening();
        here->core->Retire([here, mailbox, reply, was_listening, device_thread] {
          mailbox->PostSwitchedBack(was_listening);
          reply->Success();
          // Nothing more runs here: the core goes with its last frame, and the thread ends.
          here->core.reset();
          device_thread->Finish(nullptr);
        });
      });
      side->core->CreateControl(listening);
      ReplyData done;
      done.kind = ReplyData::Kind::kSuccess;
      mailbox->PostReply(switch_call, done);
    });
    if (!thread) {
      switch_result_ = std::move(replies_[switch_call]);
      replies_.erase(switch_call);
    }
  }
  if (!thread) {
    // No device thread (traced): the control stays on the platform thread.
    CloseMailbox();
    device_side_.reset();
    mode_ = Mode::kPlatform;
    NewPlatformCore(listening);
    if (shut_down_) return;
    MethodResultPtr result = std::move(switch_result_);
    if (result) result->Success();
    ReleaseHeld();
    return;
  }
  thread_ = std::move(thread);
  mode_ = Mode::kDevice;
  ReleaseHeld();
}

void CallRouter::HandOver(const MethodCall& method_call, MethodResultPtr result) {
  const uint64_t number = next_call_++;
  replies_[number] = std::move(result);
  if (method_call.method_name() == kUseDeviceThread) barrier_ = number;
  const std::shared_ptr<DeviceSide> side = device_side_;
  const std::shared_ptr<Mailbox> mailbox = mailbox_;
  const std::shared_ptr<const MethodCall> call = CopyCall(method_call);
  thread_->Submit([side, mailbox, call, number](DeviceThread&) {
    side->core->Receive(*call, std::make_unique<RelayedResult>(mailbox, number));
  });
}

void CallRouter::ReleaseHeld() {
  std::deque<CallGate::Waiting> held = std::move(held_);
  held_.clear();
  if (mode_ == Mode::kPlatform) {
    const std::shared_ptr<PluginCore> core = core_;
    core->ReceiveInOrder(std::move(held));
    return;
  }
  while (!held.empty() && mode_ == Mode::kDevice && barrier_ == 0 && !shut_down_) {
    CallGate::Waiting next = std::move(held.front());
    held.pop_front();
    HandOver(*next.call, std::move(next.result));
  }
  // What a new barrier holds back waits again, ahead of any later arrival.
  while (!held.empty()) {
    held_.push_front(std::move(held.back()));
    held.pop_back();
  }
}

// ---------------------------------------------------------------------------------------------
// From the device thread back to the platform thread.

void CallRouter::OnMailbox() {
  // A wake-up dispatched by a loop inside what this delivers waits for this loop.
  if (taking_mail_) {
    mail_again_ = true;
    return;
  }
  const std::shared_ptr<CallRouter> self = shared_from_this();
  taking_mail_ = true;
  do {
    mail_again_ = false;
    const std::shared_ptr<Mailbox> mailbox = mailbox_;
    if (shut_down_ || !mailbox) break;
    size_t dropped = 0;
    std::vector<Mailbox::Item> items = mailbox->Take(kMailBatch, &dropped);
    for (const Mailbox::Item& item : items) {
      if (shut_down_) break;
      switch (item.kind) {
        case Mailbox::Item::Kind::kReply:
          Answer(item.call, item.reply);
          break;
        case Mailbox::Item::Kind::kEvent:
          if (event_channel_) {
            event_channel_->InvokeMethod(item.method,
                                         std::make_unique<flutter::EncodableValue>(item.argument));
          }
          break;
        case Mailbox::Item::Kind::kSwitchedBack:
          SwitchBackToPlatform(item.argument != 0);
          break;
      }
    }
    if (dropped > 0 && !shut_down_) {
      Trace("TorvanePlugin event queue full, events dropped: ", static_cast<long>(dropped));
    }
  } while (mail_again_);
  taking_mail_ = false;
  // The switch back is over once its reply went out: the mailbox and its window go last.
  if (mode_ == Mode::kPlatform && mailbox_) CloseMailbox();
}

void CallRouter::Answer(uint64_t call, const ReplyData& reply) {
  const auto found = replies_.find(call);
  if (found == replies_.end()) return;
  const MethodResultPtr result = std::move(found->second);
  replies_.erase(found);
  reply.AnswerTo(*result);
  if (call != barrier_) return;
  barrier_ = 0;
  if (switched_back_) {
    switched_back_ = false;
    mode_ = Mode::kPlatform;
  }
  ReleaseHeld();
}

void CallRouter::SwitchBackToPlatform(bool listening) {
  mode_ = Mode::kSwitching;
  // The thread is ending: it has let its control go. The wait never pumps.
  if (thread_) thread_->WaitForEnd(kDeviceThreadEndWait);
  thread_.reset();
  device_side_.reset();
  NewPlatformCore(listening);
  if (shut_down_) return;
  // The barrier's reply, next in the mailbox, ends the switch.
  switched_back_ = true;
}

void CallRouter::CloseMailbox() {
  if (mailbox_) mailbox_->Close();
  mailbox_.reset();
  window_.reset();
}

// ---------------------------------------------------------------------------------------------
// The plugin's destruction.

void CallRouter::Shutdown() {
  shut_down_ = true;
  // Dropped unanswered: the calls that waited, and the reply of a switch under way.
  std::deque<CallGate::Waiting> held = std::move(held_);
  held_.clear();
  switch_result_.reset();
  // Held here: a core that was retiring may be let go by the router while it shuts down.
  if (const std::shared_ptr<PluginCore> core = core_) core->Shutdown();
  if (thread_) {
    if (mailbox_) mailbox_->Close();
    replies_.clear();
    const std::shared_ptr<DeviceSide> side = device_side_;
    thread_->Finish([side](DeviceThread&) {
      if (side->core) side->core->Shutdown();
      side->core.reset();
    });
    // Past the bound the thread finishes alone; it holds what it needs, the DLL included.
    thread_->WaitForEnd(kDeviceThreadEndWait);
    thread_.reset();
    device_side_.reset();
  }
  replies_.clear();
  CloseMailbox();
  event_channel_.reset();
}

}  // namespace torvane
