// The lines a plugin writes on standard error while it is constructed: against a control that
// connects its events, and when it gets no control (with the step of the creation that failed).
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_CONSTRUCTION_LINES_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_CONSTRUCTION_LINES_H_

#include <windows.h>

#include <string>
#include <vector>

#include "hresult_text.h"

namespace torvane_test {

inline std::vector<std::string> ConnectedConstructionLines() {
  return {
      "TorvanePlugin construct", "InitCashChangerEvents",
      "FindConnectionPoint0",    "pHandler 实现了 _IOPOSCashChangerEvents 接口0",
      "Advise success: 0",
  };
}

// Creating the control failed at `step` ("CoCreateInstance", "OleRun" or "QueryInterface") with
// `hr`.
inline std::vector<std::string> ConstructionLinesWithoutControl(const std::string& step,
                                                                HRESULT hr) {
  return {"TorvanePlugin construct", "创建 COM 实例失败", step + " failed: " + Hex(hr)};
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_CONSTRUCTION_LINES_H_
