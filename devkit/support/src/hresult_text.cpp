// Writing an HRESULT in hex.
#include "devkit_support/hresult_text.h"

#include <cstdio>

namespace devkit_support {

std::string HresultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

}  // namespace devkit_support
