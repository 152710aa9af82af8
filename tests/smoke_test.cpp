/*
 * Checks that a two-character BSTR reports length 2 before it is freed.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
TEST(Smoke, BstrRoundTrip) { BSTR b = SysAllocString(L"ab"); EXPECT_EQ(SysStringLen(b), 2u); SysFreeString(b); }
