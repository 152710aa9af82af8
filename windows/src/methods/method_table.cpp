// Looking a method name up in the method table.
#include "methods/method_table.h"

namespace torvane {

const MethodEntry* FindMethod(const std::string& name) {
  static const MethodGroup* const kGroups[] = {
      &kListenerMethods, &kOpeningMethods, &kInventoryMethods, &kDepositMethods,
      &kDispenseMethods, &kStatusMethods,  &kDirectIOMethods, &kDeviceThreadMethods,
  };
  for (const MethodGroup* group : kGroups) {
    for (size_t i = 0; i < group->count; ++i) {
      if (name == group->entries[i].name) return &group->entries[i];
    }
  }
  return nullptr;
}

}  // namespace torvane
