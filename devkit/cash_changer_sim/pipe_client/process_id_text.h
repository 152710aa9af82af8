// Reading a process id as the commands that name a simulator's process take it (--pid N).
#ifndef DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_PROCESS_ID_TEXT_H_
#define DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_PROCESS_ID_TEXT_H_

#include <string>

namespace sim_pipe {

// Decimal digits, 1 to 4294967295; false (and *process_id untouched) for anything else.
bool ParseProcessId(const std::wstring& text, unsigned long* process_id);

}  // namespace sim_pipe

#endif  // DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_PROCESS_ID_TEXT_H_
