// The wrapper rejects what the Flutter SDK's wrapper rejects, so that plugin code which builds here
// also builds against the real SDK. As it is, this file uses the forms that both accept and must
// compile. Each REJECT_ macro swaps one of them for a form that the SDK's wrapper rejects, and the
// file must then fail to compile with that form's error (tests/devkit/CMakeLists.txt runs every
// case).
#include <flutter/encodable_value.h>

namespace wrapper_strictness {

// EncodableValue has operator== but no operator!=.
bool Differ(const flutter::EncodableValue& a, const flutter::EncodableValue& b) {
#if defined(REJECT_NOT_EQUAL)
  return a != b;
#else
  return !(a == b);
#endif
}

}  // namespace wrapper_strictness
