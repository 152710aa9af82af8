// An HRESULT as the devkit's messages and the tests write it: "0x" and eight upper-case hex
// digits, "0x80004005".
#ifndef DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_HRESULT_TEXT_H_
#define DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_HRESULT_TEXT_H_

#include <windows.h>

#include <string>

namespace devkit_support {

std::string HresultText(HRESULT hr);

}  // namespace devkit_support

#endif  // DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_HRESULT_TEXT_H_
