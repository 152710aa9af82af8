// The texts the panel shows: the states in words, counts and amounts, the pipe's state, and the
// answer to an action. All UTF-16, for the W functions; the simulator's own texts come as UTF-8
// (devkit_support::WideFromUtf8 converts them).
#ifndef DEVKIT_PANEL_PANEL_TEXTS_H_
#define DEVKIT_PANEL_PANEL_TEXTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "pipe_reply.h"
#include "sim_answers.h"

namespace torvane_panel {

// "running (1)", "fixed (4)"…, the number alone for a value without words.
std::wstring DepositStatusText(long long status);
// "ok (0)", "jammed (31)"…
std::wstring DeviceStatusText(long long status);
// "enabled", "claimed (not enabled)", "open (not claimed)", "closed".
std::wstring ControlStateText(const std::string& state, bool claimed);

std::wstring NumberText(long long number);
// "1000"; the label of an insert button.
std::wstring DenominationText(long long value);
// "insert 1000:1": the request of an insert button.
std::string InsertRequest(long long value);

// The pipe and whether a simulator answers on it: "\\.\pipe\torvane-sim-12 — answers",
// "… — no simulator runs here", "… — failed: why".
std::wstring PipeStateText(const std::wstring& pipe_name, const PipeReply& reply);

// What became of an action: "insert 1000:1 — ok", "take — ok, took 630: 500×1, 100×1, 10×3",
// "insert 1000:1 — refused: …", "jam — no simulator answers", and so on.
std::wstring ActionResultText(const std::string& line, const PipeReply& reply);

// "insert 1000:1 …": the action on its way.
std::wstring ActionWaitingText(const std::string& line);

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_PANEL_TEXTS_H_
