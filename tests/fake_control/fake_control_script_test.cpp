// Scripted results and out-values, injected failures, and the call log of the fake control.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_cash_changer.h"
#include "fake_control_test_util.h"
#include "invoke_helpers.h"

namespace fake {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Script = void (*)(FakeCashChanger& fake);

// A failure HRESULT of the kind a control raises.
const HRESULT kBusy = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0201);
// A second code, distinct from kBusy, lets a test with two competing failures tell which of them
// was raised.
const HRESULT kOffline = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0202);

// The value a call of a member without parameters gives: a property read or a method call.
long Take(IDispatch* control, const wchar_t* name, bool method, VARTYPE* vt) {
  // The two kinds of call use different dispatch flags, so the caller has to say which one the
  // member is.
  Outcome call = method ? CallMethod(control, name, DispArgs()) : GetProperty(control, name);
  EXPECT_EQ(Hex(S_OK), Hex(call.hr));
  *vt = call.result.vt();
  // Whatever is not VT_BOOL is read as a long, which is why the type goes back through vt for the
  // caller to check. A VARIANT_TRUE comes out as -1, not 1.
  return call.result.vt() == VT_BOOL ? V_BOOL(&*call.result) : V_I4(&*call.result);
}

// Results

TEST(FakeControlResults, ScriptedResultsComeInOrderAndTheLastRepeats) {
  // The size of expected sets how many calls a case makes. A list longer than the script shows
  // what happens once the script has run out.
  struct Case {
    const char* label;
    Script script;
    const wchar_t* member;
    bool method;
    std::vector<long> expected;
    VARTYPE vt;
  };
  const Case cases[] = {
      {"one result for every call",
       [](FakeCashChanger& f) { f.SetResult("ReleaseDevice", 106); },
       L"ReleaseDevice",
       true,
       {106, 106, 106},
       VT_I4},
      {"a method's sequence",
       [](FakeCashChanger& f) {
         // The first call takes 114 and the second takes 0; the third and fourth find nothing
         // further and get the last value, 0, again.
         f.SetResults("BeginDeposit", {114, 0});
       },
       L"BeginDeposit",
       true,
       {114, 0, 0, 0},
       VT_I4},
      {"a property's sequence",
       [](FakeCashChanger& f) {
         f.SetResults("ResultCodeExtended", {201, 202, 203});
       },
       L"ResultCodeExtended",
       false,
       {201, 202, 203, 203},
       VT_I4},
      {"a VARIANT_BOOL property",
       [](FakeCashChanger& f) {
         // The longs are delivered in the property's own type: VARIANT_TRUE is read as -1 and the
         // result stays VT_BOOL, not VT_I4.
         f.SetResults("Claimed", {VARIANT_TRUE, VARIANT_FALSE});
       },
       L"Claimed",
       false,
       {-1, 0, 0},
       VT_BOOL},
      {"an empty list removes the script",
       [](FakeCashChanger& f) {
         // The 500 must not survive the empty list. Both reads give 0, the value DepositAmount has
         // without a script.
         f.SetResult("DepositAmount", 500);
         f.SetResults("DepositAmount", {});
       },
       L"DepositAmount",
       false,
       {0, 0},
       VT_I4},
      {"a new script replaces the old one",
       [](FakeCashChanger& f) {
         // Neither 301 nor 302 may show up: the second script takes the place of the whole
         // sequence and is not appended to it.
         f.SetResults("OpenResult", {301, 302});
         f.SetResult("OpenResult", 401);
       },
       L"OpenResult",
       false,
       {401, 401},
       VT_I4},
      {"scripts are per member",
       [](FakeCashChanger& f) { f.SetResults("ResultCode", {111}); },
       L"ResultCodeExtended",
       false,
       {0, 0},
       VT_I4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new fake for each case keeps one case's script from leaking into the next.
    Ref<FakeCashChanger> fake = NewFake();
    c.script(*fake.Get());
    std::vector<long> taken;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      VARTYPE vt = VT_EMPTY;
      taken.push_back(Take(fake.Get(), c.member, c.method, &vt));
      EXPECT_EQ(c.vt, vt);
    }
    // Comparing the whole list at once checks the order as well as the values, and a mismatch
    // prints both sequences.
    EXPECT_EQ(c.expected, taken);
  }
}

// Covers the order of precedence for a property read: a scripted value first, then the last value
// put, then the default of 0.
TEST(FakeControlResults, APutIsReadBackUnlessTheReadIsScripted) {
  using Act = void (*)(IDispatch * control);
  struct Case {
    const char* label;
    Script script;
    Act act;
    const wchar_t* read;
    long expected;
  };
  const Case cases[] = {
      {"a long", [](FakeCashChanger&) {}, [](IDispatch* c) { PutLong(c, L"CurrentExit", 3); },
       L"CurrentExit", 3},
      {"a VARIANT_BOOL", [](FakeCashChanger&) {},
       [](IDispatch* c) { PutBool(c, L"DeviceEnabled", VARIANT_TRUE); }, L"DeviceEnabled", -1},
      {"the last put", [](FakeCashChanger&) {},
       [](IDispatch* c) {
         // Two different puts show that the second overwrites the first. The read gives 0, and -1
         // would mean the first one stuck.
         PutBool(c, L"FreezeEvents", VARIANT_TRUE);
         PutBool(c, L"FreezeEvents", VARIANT_FALSE);
       },
       L"FreezeEvents", 0},
      {"another property", [](FakeCashChanger&) {},
       [](IDispatch* c) { PutBool(c, L"DeviceEnabled", VARIANT_TRUE); }, L"DataEventEnabled", 0},
      {"a scripted read", [](FakeCashChanger& f) { f.SetResult("CurrentExit", 9); },
       [](IDispatch* c) { PutLong(c, L"CurrentExit", 3); }, L"CurrentExit", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<FakeCashChanger> fake = NewFake();
    c.script(*fake.Get());
    // The put comes after the script, so the scripted 9 wins although 3 was written later.
    c.act(fake.Get());
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(c.expected, Take(fake.Get(), c.read, false, &vt));
  }
}

TEST(FakeControlResults, ScriptingAMemberTheControlLacksFailsTheTest) {
  Ref<FakeCashChanger> fake = NewFake();
  // The macro passes if the statement reports exactly one nonfatal failure containing the given
  // text. A misspelled name in a test is thus reported where it is scripted and doesn't silently
  // script nothing.
  EXPECT_NONFATAL_FAILURE(fake->SetResult("Opne", 1), "no member named \"Opne\"");
  // This differs from DirectIO only in case, so the check of scripted names is case sensitive.
  EXPECT_NONFATAL_FAILURE(fake->FailMember("directio", E_FAIL), "no member named \"directio\"");
}

// Out-values

TEST(FakeControlOutValues, DirectIOWritesTheScriptedOutValuesOfItsCommand) {
  // Data and string are scripted independently, so the cases cover each alone, both together, and
  // a command that has no script.
  struct Case {
    const char* label;
    Script script;
    long command;
    long data;                         // *pData afterwards (passed in as 5)
    std::optional<std::wstring> text;  // the new *pString; std::nullopt: the one passed in
  };
  const Case cases[] = {
      {"data and string", [](FakeCashChanger& f) { f.SetDirectIOOut(7, 42, L"out"); }, 7, 42,
       L"out"},
      {"another command", [](FakeCashChanger& f) { f.SetDirectIOOut(7, 42, L"out"); }, 8, 5,
       std::nullopt},
      {"data only", [](FakeCashChanger& f) { f.SetDirectIOOut(7, 42, std::nullopt); }, 7, 42,
       std::nullopt},
      {"string only", [](FakeCashChanger& f) { f.SetDirectIOOut(7, std::nullopt, L"out"); }, 7, 5,
       L"out"},
      {"a string with an embedded NUL",
       [](FakeCashChanger& f) { f.SetDirectIOOut(7, std::nullopt, std::wstring(L"a\0b", 3)); }, 7,
       5, std::wstring(L"a\0b", 3)},
      {"an empty string", [](FakeCashChanger& f) { f.SetDirectIOOut(7, std::nullopt, L""); }, 7, 5,
       L""},
      {"each command its own",
       [](FakeCashChanger& f) {
         f.SetDirectIOOut(7, 1, L"seven");
         f.SetDirectIOOut(8, 2, L"eight");
       },
       8, 2, L"eight"},
      {"a new script for the command replaces the old one",
       [](FakeCashChanger& f) {
         // The second script has no string, and "seven" must not linger from the first: data
         // becomes 2 and the string passed in stays.
         f.SetDirectIOOut(7, 1, L"seven");
         f.SetDirectIOOut(7, 2, std::nullopt);
       },
       7, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<FakeCashChanger> fake = NewFake();
    c.script(*fake.Get());
    long data = 5;
    OwnedBstr text(L"in");
    // The address is kept as an integer because the call may free the BSTR, and a pointer to freed
    // memory must not be used afterwards, not even in a comparison.
    const std::uintptr_t passed_in = reinterpret_cast<std::uintptr_t>(text.get());
    Outcome call = CallMethod(fake.Get(), L"DirectIO",
                              DispArgs().Long(c.command).LongRef(&data).BstrRef(text.address()));

    EXPECT_EQ(Hex(S_OK), Hex(call.hr));
    EXPECT_EQ(c.data, data);
    if (c.text) {
      // Replaced: a new BSTR, the one passed in freed.
      ASSERT_NE(nullptr, text.get());
      // The addresses are sure to differ only if the new string is allocated before the old one is
      // freed. In the other order the allocator could hand out the same address again.
      EXPECT_NE(passed_in, reinterpret_cast<std::uintptr_t>(text.get()));
      EXPECT_EQ(*c.text, text.text());
    } else {
      // Same address and same text: the string was left alone, not replaced by an equal copy.
      EXPECT_EQ(passed_in, reinterpret_cast<std::uintptr_t>(text.get()));
      EXPECT_EQ(L"in", text.text());
    }
  }
}

TEST(FakeControlOutValues, DirectIOCanReplaceTheStringWithANullBstr) {
  Ref<FakeCashChanger> fake = NewFake();
  // A null BSTR needs its own setter here, since in SetDirectIOOut std::nullopt already means that
  // the string is left as passed in.
  fake->SetDirectIONullStringOut(7);
  long data = 5;
  OwnedBstr text(L"in");
  Outcome call = CallMethod(fake.Get(), L"DirectIO",
                            DispArgs().Long(7).LongRef(&data).BstrRef(text.address()));
  EXPECT_EQ(Hex(S_OK), Hex(call.hr));
  EXPECT_EQ(nullptr, text.get());
  // Scripting just the string leaves *pData at the value passed in.
  EXPECT_EQ(5, data);
  // Another command leaves its string as passed.
  OwnedBstr other(L"in");
  CallMethod(fake.Get(), L"DirectIO", DispArgs().Long(8).LongRef(&data).BstrRef(other.address()));
  EXPECT_EQ(L"in", other.text());
}

TEST(FakeControlOutValues, ReadCashCountsWritesTheScriptedCountsAndDiscrepancy) {
  // Three outcomes for the string argument: left untouched, replaced by a null pointer, or
  // replaced by a newly allocated BSTR, which may be empty.
  enum class Counts { kPassedIn, kNull, kNew };
  struct Case {
    const char* label;
    Script script;
    // In the scripted cases this is the opposite of the expected value, so a missing write is
    // noticed. For example, the null BSTR case passes in VARIANT_TRUE and expects VARIANT_FALSE,
    // which is written when the script gives no discrepancy.
    VARIANT_BOOL discrepancy_in;
    Counts counts;
    const wchar_t* text;  // with kNew
    VARIANT_BOOL discrepancy;
  };
  const Case cases[] = {
      {"not scripted", [](FakeCashChanger&) {}, VARIANT_TRUE, Counts::kPassedIn, nullptr,
       VARIANT_TRUE},
      {"counts and a discrepancy",
       [](FakeCashChanger& f) { f.SetReadCashCounts(L"10:5,50:2;1000:3", VARIANT_TRUE); },
       VARIANT_FALSE, Counts::kNew, L"10:5,50:2;1000:3", VARIANT_TRUE},
      {"a null BSTR", [](FakeCashChanger& f) { f.SetReadCashCounts(std::nullopt); }, VARIANT_TRUE,
       Counts::kNull, nullptr, VARIANT_FALSE},
      {"an empty string", [](FakeCashChanger& f) { f.SetReadCashCounts(L""); }, VARIANT_TRUE,
       Counts::kNew, L"", VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<FakeCashChanger> fake = NewFake();
    c.script(*fake.Get());
    OwnedBstr counts(L"in");
    const std::uintptr_t passed_in = reinterpret_cast<std::uintptr_t>(counts.get());
    VARIANT_BOOL discrepancy = c.discrepancy_in;
    Outcome call = CallMethod(fake.Get(), L"ReadCashCounts",
                              DispArgs().BstrRef(counts.address()).BoolRef(&discrepancy));

    EXPECT_EQ(Hex(S_OK), Hex(call.hr));
    // The method still returns its long result code next to the two values it writes through
    // references.
    EXPECT_EQ(VT_I4, call.result.vt());
    EXPECT_EQ(c.discrepancy, discrepancy);
    switch (c.counts) {
      case Counts::kPassedIn:
        EXPECT_EQ(passed_in, reinterpret_cast<std::uintptr_t>(counts.get()));
        EXPECT_EQ(L"in", counts.text());
        break;
      case Counts::kNull:
        EXPECT_EQ(nullptr, counts.get());
        break;
      // An empty string counts as new: it must be a non-null BSTR of length 0, which sets it apart
      // from kNull.
      case Counts::kNew:
        ASSERT_NE(nullptr, counts.get());
        EXPECT_NE(passed_in, reinterpret_cast<std::uintptr_t>(counts.get()));
        EXPECT_EQ(c.text, counts.text());
        break;
    }
  }
}

// Failures

// OnCall

TEST(FakeControlOnCall, RunsTheActionInsideEachSuccessfulCallOfItsMember) {
  Ref<FakeCashChanger> fake = NewFake();
  std::vector<std::string> seen;  // the calls logged when the action ran
  fake->OnCall("DepositAmount", [&seen](FakeCashChanger& control) {
    // Recording the size of the log from inside the action shows when it runs. A "1" means that
    // the call in progress was already logged; a "0" would mean that the action came first.
    seen.push_back(std::to_string(control.Calls().size()));
  });
  fake->SetResult("DepositAmount", 5);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(5, Take(fake.Get(), L"DepositAmount", false, &vt));
  Take(fake.Get(), L"ResultCode", false, &vt);
  // Indexes start at 0: the first DepositAmount read is 0, ResultCode is 1, so index 2 is the
  // DepositAmount read below.
  fake->FailCallAt(2, kBusy);
  EXPECT_EQ(Hex(DISP_E_EXCEPTION), Hex(GetProperty(fake.Get(), L"DepositAmount").hr));
  // A null action removes the one set before, so the successful read that follows adds nothing to
  // seen.
  fake->OnCall("DepositAmount", nullptr);
  Take(fake.Get(), L"DepositAmount", false, &vt);
  // Inside the first call, once it was logged; not for another member, a failed call, or once
  // removed.
  EXPECT_THAT(seen, ElementsAre("1"));
}

TEST(FakeControlFailures, AFailingMemberRaisesItsExceptionWithNoResult) {
  struct Case {
    const char* label;
    const wchar_t* description;
    bool deferred;
    bool fill_in_a_copy;  // the caller copies the EXCEPINFO before the fill-in
  };
  const Case cases[] = {
      {"with a description", L"Device busy", false, false},
      {"without a description", L"", false, false},
      {"deferred, with a description", L"Device busy", true, false},
      {"deferred, without a description", L"", true, false},
      {"deferred, filled in on a copy", L"Device busy", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<FakeCashChanger> fake = NewFake();
    // The scripted 106 would be returned if the call succeeded. With it in place, the VT_EMPTY
    // below shows that a failure suppresses the result.
    fake->SetResult("ClaimDevice", 106);
    fake->FailMember("ClaimDevice", kBusy, c.description, c.deferred);
    Outcome call = CallMethod(fake.Get(), L"ClaimDevice", DispArgs().Long(1000));

    EXPECT_EQ(Hex(DISP_E_EXCEPTION), Hex(call.hr));
    EXPECT_EQ(VT_EMPTY, call.result.vt());
    // A failed call is logged like a successful one.
    EXPECT_THAT(fake->Calls(), ElementsAre("ClaimDevice(1000)"));
    // EXCEPINFO carries its error in either wCode or scode, never in both. The fake uses scode, so
    // wCode has to stay 0.
    EXPECT_EQ(0, call.exception->wCode);
    EXPECT_EQ(kExceptionSource, call.exception.source());
    const bool has_description = c.description[0] != L'\0';
    if (!c.deferred) {
      EXPECT_EQ(Hex(kBusy), Hex(call.exception->scode));
      // No description means a null BSTR, not an allocated empty one; description() gives an empty
      // string for it.
      EXPECT_EQ(has_description, call.exception->bstrDescription != nullptr);
      EXPECT_EQ(c.description, call.exception.description());
      EXPECT_EQ(nullptr, call.exception->pfnDeferredFillIn);
      continue;
    }
    // With deferred fill-in the error code and description are missing until the caller runs the
    // callback. The source, checked above, is there from the start.
    EXPECT_EQ(Hex(S_OK), Hex(call.exception->scode));
    EXPECT_EQ(nullptr, call.exception->bstrDescription);
    ASSERT_NE(nullptr, call.exception->pfnDeferredFillIn);
    if (c.fill_in_a_copy) {
      // A bitwise copy, as a caller that moves the structure would make. The callback then gets an
      // address it has not seen before and must fill in the structure it is handed.
      EXCEPINFO copy = *call.exception.operator->();
      EXPECT_EQ(Hex(S_OK), Hex(copy.pfnDeferredFillIn(&copy)));
      EXPECT_EQ(Hex(kBusy), Hex(copy.scode));
      EXPECT_EQ(c.description,
                std::wstring(copy.bstrDescription, ::SysStringLen(copy.bstrDescription)));
      ::SysFreeString(copy.bstrDescription);  // the source stays the original's
      continue;
    }
    // After the fill-in the structure has to look just like one from a failure that was not
    // deferred, down to the null description when there is none. The callback pointer is null by
    // then.
    EXPECT_EQ(Hex(S_OK), Hex(call.exception.FillIn()));
    EXPECT_EQ(Hex(kBusy), Hex(call.exception->scode));
    EXPECT_EQ(has_description, call.exception->bstrDescription != nullptr);
    EXPECT_EQ(c.description, call.exception.description());
    EXPECT_EQ(nullptr, call.exception->pfnDeferredFillIn);
  }
}

TEST(FakeControlFailures, AFailedPutStoresNothing) {
  Ref<FakeCashChanger> fake = NewFake();
  fake->FailMember("CurrentExit", kBusy);
  EXPECT_EQ(Hex(DISP_E_EXCEPTION), Hex(PutLong(fake.Get(), L"CurrentExit", 3).hr));
  // S_OK as the failure code lifts the failure, so the read below can succeed and show what was
  // stored.
  fake->FailMember("CurrentExit", S_OK);
  VARTYPE vt = VT_EMPTY;
  // The read gives the default 0. A 3 would mean that the put was stored before the failure was
  // raised.
  EXPECT_EQ(0, Take(fake.Get(), L"CurrentExit", false, &vt));
  EXPECT_THAT(fake->Calls(), ElementsAre("CurrentExit=3", "CurrentExit"));
}

TEST(FakeControlFailures, AFailedCallWritesNoOutValues) {
  Ref<FakeCashChanger> fake = NewFake();
  // Both members get scripted out-values as well as a failure, so unchanged arguments show that
  // the failure took precedence over the script.
  fake->SetDirectIOOut(7, 42, L"out");
  fake->SetReadCashCounts(L"10:1", VARIANT_TRUE);
  fake->FailMember("DirectIO", kBusy);
  fake->FailMember("ReadCashCounts", kBusy);
  long data = 5;
  OwnedBstr text(L"in");
  VARIANT_BOOL discrepancy = VARIANT_FALSE;

  EXPECT_EQ(Hex(DISP_E_EXCEPTION),
            Hex(CallMethod(fake.Get(), L"DirectIO",
                           DispArgs().Long(7).LongRef(&data).BstrRef(text.address()))
                    .hr));
  EXPECT_EQ(Hex(DISP_E_EXCEPTION),
            Hex(CallMethod(fake.Get(), L"ReadCashCounts",
                           DispArgs().BstrRef(text.address()).BoolRef(&discrepancy))
                    .hr));
  EXPECT_EQ(5, data);
  EXPECT_EQ(L"in", text.text());
  EXPECT_EQ(VARIANT_FALSE, discrepancy);
  // By-reference arguments are logged with the values they had on entry. The same string goes to
  // both calls, so "in" in the second entry also shows that the first left it alone.
  EXPECT_THAT(fake->Calls(), ElementsAre("DirectIO(7, 5, \"in\")", "ReadCashCounts(\"in\", 0)"));
}

TEST(FakeControlFailures, AFailedCallTakesNoScriptedValue) {
  Ref<FakeCashChanger> fake = NewFake();
  fake->SetResults("ResultCode", {1, 2});
  fake->FailCallAt(0, kBusy);
  EXPECT_EQ(Hex(DISP_E_EXCEPTION), Hex(GetProperty(fake.Get(), L"ResultCode").hr));
  VARTYPE vt = VT_EMPTY;
  // The failed read did not use up the 1. Had it done so, this read would give 2.
  EXPECT_EQ(1, Take(fake.Get(), L"ResultCode", false, &vt));
  EXPECT_EQ(2, Take(fake.Get(), L"ResultCode", false, &vt));
}

TEST(FakeControlFailures, FailCallAtFailsTheCallWithThatIndexInTheLog) {
  Ref<FakeCashChanger> fake = NewFake();
  // This failure stays in force for each Close, while a FailCallAt applies to a single position in
  // the log, whatever member is called there.
  fake->FailMember("Close", kOffline, L"always");
  fake->FailCallAt(1, kBusy, L"second call");
  fake->FailCallAt(3, kBusy, L"fourth call");
  struct Expected {
    HRESULT hr;
    HRESULT scode;
    const wchar_t* description;
  };
  // The call at index 3 is a Close: FailCallAt takes precedence over FailMember.
  const Expected expected[] = {{S_OK, S_OK, L""},
                               {DISP_E_EXCEPTION, kBusy, L"second call"},
                               {DISP_E_EXCEPTION, kOffline, L"always"},
                               {DISP_E_EXCEPTION, kBusy, L"fourth call"},
                               {S_OK, S_OK, L""}};
  // Elements of a braced list are evaluated from left to right, so the position in this array
  // equals the index in the call log that FailCallAt refers to.
  Outcome calls[] = {
      CallMethod(fake.Get(), L"ReleaseDevice", DispArgs()),
      GetProperty(fake.Get(), L"ResultCode"),
      CallMethod(fake.Get(), L"Close", DispArgs()),
      CallMethod(fake.Get(), L"Close", DispArgs()),
      CallMethod(fake.Get(), L"ReleaseDevice", DispArgs()),
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Hex(expected[i].hr), Hex(calls[i].hr));
    // This is checked for the successful calls too: their exception info must stay empty, with an
    // scode of S_OK and no description.
    EXPECT_EQ(Hex(expected[i].scode), Hex(calls[i].exception->scode));
    EXPECT_EQ(expected[i].description, calls[i].exception.description());
  }
  EXPECT_THAT(fake->Calls(), ElementsAre("ReleaseDevice()", "ResultCode", "Close()", "Close()",
                                         "ReleaseDevice()"));
}

TEST(FakeControlFailures, FailCallAtCountsFromTheLastClearCalls) {
  Ref<FakeCashChanger> fake = NewFake();
  CallMethod(fake.Get(), L"ReleaseDevice", DispArgs());
  CallMethod(fake.Get(), L"ReleaseDevice", DispArgs());
  // The two calls above held indexes 0 and 1. After clearing, counting restarts, so index 0 means
  // the first BeginDeposit; the second, at index 1, succeeds.
  fake->ClearCalls();
  fake->FailCallAt(0, kBusy);
  EXPECT_EQ(Hex(DISP_E_EXCEPTION), Hex(CallMethod(fake.Get(), L"BeginDeposit", DispArgs()).hr));
  EXPECT_EQ(Hex(S_OK), Hex(CallMethod(fake.Get(), L"BeginDeposit", DispArgs()).hr));
}

TEST(FakeControlFailures, AFailureNeedsNoExceptionInfo) {
  Ref<FakeCashChanger> fake = NewFake();
  fake->FailMember("Close", kBusy, L"busy", false);
  fake->FailMember("ClearInput", kBusy, L"busy", true);
  // These calls go to Invoke directly because the helper supplies an exception structure, and here
  // the pointers for result, exception and argument error all have to be null. The log below ties
  // 35 to Close and 33 to ClearInput.
  DispArgs none;
  EXPECT_EQ(Hex(DISP_E_EXCEPTION),
            Hex(fake->Invoke(35, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, none.Params(),
                             nullptr, nullptr, nullptr)));
  EXPECT_EQ(Hex(DISP_E_EXCEPTION),
            Hex(fake->Invoke(33, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, none.Params(),
                             nullptr, nullptr, nullptr)));
  EXPECT_THAT(fake->Calls(), ElementsAre("Close()", "ClearInput()"));
}

// The call log

TEST(FakeControlCallLog, ShowsEveryMemberCallAsText) {
  Ref<FakeCashChanger> fake = NewFake();
  // The failure shows that Close still gets its entry in the log at its place in the sequence.
  fake->FailMember("Close", kBusy);
  IDispatch* control = fake.Get();
  long data = -2;
  BSTR null_text = nullptr;
  OwnedBstr empty(L"");
  VARIANT_BOOL discrepancy = VARIANT_TRUE;
  // The explicit length of 6 counts the NUL. Without it the string would end after "1:2" and the
  // case would test nothing special.
  const std::wstring with_nul(L"1:2\0;3", 6);

  CallMethod(control, L"Open", DispArgs().Bstr(L"caf\u00e9 \u20ac"));
  // The log shows a null BSTR as null and an empty one as "", but ReceivedStrings gives an empty
  // string for both. Only the log can tell them apart.
  CallMethod(control, L"Open", DispArgs().NullBstr());
  PutBool(control, L"DeviceEnabled", VARIANT_TRUE);
  GetProperty(control, L"DeviceEnabled");
  PutLong(control, L"CurrentExit", -5);
  CallMethod(control, L"DirectIO", DispArgs().Long(-1).LongRef(&data).BstrRef(&null_text));
  CallMethod(control, L"ReadCashCounts", DispArgs().BstrRef(empty.address()).BoolRef(&discrepancy));
  CallMethod(control, L"Close", DispArgs());
  CallMethod(control, L"DispenseCash", DispArgs().Bstr(with_nul));
  CallMethod(control, L"Bogus", DispArgs());  // no such name: no member call

  // Text is logged as UTF-8, so é takes two bytes and € three. A put appears as name=value and a
  // read as the bare name; VARIANT_TRUE is shown as -1. An embedded NUL is kept, hence the
  // std::string built in pieces.
  EXPECT_THAT(fake->Calls(),
              ElementsAre("Open(\"caf\xC3\xA9 \xE2\x82\xAC\")", "Open(null)", "DeviceEnabled=-1",
                          "DeviceEnabled", "CurrentExit=-5", "DirectIO(-1, -2, null)",
                          "ReadCashCounts(\"\", -1)", "Close()",
                          std::string("DispenseCash(\"1:2") + '\0' + ";3\")"));
  EXPECT_THAT(fake->ReceivedStrings("Open"), ElementsAre(L"caf\u00e9 \u20ac", L""));
  EXPECT_THAT(fake->ReceivedStrings("DispenseCash"), ElementsAre(with_nul));
  // The string behind the reference was null, yet it counts as received.
  EXPECT_THAT(fake->ReceivedStrings("DirectIO"), ElementsAre(L""));
  EXPECT_THAT(fake->ReceivedStrings("ReadCashCounts"), ElementsAre(L""));
  EXPECT_THAT(fake->ReceivedStrings("Close"), IsEmpty());
  // Lookups are recorded apart from calls: Bogus appears here although it never became a call, and
  // a name used twice is listed twice.
  EXPECT_THAT(fake->NameLookups(),
              ElementsAre("Open", "Open", "DeviceEnabled", "DeviceEnabled", "CurrentExit",
                          "DirectIO", "ReadCashCounts", "Close", "DispenseCash", "Bogus"));
}

TEST(FakeControlCallLog, ClearCallsForgetsWhatWasObserved) {
  Ref<FakeCashChanger> fake = NewFake();
  CallMethod(fake.Get(), L"Open", DispArgs().Bstr(L"CashChanger"));
  // A short where ClaimDevice takes a long: the call is rejected and goes into Rejections, not
  // into the call log.
  CallMethod(fake.Get(), L"ClaimDevice", DispArgs().Short(1));
  // Asserting that there is something to forget keeps the checks after ClearCalls from passing on
  // logs that were empty all along.
  ASSERT_THAT(fake->Calls(), ElementsAre("Open(\"CashChanger\")"));
  ASSERT_THAT(fake->Rejections(), ::testing::SizeIs(1));
  fake->ClearCalls();
  EXPECT_THAT(fake->Calls(), IsEmpty());
  EXPECT_THAT(fake->ReceivedStrings("Open"), IsEmpty());
  EXPECT_THAT(fake->NameLookups(), IsEmpty());
  EXPECT_THAT(fake->Rejections(), IsEmpty());
  // Clearing empties the log but doesn't stop it: the next call is recorded as its first entry.
  CallMethod(fake.Get(), L"Close", DispArgs());
  EXPECT_THAT(fake->Calls(), ElementsAre("Close()"));
}

}  // namespace
}  // namespace fake
