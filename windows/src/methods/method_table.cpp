// Looking a method name up in the method table.
#include "methods/method_table.h"

#include <cstring>

namespace torvane {

const MethodEntry* FindMethod(const std::string& name) {
  static const MethodGroup* const kGroups[] = {
      &kListenerMethods, &kOpeningMethods, &kInventoryMethods, &kDepositMethods,
      &kDispenseMethods, &kStatusMethods,  &kDirectIOMethods, &kDeviceThreadMethods,
  };
  // Most entries differ from the name in its first bytes, where strcmp stops; the length is
  // compared only for an entry whose text matches up to the name's first NUL.
  const char* text = name.c_str();
  for (const MethodGroup* group : kGroups) {
    for (size_t i = 0; i < group->count; ++i) {
      const char* entry = group->entries[i].name;
      if (std::strcmp(text, entry) == 0 && std::strlen(entry) == name.size()) {
        return &group->entries[i];
      }
    }
  }
  return nullptr;
}

}  // namespace torvane
