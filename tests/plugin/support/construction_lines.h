// The lines a plugin writes on standard error while it is constructed: against a control that
// connects its events, and when it gets no control.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_CONSTRUCTION_LINES_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_CONSTRUCTION_LINES_H_

#include <string>
#include <vector>

namespace torvane_test {

inline std::vector<std::string> ConnectedConstructionLines() {
  return {
      "TorvanePlugin construct", "InitCashChangerEvents",
      "FindConnectionPoint0",    "pHandler 实现了 _IOPOSCashChangerEvents 接口0",
      "Advise success: 0",
  };
}

inline std::vector<std::string> ConstructionLinesWithoutControl() {
  return {"TorvanePlugin construct", "创建 COM 实例失败"};
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_CONSTRUCTION_LINES_H_
