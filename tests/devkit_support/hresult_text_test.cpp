// HRESULTs written in hex.
#include <windows.h>

#include <gtest/gtest.h>

#include "devkit_support/hresult_text.h"

namespace devkit_support_test {
namespace {

TEST(HresultText, IsEightUpperCaseHexDigits) {
  struct Case {
    const char* name;
    HRESULT hr;
    const char* text;
  };
  // The small codes need their leading zeros, as 1 becomes 0x00000001. The failure codes are
  // negative as a signed HRESULT: E_FAIL is -2147467259, and its text shows the same 32 bits as
  // 0x80004005.
  const Case cases[] = {
      {"S_OK", S_OK, "0x00000000"},
      {"S_FALSE", S_FALSE, "0x00000001"},
      {"E_FAIL", E_FAIL, "0x80004005"},
      {"DISP_E_EXCEPTION", DISP_E_EXCEPTION, "0x80020009"},
      {"CLASS_E_CLASSNOTAVAILABLE", CLASS_E_CLASSNOTAVAILABLE, "0x80040111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(devkit_support::HresultText(c.hr), c.text);
  }
}

}  // namespace
}  // namespace devkit_support_test
