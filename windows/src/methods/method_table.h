// The method table: for each method name of the channel "torvane", the method's first trace line,
// what it answers when the plugin holds no control, and its handler. Each file of methods/ keeps
// the rows of its methods beside their handlers, as one group; the dispatcher looks a name up
// across the groups. Adding a method is one row in its group and one function.
#ifndef TORVANE_WINDOWS_SRC_METHODS_METHOD_TABLE_H_
#define TORVANE_WINDOWS_SRC_METHODS_METHOD_TABLE_H_

#include <cstddef>
#include <string>

#include "calls/channel_types.h"
#include "plugin/plugin_core.h"

namespace torvane {

// What a method answers when the plugin holds no control.
enum class WithoutControl {
  kRuns,           // the method does not need the control
  kError,          // the not-initialized error
  kStatusMap,      // the not-initialized status map
  kInteger,        // the not-initialized integer
  kTracedInteger,  // the line "Cash Changer not initialized", then the not-initialized integer
};

// A method of the channel. `result` is the dispatcher's holder: a reply takes the result out of
// it, so a holder that still holds one after a failure has not been answered yet.
using MethodHandler = void (*)(PluginCore& plugin, const MethodCall& method_call,
                               MethodResultPtr& result);

struct MethodEntry {
  const char* name;
  // The method's first trace line, written before anything else; null when it writes none.
  const char* called_line;
  WithoutControl without_control;
  MethodHandler handler;
};

struct MethodGroup {
  const MethodEntry* entries;
  size_t count;
};

// The groups, one per file.
extern const MethodGroup kListenerMethods;   // listeners.cpp
extern const MethodGroup kOpeningMethods;    // opening.cpp
extern const MethodGroup kInventoryMethods;  // inventory.cpp
extern const MethodGroup kDepositMethods;    // deposit.cpp
extern const MethodGroup kDispenseMethods;   // dispense.cpp
extern const MethodGroup kStatusMethods;     // status.cpp
extern const MethodGroup kDirectIOMethods;   // direct_io.cpp
extern const MethodGroup kDeviceThreadMethods;  // device_thread_choice.cpp

// The entry for `name`, matched byte for byte (no case folding, no trimming, the same length);
// null for a name not in the table.
const MethodEntry* FindMethod(const std::string& name);

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_METHODS_METHOD_TABLE_H_
