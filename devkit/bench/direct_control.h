// The simulated control called straight from the benchmark, without the plugin: a control
// instance of its own, and a method's member calls written as a short script and replayed through
// IDispatch exactly as the plugin's typed layer calls them (the member's DISPID looked up once,
// arguments in reverse order, in/out arguments by reference to local variables, every result and
// string freed). What a replay costs is the control's share of the method's floor.
//
// A script is steps separated by "|"; a step is "call MEMBER ARGS...", "get MEMBER" or
// "put MEMBER VALUE"; an argument is l=NUMBER (long), b=0 or b=1 (VARIANT_BOOL), s=TEXT (BSTR,
// no blanks), and &l=NUMBER, &s=TEXT (TEXT may be empty), &b=0 for an in/out argument. Example:
// "put CurrentExit l=1|call DirectIO l=28 &l=1 &s=".
#ifndef DEVKIT_BENCH_DIRECT_CONTROL_H_
#define DEVKIT_BENCH_DIRECT_CONTROL_H_

#include <oaidl.h>
#include <windows.h>

#include <string>
#include <vector>

namespace torvane_bench {

struct ControlArgument {
  VARTYPE type = VT_I4;  // VT_I4, VT_BOOL or VT_BSTR
  bool by_reference = false;
  long number = 0;
  std::wstring text;
};

struct ControlStep {
  WORD flags = DISPATCH_METHOD;
  std::wstring member;
  std::vector<ControlArgument> arguments;
  DISPID id = DISPID_UNKNOWN;
};

using ControlScript = std::vector<ControlStep>;

// Reads a script; false with *error (what was not understood) otherwise.
bool ParseControlScript(const std::string& text, ControlScript* script, std::string* error);

class DirectControl {
 public:
  DirectControl() = default;
  ~DirectControl();
  DirectControl(const DirectControl&) = delete;
  DirectControl& operator=(const DirectControl&) = delete;

  // Creates a control instance (the simulator must be active on this thread).
  bool Create(std::string* error);
  void Release();

  // Runs every step; false with *error at the first that fails at the COM level.
  bool Run(ControlScript& script, std::string* error);

 private:
  IDispatch* control_ = nullptr;
};

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_DIRECT_CONTROL_H_
