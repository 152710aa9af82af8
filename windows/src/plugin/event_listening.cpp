// The plugin's events: connecting the event sink to the control (at construction and for
// "setEventsListener") and disconnecting it (for "removeEventsListener" and at the release).
#include "plugin/plugin_core.h"
#include "trace/trace.h"

namespace torvane {

void PluginCore::InitCashChangerEvents() {
  Trace("InitCashChangerEvents");
  listening_ = true;
  if (!control) return;
  events_.Connect(control, this);
}

void PluginCore::DisconnectCashChangerEvents() {
  listening_ = false;
  DetachEvents();
  // On the device thread, the events already handled there and still waiting for the platform
  // thread are dropped too.
  if (mailbox_) mailbox_->DropEvents();
}

void PluginCore::DetachEvents() {
  // Waits for an event that another thread is handing to this plugin right now; after that, no
  // event reaches it, and none that is still queued is delivered.
  events_.Disconnect();
  if (event_queue_) event_queue_->Invalidate();
}

}  // namespace torvane
