// The control's typed members against the fake control: creation, the empty control, each
// member's call as the control sees it, the in/out arguments, name lookups, the errors raised, and
// DirectIO's standard-output lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <comdef.h>
#include <oleauto.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/cash_changer_control.h"
#include "bstr_content.h"
#include "device/control_error.h"
#include "fake_cash_changer.h"
#include "hresult_text.h"
#include "stream_capture.h"

namespace torvane_test {
namespace {

using torvane::CashChangerControl;
using torvane::ControlError;
using ::testing::IsEmpty;

using MemberCall = std::function<long(CashChangerControl&)>;

// Turns the error's description into a std::wstring. A _com_error without error info gives a null
// _bstr_t, which becomes an empty string here, so a test expecting L"" accepts both a missing and
// an empty description.
std::wstring DescriptionOf(const _com_error& error) {
  const _bstr_t description = error.Description();
  const wchar_t* text = static_cast<const wchar_t*>(description);
  // The null check comes first because std::wstring must not be built from a null pointer. The
  // length is taken from the BSTR and not from the first NUL, so embedded NULs would survive into
  // the comparison.
  return text == nullptr ? std::wstring() : std::wstring(text, description.length());
}

// What a member call raised.
struct Raised {
  // Tells "nothing was thrown" apart from an error that happens to carry hr S_OK; the other fields
  // mean something only when this is true.
  bool raised = false;
  HRESULT hr = S_OK;
  std::string member;  // empty when it is not a ControlError
  std::wstring description;
};

// Runs one call and flattens a _com_error into plain fields the tests can compare. The call's own
// return value is dropped, so a test that cares about it has to check it inside the callable. An
// exception of another type is not caught here and fails the test through gtest.
Raised CallAndCatch(const MemberCall& call, CashChangerControl& control) {
  Raised outcome;
  try {
    call(control);
  } catch (const _com_error& error) {
    outcome.raised = true;
    outcome.hr = error.Error();
    // The error is caught by reference to its base class, so the derived object is intact and the
    // cast can find it. A plain _com_error leaves member empty, and the member comparisons in the
    // tests then fail.
    if (const auto* control_error = dynamic_cast<const ControlError*>(&error)) {
      outcome.member = control_error->member();
    }
    outcome.description = DescriptionOf(error);
  }
  return outcome;
}

// Every member once, with plausible arguments; the BSTRs are the caller's and freed here.
struct MemberCase {
  // Must be the exact member name and not a free label: the empty control test compares it with
  // the name carried by the ControlError.
  const char* member;
  MemberCall call;
};

// Builds one callable for each typed member, all with the signature long(CashChangerControl&). The
// property puts use the comma operator to yield 0L after the call, and Claimed widens its
// VARIANT_BOOL to long, so everything fits the same std::function type. A member added to the
// control needs a row here, or the empty control test won't cover it.
std::vector<MemberCase> EveryMember() {
  return {
      {"OpenResult", [](CashChangerControl& c) { return c.GetOpenResult(); }},
      {"Claimed", [](CashChangerControl& c) { return static_cast<long>(c.GetClaimed()); }},
      {"DeviceEnabled",
       [](CashChangerControl& c) { return c.PutDeviceEnabled(VARIANT_TRUE), 0L; }},
      {"FreezeEvents", [](CashChangerControl& c) { return c.PutFreezeEvents(VARIANT_FALSE), 0L; }},
      {"DataEventEnabled",
       [](CashChangerControl& c) { return c.PutDataEventEnabled(VARIANT_TRUE), 0L; }},
      {"ResultCode", [](CashChangerControl& c) { return c.GetResultCode(); }},
      {"ResultCodeExtended", [](CashChangerControl& c) { return c.GetResultCodeExtended(); }},
      {"CurrentExit", [](CashChangerControl& c) { return c.PutCurrentExit(1), 0L; }},
      {"DepositAmount", [](CashChangerControl& c) { return c.GetDepositAmount(); }},
      {"Open",
       [](CashChangerControl& c) {
         // The _bstr_t owns its BSTR and frees it when the lambda is left, including when Open
         // throws.
         const _bstr_t name(L"CashChanger");
         return c.Open(name);
       }},
      {"ClaimDevice", [](CashChangerControl& c) { return c.ClaimDevice(6000); }},
      {"ReleaseDevice", [](CashChangerControl& c) { return c.ReleaseDevice(); }},
      {"Close", [](CashChangerControl& c) { return c.Close(); }},
      {"CheckHealth", [](CashChangerControl& c) { return c.CheckHealth(1); }},
      {"DirectIO",
       [](CashChangerControl& c) {
         long data = 0;
         // An owning object is needed here: on the empty control DirectIO throws, and a
         // SysFreeString written after the call would be skipped.
         OwnedBstr text(L"");
         return c.DirectIO(18, &data, text.address());
       }},
      {"ReadCashCounts",
       [](CashChangerControl& c) {
         // Starts as a null BSTR, a valid value for an in/out string argument: the control may put
         // an allocated text in its place, which then belongs to the caller.
         OwnedBstr counts(nullptr);
         VARIANT_BOOL discrepancy = VARIANT_FALSE;
         return c.ReadCashCounts(counts.address(), &discrepancy);
       }},
      {"DispenseCash",
       [](CashChangerControl& c) {
         const _bstr_t counts(L"10:1;1000:2");
         return c.DispenseCash(counts);
       }},
      {"DispenseChange", [](CashChangerControl& c) { return c.DispenseChange(1500); }},
      {"BeginDeposit", [](CashChangerControl& c) { return c.BeginDeposit(); }},
      {"FixDeposit", [](CashChangerControl& c) { return c.FixDeposit(); }},
      {"ClearInput", [](CashChangerControl& c) { return c.ClearInput(); }},
      {"EndDeposit", [](CashChangerControl& c) { return c.EndDeposit(1); }},
  };
}

// A control created as the plugin creates it, against a fake registered for the test.
class ControlTest : public ::testing::Test {
 protected:
  // Runs after the fixture's members are constructed, so the fake class is already registered when
  // Create looks for it. The ASSERTs are fatal in SetUp and gtest then skips the test body, so no
  // test runs with a null fake_.
  void SetUp() override {
    control_ = CashChangerControl::Create();
    ASSERT_TRUE(static_cast<bool>(control_));
    ASSERT_EQ(registration_.CreatedCount(), 1u);
    fake_ = registration_.Created(0);
  }

  // Declared before control_ on purpose of lifetime: members are destroyed in reverse order, so
  // the control drops its reference to the fake while the registration is still there.
  fake::FakeControlRegistration registration_;
  CashChangerControl control_;
  // Borrowed from registration_, which holds its own reference; don't release or delete it. It is
  // the object behind control_, so scripts set here affect the calls made through control_.
  fake::FakeCashChanger* fake_ = nullptr;
};

// Goes through the ways creation can end. Each block is a scope of its own, so its registration is
// gone before the next block starts; the first block depends on no registration being alive at
// all.
TEST(ControlCreation, CreatesTheRegisteredControlOrGivesAnEmptyOne) {
  {
    SCOPED_TRACE("no class registered");
    EXPECT_FALSE(static_cast<bool>(CashChangerControl::Create()));
  }
  {
    SCOPED_TRACE("creation refused");
    fake::FakeControlRegistration registration(
        fake::FakeControlRegistration::Mode::kRefusesCreation);
    EXPECT_FALSE(static_cast<bool>(CashChangerControl::Create()));
  }
  {
    SCOPED_TRACE("dual interface refused");
    fake::FakeControlRegistration registration;
    // Next() configures the fake before it exists, since the refusal has to be in place while
    // Create is still asking for the interface.
    registration.Next().RefuseInterface(fake::kControlIid);
    EXPECT_FALSE(static_cast<bool>(CashChangerControl::Create()));
    // The fake object was created and only the interface was refused, unlike the block above where
    // creation itself fails. Without this check the reference count below could not be read from
    // Created(0).
    ASSERT_EQ(registration.CreatedCount(), 1u);
    // The IUnknown it was created as is released: only the registration holds it.
    EXPECT_EQ(registration.Created(0)->ExternalRefCount(), 1u);
  }
  {
    SCOPED_TRACE("created");
    fake::FakeControlRegistration registration;
    // Declared after the registration, so it is destroyed first even if an ASSERT below leaves the
    // block early.
    CashChangerControl control = CashChangerControl::Create();
    EXPECT_TRUE(static_cast<bool>(control));
    ASSERT_EQ(registration.CreatedCount(), 1u);
    fake::FakeCashChanger& fake = *registration.Created(0);
    // One reference for the control, one for the registration.
    EXPECT_EQ(fake.ExternalRefCount(), 2u);
    // Empties the log so that the comparison below sees only what Reset releases and not releases
    // made during creation.
    fake.ClearReleaseLog();
    control.Reset();
    EXPECT_FALSE(static_cast<bool>(control));
    EXPECT_EQ(fake.ExternalRefCount(), 1u);
    // Exactly one entry: Reset gives up one reference and takes the count from 2 to 1. A second
    // release would take away the reference the registration holds.
    EXPECT_EQ(fake.ReleaseLog(), std::vector<std::string>{"control"});
  }
}

TEST(EmptyControl, EveryMemberRaisesEPointerBeforeAnythingElse) {
  // Default constructed and never given a control, so there is no fake in this test and the error
  // has to come from the wrapper itself.
  CashChangerControl empty;
  ASSERT_FALSE(static_cast<bool>(empty));
  for (const MemberCase& c : EveryMember()) {
    SCOPED_TRACE(c.member);
    StreamCapture capture;
    const Raised raised = CallAndCatch(c.call, empty);
    // Stopped before the checks, so that gtest's own failure messages are not mixed into the
    // captured output.
    capture.Stop();
    EXPECT_TRUE(raised.raised);
    // Both sides go through Hex so that a failure prints the codes in the form HRESULTs are
    // usually written in.
    EXPECT_EQ(Hex(raised.hr), Hex(E_POINTER));
    EXPECT_EQ(raised.member, c.member);
    // Nothing is written, not even DirectIO's lines.
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(capture.err(), "");
  }
}

// Scripts a result for the members that return one, then makes one call per case and compares the
// returned value, the call text recorded by the fake and the absence of rejected calls. Property
// reads appear as the bare name, puts as Name=value and methods with parentheses and their
// arguments.
TEST_F(ControlTest, EachMemberCallReachesTheControlAsItsOwnCall) {
  struct Case {
    const char* label;
    MemberCall call;
    std::string expected_call;
    long expected_result;
  };
  // The scripted values are nearly all different, so a wrapper that called the wrong member would
  // also return the wrong number. ResultCode and DirectIO share 114 and are told apart by their
  // call text.
  fake_->SetResult("OpenResult", 104);
  fake_->SetResult("ResultCode", 114);
  fake_->SetResult("ResultCodeExtended", 201);
  fake_->SetResult("DepositAmount", 1500);
  fake_->SetResult("Open", 106);
  fake_->SetResult("ClaimDevice", 112);
  fake_->SetResult("ReleaseDevice", 103);
  fake_->SetResult("Close", 101);
  fake_->SetResult("CheckHealth", 111);
  fake_->SetResult("DirectIO", 114);
  fake_->SetResult("ReadCashCounts", 107);
  fake_->SetResult("DispenseCash", 108);
  fake_->SetResult("DispenseChange", 109);
  fake_->SetResult("BeginDeposit", 110);
  fake_->SetResult("FixDeposit", 113);
  fake_->SetResult("ClearInput", 115);
  fake_->SetResult("EndDeposit", 116);
  // Two results in sequence: the first read gives VARIANT_TRUE (-1), the second VARIANT_FALSE (0).
  // The two Claimed cases below must stay in this order, and each must read the property just
  // once.
  fake_->SetResults("Claimed", {VARIANT_TRUE, VARIANT_FALSE});

  // A put normalises its flag. VARIANT_TRUE is -1 and goes out as "DeviceEnabled=-1", but a caller
  // passing 1 also yields "DeviceEnabled=-1": nonzero input becomes VARIANT_TRUE before it reaches
  // the control.
  const Case cases[] = {
      {"OpenResult", [](CashChangerControl& c) { return c.GetOpenResult(); }, "OpenResult", 104},
      {"Claimed true", [](CashChangerControl& c) { return static_cast<long>(c.GetClaimed()); },
       "Claimed", VARIANT_TRUE},
      {"Claimed false", [](CashChangerControl& c) { return static_cast<long>(c.GetClaimed()); },
       "Claimed", VARIANT_FALSE},
      {"DeviceEnabled true",
       [](CashChangerControl& c) { return c.PutDeviceEnabled(VARIANT_TRUE), 0L; },
       "DeviceEnabled=-1", 0},
      {"DeviceEnabled false",
       [](CashChangerControl& c) { return c.PutDeviceEnabled(VARIANT_FALSE), 0L; },
       "DeviceEnabled=0", 0},
      {"DeviceEnabled from another true value",
       [](CashChangerControl& c) { return c.PutDeviceEnabled(static_cast<VARIANT_BOOL>(1)), 0L; },
       "DeviceEnabled=-1", 0},
      {"FreezeEvents", [](CashChangerControl& c) { return c.PutFreezeEvents(VARIANT_FALSE), 0L; },
       "FreezeEvents=0", 0},
      {"DataEventEnabled",
       [](CashChangerControl& c) { return c.PutDataEventEnabled(VARIANT_TRUE), 0L; },
       "DataEventEnabled=-1", 0},
      {"ResultCode", [](CashChangerControl& c) { return c.GetResultCode(); }, "ResultCode", 114},
      {"ResultCodeExtended", [](CashChangerControl& c) { return c.GetResultCodeExtended(); },
       "ResultCodeExtended", 201},
      {"CurrentExit", [](CashChangerControl& c) { return c.PutCurrentExit(2), 0L; },
       "CurrentExit=2", 0},
      {"DepositAmount", [](CashChangerControl& c) { return c.GetDepositAmount(); },
       "DepositAmount", 1500},
      {"Open",
       [](CashChangerControl& c) {
         const _bstr_t name(L"CashChanger");
         return c.Open(name);
       },
       "Open(\"CashChanger\")", 106},
      {"ClaimDevice", [](CashChangerControl& c) { return c.ClaimDevice(10000); },
       "ClaimDevice(10000)", 112},
      {"ReleaseDevice", [](CashChangerControl& c) { return c.ReleaseDevice(); }, "ReleaseDevice()",
       103},
      {"Close", [](CashChangerControl& c) { return c.Close(); }, "Close()", 101},
      {"CheckHealth", [](CashChangerControl& c) { return c.CheckHealth(1); }, "CheckHealth(1)",
       111},
      {"DirectIO",
       [](CashChangerControl& c) {
         // A negative value shows that the data goes to the control signed and that the incoming
         // value of the in/out argument is sent: the call is recorded with -7.
         long data = -7;
         BSTR text = ::SysAllocString(L"1:2");
         const long code = c.DirectIO(29, &data, &text);
         ::SysFreeString(text);
         return code;
       },
       "DirectIO(29, -7, \"1:2\")", 114},
      {"ReadCashCounts",
       [](CashChangerControl& c) {
         BSTR counts = nullptr;
         // Starts as VARIANT_TRUE so that the incoming value is visible in the recorded call as
         // -1; passing a fixed false instead would show as 0.
         VARIANT_BOOL discrepancy = VARIANT_TRUE;
         const long code = c.ReadCashCounts(&counts, &discrepancy);
         ::SysFreeString(counts);
         return code;
       },
       "ReadCashCounts(null, -1)", 107},
      {"DispenseCash",
       [](CashChangerControl& c) {
         const _bstr_t counts(L"10:1,50:2;1000:3");
         return c.DispenseCash(counts);
       },
       "DispenseCash(\"10:1,50:2;1000:3\")", 108},
      {"DispenseCash with a null text",
       [](CashChangerControl& c) { return c.DispenseCash(nullptr); }, "DispenseCash(null)", 108},
      {"DispenseChange", [](CashChangerControl& c) { return c.DispenseChange(1500); },
       "DispenseChange(1500)", 109},
      {"BeginDeposit", [](CashChangerControl& c) { return c.BeginDeposit(); }, "BeginDeposit()",
       110},
      {"FixDeposit", [](CashChangerControl& c) { return c.FixDeposit(); }, "FixDeposit()", 113},
      {"ClearInput", [](CashChangerControl& c) { return c.ClearInput(); }, "ClearInput()", 115},
      {"EndDeposit", [](CashChangerControl& c) { return c.EndDeposit(3); }, "EndDeposit(3)", 116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Leaves only this case's call in the log, so the one-element comparison below also proves
    // that the wrapper made no additional call.
    fake_->ClearCalls();
    StreamCapture capture;  // DirectIO's lines are checked elsewhere
    const Raised raised = CallAndCatch(
        [&](CashChangerControl& control) {
          // The result is checked inside the callable because CallAndCatch discards it. If the
          // call throws, this check is skipped and the raised check below reports the failure
          // instead.
          const long result = c.call(control);
          EXPECT_EQ(result, c.expected_result);
          return result;
        },
        control_);
    capture.Stop();
    EXPECT_FALSE(raised.raised) << Hex(raised.hr);
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{c.expected_call});
    EXPECT_THAT(fake_->Rejections(), IsEmpty());
  }
}

// Covers the four ways a DirectIO call can leave its two in/out arguments: both replaced, one of
// them replaced, or neither. For example, command 10 goes in with 3 and "in" and comes back with
// 77 and "1:0,5:2;1000:1".
TEST_F(ControlTest, DirectIOGivesBackTheDataAndTheStringTheControlLeft) {
  struct Case {
    const char* label;
    long command;
    // No value means the fake leaves the argument as it came in, which differs from writing 0 or
    // an empty string.
    std::optional<long> data_out;
    std::optional<std::wstring> string_out;
    long data_in;
    const wchar_t* string_in;  // null: a null BSTR
    long expected_data;
    std::wstring expected_string;
    std::string expected_call;
  };
  const Case cases[] = {
      {"both replaced", 10, 77, L"1:0,5:2;1000:1", 3, L"in", 77, L"1:0,5:2;1000:1",
       "DirectIO(10, 3, \"in\")"},
      {"only the data", 11, 12, std::nullopt, 0, L"kept", 12, L"kept", "DirectIO(11, 0, \"kept\")"},
      {"only the string, from a null one", 26, std::nullopt, L"supply", 5, nullptr, 5, L"supply",
       "DirectIO(26, 5, null)"},
      {"nothing scripted", 19, std::nullopt, std::nullopt, 4, L"", 4, L"",
       "DirectIO(19, 4, \"\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The script is tied to a command number, and the cases use different commands, so one case's
    // output does not show up in another.
    fake_->SetDirectIOOut(c.command, c.data_out, c.string_out);
    fake_->ClearCalls();
    long data = c.data_in;
    BSTR text = c.string_in == nullptr ? nullptr : ::SysAllocString(c.string_in);
    // Kept only to compare addresses. When the control replaces the string, the old BSTR is freed
    // under COM's in/out rule, so this copy must not be read or freed after the call.
    const BSTR passed = text;
    StreamCapture capture;
    const Raised raised = CallAndCatch(
        [&](CashChangerControl& control) { return control.DirectIO(c.command, &data, &text); },
        control_);
    capture.Stop();
    EXPECT_FALSE(raised.raised) << Hex(raised.hr);
    EXPECT_EQ(data, c.expected_data);
    EXPECT_EQ(TextOf(text), c.expected_string);
    // With nothing scripted for the string, the very same BSTR must come back. The text check
    // above would also pass for an equal copy; this one compares pointers.
    if (!c.string_out) {
      EXPECT_EQ(text, passed) << "the string passed in was not kept";
    }
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{c.expected_call});
    ::SysFreeString(text);
  }
}

// Checks that the counts and the flag the control wrote reach the caller's variables, including
// the case where the control sets the string to null over one that was passed in.
TEST_F(ControlTest, ReadCashCountsGivesBackTheCountsAndTheDiscrepancy) {
  struct Case {
    const char* label;
    std::optional<std::wstring> counts_out;
    // Not optional, unlike the counts: the script gives the flag a value in each case.
    VARIANT_BOOL discrepancy_out;
    const wchar_t* counts_in;  // null: a null BSTR
    // Needed next to the expected text because TextOf gives an empty string for a null BSTR, so
    // the text alone cannot tell null from empty.
    bool expect_null;
    std::wstring expected_counts;
    std::string expected_call;
  };
  const Case cases[] = {
      {"counts", L"1:10,5:3,10:0;1000:2,5000:1", VARIANT_TRUE, nullptr, false,
       L"1:10,5:3,10:0;1000:2,5000:1", "ReadCashCounts(null, 0)"},
      {"a null text replaces the one passed in", std::nullopt, VARIANT_FALSE, L"old", true, L"",
       "ReadCashCounts(\"old\", 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake_->SetReadCashCounts(c.counts_out, c.discrepancy_out);
    fake_->ClearCalls();
    // Handed over as an in/out argument: where "old" is replaced by null, that BSTR is no longer
    // the test's to free, and the SysFreeString at the end gets null, which it accepts.
    BSTR counts = c.counts_in == nullptr ? nullptr : ::SysAllocString(c.counts_in);
    VARIANT_BOOL discrepancy = VARIANT_FALSE;
    const Raised raised = CallAndCatch(
        [&](CashChangerControl& control) {
          return control.ReadCashCounts(&counts, &discrepancy);
        },
        control_);
    EXPECT_FALSE(raised.raised) << Hex(raised.hr);
    EXPECT_EQ(counts == nullptr, c.expect_null);
    EXPECT_EQ(TextOf(counts), c.expected_counts);
    EXPECT_EQ(discrepancy, c.discrepancy_out);
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{c.expected_call});
    ::SysFreeString(counts);
  }
}

// Shows that the DISPID found for a name is kept by the control. Three rounds over three members
// make nine calls but only three lookups, in the order of first use.
TEST_F(ControlTest, EachNameIsLookedUpOnceWhenTheLookupSucceeds) {
  fake_->ClearCalls();
  for (int i = 0; i < 3; ++i) {
    control_.GetResultCode();
    control_.ClaimDevice(6000);
    control_.PutDeviceEnabled(VARIANT_TRUE);
  }
  EXPECT_EQ(fake_->NameLookups(),
            (std::vector<std::string>{"ResultCode", "ClaimDevice", "DeviceEnabled"}));
  EXPECT_EQ(fake_->Calls().size(), 9u);
}

// A failed lookup must not be remembered: two calls to Close make two lookups, so a member that
// becomes available later would still be found.
TEST_F(ControlTest, AFailedLookupIsRaisedAndTriedAgainOnTheNextCall) {
  fake_->RefuseName("Close");
  fake_->ClearCalls();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    const Raised raised = CallAndCatch([](CashChangerControl& c) { return c.Close(); }, control_);
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(Hex(raised.hr), Hex(DISP_E_UNKNOWNNAME));
    EXPECT_EQ(raised.member, "Close");
  }
  EXPECT_EQ(fake_->NameLookups(), (std::vector<std::string>{"Close", "Close"}));
  // Nothing reached Invoke with a DISPID that was never given.
  EXPECT_THAT(fake_->Calls(), IsEmpty());
  EXPECT_THAT(fake_->Rejections(), IsEmpty());
  // The other members are unaffected.
  EXPECT_EQ(control_.ClaimDevice(6000), 0);
  // Just one entry: the refused calls to Close left nothing behind, and the log was not cleared in
  // between.
  EXPECT_EQ(fake_->Calls(), std::vector<std::string>{"ClaimDevice(6000)"});
}

// Covers a member that fails with DISP_E_EXCEPTION. The raised error has to carry the scode from
// the exception data and not the general DISP_E_EXCEPTION code, along with the description and the
// member name.
TEST_F(ControlTest, AnExceptionIsRaisedWithItsScodeAndDescription) {
  struct Case {
    const char* label;
    HRESULT scode;
    std::wstring description;
    // COM lets a server hand back exception data with a pfnDeferredFillIn callback. The caller has
    // to run it before reading the scode and description; these cases fail if the wrapper reads
    // them too early.
    bool deferred;
  };
  const Case cases[] = {
      {"no description", static_cast<HRESULT>(0x80040155), L"", false},
      {"a description", static_cast<HRESULT>(0x8004D001), L"hopper jammed", false},
      {"a description in Japanese", E_FAIL, L"紙幣詰まり", false},
      {"filled in later", static_cast<HRESULT>(0x80040155), L"coin jam", true},
      {"filled in later, no description", E_ACCESSDENIED, L"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake_->FailMember("DispenseChange", c.scode, c.description, c.deferred);
    fake_->ClearCalls();
    const Raised raised =
        CallAndCatch([](CashChangerControl& control) { return control.DispenseChange(1500); },
                     control_);
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(Hex(raised.hr), Hex(c.scode));
    EXPECT_EQ(raised.member, "DispenseChange");
    EXPECT_EQ(raised.description, c.description);
    // The failing call was made once, so an exception does not cause a retry. That matters for a
    // member that pays out money.
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{"DispenseChange(1500)"});

    // The control works on once the failure is gone.
    fake_->FailMember("DispenseChange", S_OK);
    EXPECT_EQ(control_.DispenseChange(1500), 0);
  }
}

TEST_F(ControlTest, AFailureOtherThanAnExceptionIsRaisedAsItIs) {
  // Looked up while the member exists, then the control stops answering it.
  EXPECT_EQ(control_.Close(), 0);
  // Refused only after the first Close has stored the DISPID. The next call therefore skips the
  // lookup and fails in Invoke with DISP_E_MEMBERNOTFOUND; refused before that first call, it
  // would give DISP_E_UNKNOWNNAME.
  fake_->RefuseName("Close");
  // Also empties the lookup log, which holds the lookup made by the successful Close; the check
  // for no lookups below depends on it.
  fake_->ClearCalls();
  const Raised raised = CallAndCatch([](CashChangerControl& c) { return c.Close(); }, control_);
  EXPECT_TRUE(raised.raised);
  EXPECT_EQ(Hex(raised.hr), Hex(DISP_E_MEMBERNOTFOUND));
  EXPECT_EQ(raised.member, "Close");
  // Only DISP_E_EXCEPTION comes with exception data, so there is no description to carry over
  // here.
  EXPECT_EQ(raised.description, L"");
  // The failed Invoke does not throw the stored DISPID away or start a new lookup.
  EXPECT_THAT(fake_->NameLookups(), IsEmpty());
  EXPECT_EQ(fake_->Rejections(),
            std::vector<std::string>{"Close: DISP_E_MEMBERNOTFOUND (the member is refused)"});
}

// Checks the exact lines and their order for three single calls, then that the lines are written
// again for a second call and also for one that fails. 0x00070003 is 7 * 65536 + 3, printed in
// decimal as 458755, and a null string prints like an empty one.
TEST_F(ControlTest, DirectIOWritesItsFourLinesOncePerCall) {
  struct Case {
    const char* label;
    long command;
    long data;
    const wchar_t* text;  // null: a null BSTR
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty string", 18, 0, L"",
       {"IOPOSCashChanger_1_5 DirectIO", "Command: 18", "pData: 0", "pString: "}},
      {"negative data and a counts text", 26, -5, L"10:1,50:2;1000:3",
       {"IOPOSCashChanger_1_5 DirectIO", "Command: 26", "pData: -5",
        "pString: 10:1,50:2;1000:3"}},
      {"null string", 9, 0x00070003, nullptr,
       {"IOPOSCashChanger_1_5 DirectIO", "Command: 9", "pData: 458755", "pString: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    long data = c.data;
    BSTR text = c.text == nullptr ? nullptr : ::SysAllocString(c.text);
    StreamCapture capture;
    const Raised raised = CallAndCatch(
        [&](CashChangerControl& control) { return control.DirectIO(c.command, &data, &text); },
        control_);
    capture.Stop();
    ::SysFreeString(text);
    EXPECT_FALSE(raised.raised) << Hex(raised.hr);
    EXPECT_EQ(capture.OutLines(), c.lines);
    EXPECT_EQ(capture.err(), "");
  }

  // Two calls, two sets of lines; a failing call writes its lines once before it fails.
  fake_->FailCallAt(1, E_FAIL);
  fake_->ClearCalls();
  long data = 1;
  // One BSTR serves both calls. The fake has no output scripted for these commands, so data stays
  // 1 and text stays "x", and both sets of lines show the same values.
  BSTR text = ::SysAllocString(L"x");
  StreamCapture capture;
  const Raised first =
      CallAndCatch([&](CashChangerControl& c) { return c.DirectIO(11, &data, &text); }, control_);
  const Raised second =
      CallAndCatch([&](CashChangerControl& c) { return c.DirectIO(30, &data, &text); }, control_);
  capture.Stop();
  ::SysFreeString(text);
  EXPECT_FALSE(first.raised);
  EXPECT_TRUE(second.raised);
  EXPECT_EQ(Hex(second.hr), Hex(E_FAIL));
  // Eight lines for two calls. The second four are there although that call failed, so they are
  // written before the control is called.
  EXPECT_EQ(capture.OutLines(),
            (std::vector<std::string>{"IOPOSCashChanger_1_5 DirectIO", "Command: 11", "pData: 1",
                                      "pString: x", "IOPOSCashChanger_1_5 DirectIO",
                                      "Command: 30", "pData: 1", "pString: x"}));
  EXPECT_EQ(fake_->Calls(),
            (std::vector<std::string>{"DirectIO(11, 1, \"x\")", "DirectIO(30, 1, \"x\")"}));
}

}  // namespace
}  // namespace torvane_test
