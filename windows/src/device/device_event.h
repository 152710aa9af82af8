// DeviceEvent: one event of the control, as the plugin carries it from the sink's delegate call to
// the app: made once when the control fires it, with the values it carried then, and passed on
// unchanged through forwarding, the cross-thread queue and delivery.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_DEVICE_EVENT_H_
#define TORVANE_WINDOWS_SRC_DEVICE_DEVICE_EVENT_H_

namespace torvane {

struct DeviceEvent {
  enum class Kind { kData, kDirectIO, kStatusUpdate };
  Kind kind;
  // The data event's Status, the DirectIO event's EventNumber, or the status update's Data.
  long value;
  // DirectIO only: the value behind pData, and the two references as they were passed.
  long data;
  const void* data_address;
  const void* string_address;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_DEVICE_EVENT_H_
