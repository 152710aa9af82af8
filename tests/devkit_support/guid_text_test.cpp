// GUIDs read from their registry text at compile time, and the control's identities made so: each
// must be the GUID the system reads from the same text.
#include <objbase.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "devkit_support/control_identities.h"
#include "devkit_support/guid_text.h"
#include "devkit_support/utf8_text.h"

namespace devkit_support_test {
namespace {

using devkit_support::GuidFromText;
using devkit_support::IsGuidText;

// `StringFromGUID2` writes 38 characters and a terminating NUL, so 40 is enough room. It returns 0
// when the buffer is too small, and the fallback text then matches no GUID's text, so the
// comparison fails visibly.
std::wstring TextOf(const GUID& guid) {
  wchar_t text[40] = {};
  if (::StringFromGUID2(guid, text, 40) == 0) return L"<no text>";
  return text;
}

// The GUID the system reads from `text`.
GUID SystemGuid(const wchar_t* text) {
  GUID guid = {};
  // Records a failure without ending the test, since gtest's ASSERT macros can't be used in a
  // function that returns a value.
  EXPECT_EQ(::CLSIDFromString(text, &guid), S_OK) << "the system does not read it";
  return guid;
}

// Each constant is constexpr, so the parsing has to happen during compilation; the checks at run
// time only compare the results.
TEST(GuidFromText, ReadsWhatTheSystemReads) {
  // Known interfaces, and texts whose every field is at its extremes, in either case.
  constexpr GUID kDispatch = GuidFromText(L"{00020400-0000-0000-C000-000000000046}");
  constexpr GUID kHighest = GuidFromText(L"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
  constexpr GUID kLowerCase = GuidFromText(L"{89abcdef-0123-4567-89ab-cdef01234567}");
  // All sixteen bytes differ here, so two bytes that trade places change the GUID.
  constexpr GUID kMixed = GuidFromText(L"{01234567-89AB-cdEF-fEdC-Ba9876543210}");
  EXPECT_TRUE(IsEqualGUID(kDispatch, IID_IDispatch));
  EXPECT_TRUE(IsEqualGUID(kHighest, SystemGuid(L"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}")));
  EXPECT_TRUE(IsEqualGUID(kLowerCase, SystemGuid(L"{89abcdef-0123-4567-89ab-cdef01234567}")));
  EXPECT_TRUE(IsEqualGUID(kMixed, SystemGuid(L"{01234567-89AB-cdEF-fEdC-Ba9876543210}")));
  // `StringFromGUID2` writes upper-case digits, so the mixed-case text comes back in upper case.
  EXPECT_EQ(TextOf(kMixed), L"{01234567-89AB-CDEF-FEDC-BA9876543210}");
}

TEST(IsGuidText, TakesOnlyTheRegistryForm) {
  struct Case {
    const char* name;
    // Room for the 38 characters and the NUL. The rejected texts have 38 characters too, so it's
    // the wrong character that each case tests and not the length.
    wchar_t text[39];
    bool guid;
  };
  const Case cases[] = {
      {"the registry form", L"{01234567-89AB-CDEF-0123-456789ABCDEF}", true},
      {"lower case", L"{01234567-89ab-cdef-0123-456789abcdef}", true},
      {"a letter past F", L"{0123456G-89AB-CDEF-0123-456789ABCDEF}", false},
      {"no opening brace", L"(01234567-89AB-CDEF-0123-456789ABCDEF}", false},
      {"no closing brace", L"{01234567-89AB-CDEF-0123-456789ABCDEF)", false},
      {"a dash moved", L"{0123456-789AB-CDEF-0123-456789ABCDEF}", false},
      {"a digit for a dash", L"{01234567089AB-CDEF-0123-456789ABCDEF}", false},
      {"a space", L"{01234567-89AB-CDEF-0123-456789ABCDE }", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsGuidText(c.text), c.guid);
  }
}

TEST(ControlIdentities, AreTheGuidsOfTheirTexts) {
  EXPECT_TRUE(IsEqualGUID(devkit_support::kControlClsid,
                          SystemGuid(devkit_support::kControlClsidText)));
  // Stricter than the check above: the constant's text must also be spelled as the system writes
  // it, in upper case and with braces.
  EXPECT_EQ(TextOf(devkit_support::kControlClsid), devkit_support::kControlClsidText);
}

TEST(ControlIdentities, TellTheDualInterfacesFromTheOthers) {
  const IID duals[] = {devkit_support::kControlIid, devkit_support::kControl15Iid,
                       devkit_support::kControl18Iid, devkit_support::kControl19Iid,
                       devkit_support::kControl111Iid};
  // Starting `j` at `i + 1` compares each pair once: five identities make ten pairs, and the last
  // one has none left to compare.
  for (size_t i = 0; i < std::size(duals); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(devkit_support::IsControlInterface(duals[i]));
    for (size_t j = i + 1; j < std::size(duals); ++j) {
      EXPECT_FALSE(IsEqualIID(duals[i], duals[j])) << "the same as dual " << j;
    }
  }
  // `IID_IDispatch` belongs here because a dual interface derives from it but has an identity of
  // its own.
  for (const IID& other : {devkit_support::kEventsIid, devkit_support::kControlClsid,
                           IID_IDispatch, IID_IUnknown, IID_NULL}) {
    EXPECT_FALSE(devkit_support::IsControlInterface(other))
        << devkit_support::Utf8FromWide(TextOf(other));
  }
}

}  // namespace
}  // namespace devkit_support_test
