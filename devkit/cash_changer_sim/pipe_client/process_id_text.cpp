// The digits of a process id.
#include "process_id_text.h"

namespace sim_pipe {

// Adds up the digits in 64 bits, which ten of them cannot overflow, so 4294967296 is computed
// exactly and refused; leading zeros pass, "0012" giving 12.
bool ParseProcessId(const std::wstring& text, unsigned long* process_id) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<unsigned long long>(c - L'0');
  }
  if (value == 0 || value > 0xFFFFFFFFull) return false;
  *process_id = static_cast<unsigned long>(value);
  return true;
}

}  // namespace sim_pipe
