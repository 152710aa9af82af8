// Texts for the messages of the devkit's programs: UTF-8 of wide names, paths and arguments, and
// the system's words for a GetLastError() value.
#ifndef DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_MESSAGE_TEXT_H_
#define DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_MESSAGE_TEXT_H_

#include <windows.h>

#include <string>

namespace sim_pipe {

// UTF-8 of `text`; "?" when it cannot be converted.
std::string Utf8Text(const std::wstring& text);

// "the module could not be found (error 126)" and the like.
std::string SystemErrorText(DWORD error);

}  // namespace sim_pipe

#endif  // DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_MESSAGE_TEXT_H_
