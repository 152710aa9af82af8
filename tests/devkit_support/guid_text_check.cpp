// Compiled (syntax only) by the build's checks: an identity made from a text that is not a GUID's
// does not compile; with none of the macros below, the file compiles.
#include "devkit_support/guid_text.h"

#if defined(REJECT_BAD_DIGIT)
inline constexpr GUID kBad =
    devkit_support::GuidFromText(L"{0123456G-89AB-CDEF-0123-456789ABCDEF}");
#elif defined(REJECT_MISPLACED_DASH)
inline constexpr GUID kBad =
    devkit_support::GuidFromText(L"{0123456-789AB-CDEF-0123-456789ABCDEF}");
#else
inline constexpr GUID kGood =
    devkit_support::GuidFromText(L"{01234567-89AB-CDEF-0123-456789ABCDEF}");
#endif
