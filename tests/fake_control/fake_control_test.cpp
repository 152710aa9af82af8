// The fake control through real COM, as the plugin uses it: creation, names, the strictness of
// Invoke, scripted results and out-values, injected failures and the call log. The connection
// point, the events and the reference counts are in fake_control_events_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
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

// Creation

TEST(FakeControlCreation, PluginCreatesTheFakePreparedByNext) {
  // Declared before control, so it is destroyed after it: the plugin's reference is released while
  // the registration still exists.
  FakeControlRegistration registration;
  FakeCashChanger& next = registration.Next();
  // Scripted before anything is created. Reading 104 back through the created control shows that
  // creation handed out this very object and kept its script.
  next.SetResult("Open", 104);

  Ref<IDispatch> control;
  // An ASSERT, since the lines below call through control and could not go on with an empty
  // pointer.
  ASSERT_EQ(Hex(S_OK), Hex(CreateAsPlugin(&control)));

  EXPECT_EQ(1u, registration.CreatedCount());
  EXPECT_EQ(&next, registration.Created(0));
  // Compared as IDispatch pointers, because a COM object that implements several interfaces can
  // have a different address for each of them.
  EXPECT_EQ(static_cast<IDispatch*>(&next), control.Get());
  Outcome open = CallMethod(control.Get(), L"Open", DispArgs().Bstr(L"CashChanger"));
  EXPECT_EQ(Hex(S_OK), Hex(open.hr));
  EXPECT_EQ(104, V_I4(&*open.result));
}

// Next() prepares a single creation. The first control gets the scripted fake and answers 111; the
// second gets a fake of its own, whose Close gives the default 0. Created() lists the two in order
// of creation.
TEST(FakeControlCreation, EachCreationHandsOutAnotherFake) {
  FakeControlRegistration registration;
  registration.Next().SetResult("Close", 111);
  Ref<IDispatch> first;
  Ref<IDispatch> second;
  ASSERT_EQ(Hex(S_OK), Hex(CreateAsPlugin(&first)));
  ASSERT_EQ(Hex(S_OK), Hex(CreateAsPlugin(&second)));

  ASSERT_EQ(2u, registration.CreatedCount());
  EXPECT_EQ(static_cast<IDispatch*>(registration.Created(0)), first.Get());
  EXPECT_EQ(static_cast<IDispatch*>(registration.Created(1)), second.Get());
  // An index past the last creation answers null: with two created, 0 and 1 are the valid ones.
  EXPECT_EQ(nullptr, registration.Created(2));
  // Only the first was scripted.
  EXPECT_EQ(111, V_I4(&*CallMethod(first.Get(), L"Close", DispArgs()).result));
  EXPECT_EQ(0, V_I4(&*CallMethod(second.Get(), L"Close", DispArgs()).result));
}

// A refused creation has to give the caller the exact code the registration was told to refuse
// with, a null out pointer, and no entry among the created fakes.
TEST(FakeControlCreation, RefusingRegistrationFailsCreationWithItsHresult) {
  struct Case {
    HRESULT refusal;
  };
  const Case cases[] = {{E_ACCESSDENIED}, {E_OUTOFMEMORY}, {CLASS_E_CLASSNOTAVAILABLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.refusal));
    // Made anew for each case, so the registration with the previous refusal code is gone before
    // the next one is tried.
    FakeControlRegistration registration(FakeControlRegistration::Mode::kRefusesCreation,
                                         c.refusal);
    // Starts as an invalid non-null value, so the null check below passes only if the call really
    // wrote the pointer. Starting from nullptr would hide an out pointer left untouched. It must
    // not be used or released.
    IUnknown* unknown = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(Hex(c.refusal),
              Hex(::CoCreateInstance(kControlClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                     reinterpret_cast<void**>(&unknown))));
    EXPECT_EQ(nullptr, unknown);
    EXPECT_EQ(0u, registration.CreatedCount());
  }
}

// The expected code is what COM gives for a class it cannot find, so this test needs a process
// with no other registration alive and a machine on which the class is not registered either.
TEST(FakeControlCreation, WithoutRegistrationTheClassIsNotRegistered) {
  Ref<IDispatch> control;
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateAsPlugin(&control)));
  { FakeControlRegistration registration; }
  // Destroying the registration revoked it.
  EXPECT_EQ(Hex(REGDB_E_CLASSNOTREG), Hex(CreateAsPlugin(&control)));
}

TEST(FakeControlCreation, AnswersTheControlsInterfacesOnly) {
  // No registration is involved here: the fake is asked directly, so the answers are its own and
  // not those of the creation path.
  Ref<FakeCashChanger> fake = NewFake();
  Ref<IUnknown> identity;
  // COM requires that asking any interface of an object for IUnknown gives the same pointer. This
  // one is the reference for the comparisons in the loop.
  ASSERT_EQ(Hex(S_OK), Hex(fake->QueryInterface(IID_IUnknown, identity.OutVoid())));
  struct Case {
    const char* label;
    const IID* iid;
    HRESULT hr;
  };
  // The refused rows matter as much as the answered ones. IRunnableObject is among them because a
  // fake answers it only after AnswerRunnable, and the events interface because it is the one a
  // sink implements, not the control.
  const Case cases[] = {
      {"IUnknown", &IID_IUnknown, S_OK},
      {"IDispatch", &IID_IDispatch, S_OK},
      {"dual interface", &kControlIid, S_OK},
      {"members' dual interface", &kControl15Iid, S_OK},
      {"IConnectionPointContainer", &IID_IConnectionPointContainer, S_OK},
      {"events dispinterface", &kEventsIid, E_NOINTERFACE},
      {"IConnectionPoint", &IID_IConnectionPoint, E_NOINTERFACE},
      {"IRunnableObject", &IID_IRunnableObject, E_NOINTERFACE},
      {"IProvideClassInfo", &IID_IProvideClassInfo, E_NOINTERFACE},
      {"IClassFactory", &IID_IClassFactory, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Preset to an invalid address to prove that a refusal writes null, as QueryInterface must for
    // an interface it does not support.
    IUnknown* raw = reinterpret_cast<IUnknown*>(1);
    HRESULT hr = fake->QueryInterface(*c.iid, reinterpret_cast<void**>(&raw));
    EXPECT_EQ(Hex(c.hr), Hex(hr));
    // Nothing was handed out on failure, so there is no reference to adopt and no identity to
    // compare.
    if (FAILED(hr)) {
      EXPECT_EQ(nullptr, raw);
      continue;
    }
    // A successful QueryInterface gives the caller a reference, so raw has to be owned from here
    // on or the fake would leak. Holding it as IUnknown works for all of the interfaces, since a
    // COM interface begins with the three IUnknown methods.
    Ref<IUnknown> answer = Ref<IUnknown>::Adopt(raw);
    // Every interface leads back to the control's identity.
    Ref<IUnknown> back;
    ASSERT_EQ(Hex(S_OK), Hex(answer->QueryInterface(IID_IUnknown, back.OutVoid())));
    EXPECT_EQ(identity.Get(), back.Get());
  }
}

// Refusing one interface must leave the others answered. The expected creation results also pin
// down what the plugin depends on: it fails only without the dual interface, and still succeeds
// when IDispatch is refused, although the pointer it returns is used as IDispatch.
TEST(FakeControlCreation, RefusedInterfacesAreNotAnswered) {
  struct Case {
    const char* label;
    const IID* refused;
    HRESULT plugin_creation;  // what creating it as the plugin does gives
  };
  const Case cases[] = {
      {"dual interface", &kControlIid, E_NOINTERFACE},
      {"members' dual interface", &kControl15Iid, S_OK},
      {"IDispatch", &IID_IDispatch, S_OK},
      {"IConnectionPointContainer", &IID_IConnectionPointContainer, S_OK},
  };
  const IID* answered[] = {&IID_IUnknown, &IID_IDispatch, &kControlIid, &kControl15Iid,
                           &IID_IConnectionPointContainer};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeControlRegistration registration;
    FakeCashChanger& fake = registration.Next();
    // Set before creation, because CreateAsPlugin already queries the fake and would otherwise
    // find the interface still answered.
    fake.RefuseInterface(*c.refused);
    Ref<IDispatch> control;
    EXPECT_EQ(Hex(c.plugin_creation), Hex(CreateAsPlugin(&control)));
    for (const IID* iid : answered) {
      Ref<IUnknown> answer;
      // Asks the fake itself and not control, which is empty in the case where creation failed.
      // The registration's own reference keeps the fake alive for this.
      HRESULT hr = fake.QueryInterface(*iid, answer.OutVoid());
      // Exactly one of the five differs in each case. With the members' dual interface refused,
      // for example, that one gives E_NOINTERFACE and the other four S_OK.
      EXPECT_EQ(Hex(*iid == *c.refused ? E_NOINTERFACE : S_OK), Hex(hr));
    }
  }
}

// OleRun runs an object that answers IRunnableObject, and answers what its Run answers; the tear-off
// is released again and leads back to the control.
TEST(FakeControlCreation, AnswersIRunnableObjectWhenToldAndOleRunGetsItsAnswer) {
  // run_result serves twice: it is what the fake's Run is told to answer and what the whole
  // creation is expected to return. For the case that is not runnable it is S_OK, as creation then
  // succeeds without any Run.
  struct Case {
    const char* label;
    bool runnable;
    HRESULT run_result;
  };
  const Case cases[] = {
      {"not runnable", false, S_OK},
      {"runs", true, S_OK},
      {"fails to run", true, E_FAIL},
      {"fails to run with another code", true, CO_E_SERVER_EXEC_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeControlRegistration registration;
    FakeCashChanger& fake = registration.Next();
    if (c.runnable) fake.AnswerRunnable(c.run_result);
    {
      // The inner block ends control's life before the counts are read. Were it still held,
      // ExternalRefCount() below would include its reference, and the check for 1 would fail in
      // the cases that succeed.
      Ref<IDispatch> control;
      EXPECT_EQ(Hex(c.run_result), Hex(CreateAsPlugin(&control)));
      // A failing Run leaves the plugin with no control at all, not with one that is created but
      // not running.
      EXPECT_EQ(SUCCEEDED(c.run_result), static_cast<bool>(control));
    }
    // Running is attempted once per creation, also when it fails: there is no second try after
    // E_FAIL.
    EXPECT_EQ(c.runnable ? 1u : 0u, fake.RunCalls());
    if (c.runnable) {
      EXPECT_THAT(fake.ReleaseLog(), ::testing::Contains("runnable object"));
    } else {
      // The release entry must be absent here, which shows that no tear-off was handed out to
      // begin with.
      EXPECT_THAT(fake.ReleaseLog(), ::testing::Not(::testing::Contains("runnable object")));
    }
    // Only the registration's reference is left.
    EXPECT_EQ(1u, fake.ExternalRefCount());
    if (!c.runnable) continue;
    Ref<IRunnableObject> runnable;
    // The tear-off used during creation has been released by now, so this also checks that the
    // fake can hand out another one afterwards.
    ASSERT_EQ(Hex(S_OK), Hex(fake.QueryInterface(IID_IRunnableObject, runnable.OutVoid())));
    Ref<IUnknown> identity;
    ASSERT_EQ(Hex(S_OK), Hex(runnable->QueryInterface(IID_IUnknown, identity.OutVoid())));
    // Identity is one address, so the cast goes by way of IDispatch to name the IUnknown base that
    // the control answers with.
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IDispatch*>(&fake)), identity.Get());
  }
}

// Names

TEST(FakeControlNames, AnswersEveryMemberByItsDispid) {
  struct Case {
    const wchar_t* name;
    DISPID id;
  };
  const Case cases[] = {
      {L"OpenResult", 49},
      {L"Claimed", 14},
      {L"DeviceEnabled", 17},
      {L"FreezeEvents", 18},
      {L"DataEventEnabled", 16},
      {L"ResultCode", 22},
      {L"ResultCodeExtended", 23},
      {L"CurrentExit", 61},
      {L"DepositAmount", 84},
      {L"Open", 37},
      {L"ClaimDevice", 32},
      {L"ReleaseDevice", 38},
      {L"Close", 35},
      {L"CheckHealth", 31},
      {L"DirectIO", 36},
      {L"ReadCashCounts", 72},
      {L"DispenseCash", 70},
      {L"DispenseChange", 71},
      {L"BeginDeposit", 73},
      {L"FixDeposit", 75},
      {L"ClearInput", 33},
      {L"EndDeposit", 74},
      {L"State", 24},
      // Names compare without case, as the standard dispatcher compares them.
      {L"OPEN", 37},
      {L"depositamount", 84},
      {L"dIrEcTiO", 36},
  };
  Ref<FakeCashChanger> fake = NewFake();
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8FromWide(c.name));
    LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
    DISPID id = 12345;
    EXPECT_EQ(Hex(S_OK), Hex(fake->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)));
    EXPECT_EQ(c.id, id);
  }
}

TEST(FakeControlNames, RefusesOtherNames) {
  const wchar_t* unknown[] = {L"Bogus", L"", L"OpenX", L"Open ", L"DirectIOEvent", L"DeviceExits"};
  Ref<FakeCashChanger> fake = NewFake();
  for (const wchar_t* name : unknown) {
    SCOPED_TRACE(Utf8FromWide(name));
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 12345;
    EXPECT_EQ(Hex(DISP_E_UNKNOWNNAME),
              Hex(fake->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)));
    EXPECT_EQ(DISPID_UNKNOWN, id);
  }
}

// In one lookup the first name is the member and the following ones are its parameters. The fake
// finds Open but knows no parameter, so the call as a whole fails while ids[0] still holds 37. A
// caller that looks only at the HRESULT would miss the id that was found.
TEST(FakeControlNames, KnowsNoParameterNamesAndOnlyTheNullInterface) {
  Ref<FakeCashChanger> fake = NewFake();
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"Open"), const_cast<LPOLESTR>(L"DeviceName")};
  DISPID ids[2] = {12345, 12345};
  EXPECT_EQ(Hex(DISP_E_UNKNOWNNAME),
            Hex(fake->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids)));
  EXPECT_EQ(37, ids[0]);
  EXPECT_EQ(DISPID_UNKNOWN, ids[1]);

  DISPID id = 12345;
  // The riid argument is reserved and must be IID_NULL. Open would be found with it, so the
  // refusal here comes from the interface id alone.
  EXPECT_EQ(Hex(DISP_E_UNKNOWNINTERFACE),
            Hex(fake->GetIDsOfNames(IID_IDispatch, names, 1, LOCALE_USER_DEFAULT, &id)));
}

TEST(FakeControlNames, ARefusedNameIsNeitherFoundNorInvoked) {
  Ref<FakeCashChanger> fake = NewFake();
  // Hides the member in both ways: its name is no longer found, and a caller that already knows
  // DISPID 36 is turned away as well.
  fake->RefuseName("DirectIO");

  EXPECT_EQ(DISPID_UNKNOWN, IdOfName(fake.Get(), L"DirectIO"));
  EXPECT_EQ(37, IdOfName(fake.Get(), L"Open"));
  // The arguments that follow are well formed for DirectIO, a long, a long by reference and a
  // string by reference, so the refusal can only come from the refused name.
  long data = 0;
  OwnedBstr text(L"");
  Outcome call = InvokeRaw(fake.Get(), 36, DISPATCH_METHOD,
                           DispArgs().Long(1).LongRef(&data).BstrRef(text.address()));
  EXPECT_EQ(Hex(DISP_E_MEMBERNOTFOUND), Hex(call.hr));
  EXPECT_THAT(fake->Calls(), IsEmpty());
  // Failed lookups are logged too, in order. The raw invocation adds nothing, since it goes by
  // number and looks up no name.
  EXPECT_THAT(fake->NameLookups(), ElementsAre("DirectIO", "Open"));
}

// Invoke

// The in/out variables a call points at; a refused call leaves them as they are.
struct InOut {
  // The defaults of data, text and flag are repeated in the checks below and in logged calls such
  // as DirectIO(5, 7, "in"), so a change here has to be made there as well.
  long data = 7;
  OwnedBstr text{L"in"};
  VARIANT_BOOL flag = VARIANT_TRUE;
  // Neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0. It has the right type and a
  // value that the fake refuses.
  VARIANT_BOOL bad_flag = 1;
  // Gives an argument of the correct by-reference type that points nowhere, which is refused with
  // E_POINTER and not as a type mismatch.
  long* null_data = nullptr;
};

using BuildArgs = void (*)(DispArgs& args, InOut& in_out);

constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr UINT kUntouched = Outcome::kUntouched;

TEST(FakeControlInvoke, RefusesWhatATypeLibraryRefusesAndDoesNothing) {
  // One row is one malformed call. Whatever the reason for the refusal, the loop expects the same
  // of it: no result, no logged call, one rejection and untouched in/out variables.
  struct Case {
    const char* label;
    DISPID id;
    WORD flags;
    BuildArgs build;
    HRESULT hr;
    // An index into rgvarg, which holds the arguments last first: of DirectIO's three, the command
    // is 2, the data 1 and the string 0. Only the DISP_E_TYPEMISMATCH rows expect an index; a null
    // reference does not give one.
    UINT arg_error;         // kUntouched: Invoke does not write it
    // Begins with the member's name, or with the number as in "DISPID 999" when no member has that
    // id, followed by the name of the error code.
    const char* rejection;  // how Rejections() starts
    const IID* riid;
  };
  // A put carries exactly one value, marked by PropertyPut(). Leaving the mark out or using
  // Named(0) gives DISP_E_PARAMNOTFOUND, two values give DISP_E_BADPARAMCOUNT, and the mark
  // without a value gives E_INVALIDARG, as there are then more names than arguments.
  const Case cases[] = {
      {"riid other than IID_NULL", 38, kMethod, [](DispArgs&, InOut&) {}, DISP_E_UNKNOWNINTERFACE,
       kUntouched, "ReleaseDevice: DISP_E_UNKNOWNINTERFACE", &IID_IDispatch},
      {"unknown DISPID", 999, kMethod, [](DispArgs&, InOut&) {}, DISP_E_MEMBERNOTFOUND, kUntouched,
       "DISPID 999: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"DISPID_VALUE", DISPID_VALUE, kGet, [](DispArgs&, InOut&) {}, DISP_E_MEMBERNOTFOUND,
       kUntouched, "DISPID 0: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"method read as a property", 38, kGet, [](DispArgs&, InOut&) {}, DISP_E_MEMBERNOTFOUND,
       kUntouched, "ReleaseDevice: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"method written as a property", 32, kPut,
       [](DispArgs& a, InOut&) { a.Long(5).PropertyPut(); }, DISP_E_MEMBERNOTFOUND, kUntouched,
       "ClaimDevice: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"read-only property called as a method", 22, kMethod, [](DispArgs&, InOut&) {},
       DISP_E_MEMBERNOTFOUND, kUntouched, "ResultCode: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"read-only property written", 22, kPut, [](DispArgs& a, InOut&) { a.Long(1).PropertyPut(); },
       DISP_E_MEMBERNOTFOUND, kUntouched, "ResultCode: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"property put by reference", 17, DISPATCH_PROPERTYPUTREF,
       [](DispArgs& a, InOut&) { a.Bool(VARIANT_TRUE).PropertyPut(); }, DISP_E_MEMBERNOTFOUND,
       kUntouched, "DeviceEnabled: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"put and get flags together", 61, kPut | kGet,
       [](DispArgs& a, InOut&) { a.Long(1).PropertyPut(); }, DISP_E_MEMBERNOTFOUND, kUntouched,
       "CurrentExit: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"no flags", 35, 0, [](DispArgs&, InOut&) {}, DISP_E_MEMBERNOTFOUND, kUntouched,
       "Close: DISP_E_MEMBERNOTFOUND", &IID_NULL},
      {"put without a named argument", 61, kPut, [](DispArgs& a, InOut&) { a.Long(1); },
       DISP_E_PARAMNOTFOUND, kUntouched, "CurrentExit: DISP_E_PARAMNOTFOUND", &IID_NULL},
      {"put with another named argument", 61, kPut, [](DispArgs& a, InOut&) { a.Long(1).Named(0); },
       DISP_E_PARAMNOTFOUND, kUntouched, "CurrentExit: DISP_E_PARAMNOTFOUND", &IID_NULL},
      {"put with two arguments", 61, kPut,
       [](DispArgs& a, InOut&) { a.Long(2).Long(1).PropertyPut(); }, DISP_E_BADPARAMCOUNT,
       kUntouched, "CurrentExit: DISP_E_BADPARAMCOUNT", &IID_NULL},
      {"more named arguments than arguments", 61, kPut,
       [](DispArgs& a, InOut&) { a.PropertyPut(); }, E_INVALIDARG, kUntouched,
       "CurrentExit: E_INVALIDARG", &IID_NULL},
      {"method with a named argument", 32, kMethod, [](DispArgs& a, InOut&) { a.Long(5).Named(0); },
       DISP_E_NONAMEDARGS, kUntouched, "ClaimDevice: DISP_E_NONAMEDARGS", &IID_NULL},
      {"read with a named argument", 22, kGet, [](DispArgs& a, InOut&) { a.Long(1).Named(0); },
       DISP_E_NONAMEDARGS, kUntouched, "ResultCode: DISP_E_NONAMEDARGS", &IID_NULL},
      {"method missing its argument", 32, kMethod, [](DispArgs&, InOut&) {}, DISP_E_BADPARAMCOUNT,
       kUntouched, "ClaimDevice: DISP_E_BADPARAMCOUNT", &IID_NULL},
      {"method given an extra argument", 35, kMethod, [](DispArgs& a, InOut&) { a.Long(1); },
       DISP_E_BADPARAMCOUNT, kUntouched, "Close: DISP_E_BADPARAMCOUNT", &IID_NULL},
      {"DirectIO missing its string", 36, kMethod,
       [](DispArgs& a, InOut& io) { a.Long(1).LongRef(&io.data); }, DISP_E_BADPARAMCOUNT,
       kUntouched, "DirectIO: DISP_E_BADPARAMCOUNT", &IID_NULL},
      {"read given an argument", 84, kGet, [](DispArgs& a, InOut&) { a.Long(1); },
       DISP_E_BADPARAMCOUNT, kUntouched, "DepositAmount: DISP_E_BADPARAMCOUNT", &IID_NULL},
      {"long as VT_I2", 32, kMethod, [](DispArgs& a, InOut&) { a.Short(5); }, DISP_E_TYPEMISMATCH,
       0, "ClaimDevice: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"long as VT_BYREF|VT_I4", 32, kMethod, [](DispArgs& a, InOut& io) { a.LongRef(&io.data); },
       DISP_E_TYPEMISMATCH, 0, "ClaimDevice: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"long as VT_BOOL", 74, kMethod, [](DispArgs& a, InOut&) { a.Bool(VARIANT_TRUE); },
       DISP_E_TYPEMISMATCH, 0, "EndDeposit: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"BSTR as VT_I4", 37, kMethod, [](DispArgs& a, InOut&) { a.Long(1); }, DISP_E_TYPEMISMATCH, 0,
       "Open: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"BSTR as VT_BYREF|VT_BSTR", 70, kMethod,
       [](DispArgs& a, InOut& io) { a.BstrRef(io.text.address()); }, DISP_E_TYPEMISMATCH, 0,
       "DispenseCash: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"DirectIO command as VT_I2", 36, kMethod,
       [](DispArgs& a, InOut& io) { a.Short(1).LongRef(&io.data).BstrRef(io.text.address()); },
       DISP_E_TYPEMISMATCH, 2, "DirectIO: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"DirectIO data by value", 36, kMethod,
       [](DispArgs& a, InOut& io) { a.Long(1).Long(7).BstrRef(io.text.address()); },
       DISP_E_TYPEMISMATCH, 1, "DirectIO: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"DirectIO data as VT_BYREF|VT_BOOL", 36, kMethod,
       [](DispArgs& a, InOut& io) { a.Long(1).BoolRef(&io.flag).BstrRef(io.text.address()); },
       DISP_E_TYPEMISMATCH, 1, "DirectIO: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"DirectIO string by value", 36, kMethod,
       [](DispArgs& a, InOut& io) { a.Long(1).LongRef(&io.data).Bstr(L"in"); }, DISP_E_TYPEMISMATCH,
       0, "DirectIO: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"DirectIO data a null reference", 36, kMethod,
       [](DispArgs& a, InOut& io) { a.Long(1).LongRef(io.null_data).BstrRef(io.text.address()); },
       E_POINTER, kUntouched, "DirectIO: E_POINTER", &IID_NULL},
      {"ReadCashCounts counts by value", 72, kMethod,
       [](DispArgs& a, InOut& io) { a.Bstr(L"in").BoolRef(&io.flag); }, DISP_E_TYPEMISMATCH, 1,
       "ReadCashCounts: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"ReadCashCounts discrepancy by value", 72, kMethod,
       [](DispArgs& a, InOut& io) { a.BstrRef(io.text.address()).Bool(VARIANT_FALSE); },
       DISP_E_TYPEMISMATCH, 0, "ReadCashCounts: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"ReadCashCounts discrepancy as VT_BYREF|VT_I4", 72, kMethod,
       [](DispArgs& a, InOut& io) { a.BstrRef(io.text.address()).LongRef(&io.data); },
       DISP_E_TYPEMISMATCH, 0, "ReadCashCounts: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"ReadCashCounts discrepancy holding 1", 72, kMethod,
       [](DispArgs& a, InOut& io) { a.BstrRef(io.text.address()).BoolRef(&io.bad_flag); },
       DISP_E_TYPEMISMATCH, 0, "ReadCashCounts: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"VARIANT_BOOL put as VT_I4", 17, kPut, [](DispArgs& a, InOut&) { a.Long(-1).PropertyPut(); },
       DISP_E_TYPEMISMATCH, 0, "DeviceEnabled: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"VARIANT_BOOL put holding 1", 16, kPut, [](DispArgs& a, InOut&) { a.Bool(1).PropertyPut(); },
       DISP_E_TYPEMISMATCH, 0, "DataEventEnabled: DISP_E_TYPEMISMATCH", &IID_NULL},
      {"long put as VT_BOOL", 61, kPut,
       [](DispArgs& a, InOut&) { a.Bool(VARIANT_TRUE).PropertyPut(); }, DISP_E_TYPEMISMATCH, 0,
       "CurrentExit: DISP_E_TYPEMISMATCH", &IID_NULL},
  };
  // Shared by all the cases, so that a value stored by mistake in any refused put is still there
  // for the property reads after the loop.
  Ref<FakeCashChanger> fake = NewFake();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Has to empty the rejections along with the calls, since each round expects to find exactly
    // one.
    fake->ClearCalls();
    // Declared before args because the arguments hold addresses inside it; it must stay alive and
    // in place until the call is done.
    InOut in_out;
    // The pointer is kept in addition to the text, so a string that was freed and replaced by an
    // equal copy would also be noticed.
    BSTR text_before = in_out.text.get();
    DispArgs args;
    c.build(args, in_out);
    Outcome call = InvokeRaw(fake.Get(), c.id, c.flags, args, *c.riid);

    EXPECT_EQ(Hex(c.hr), Hex(call.hr));
    EXPECT_EQ(c.arg_error, call.arg_error);
    EXPECT_EQ(VT_EMPTY, call.result.vt());
    // The refusal is reported through the HRESULT alone; the exception structure stays empty.
    EXPECT_EQ(nullptr, call.exception->bstrSource);
    EXPECT_THAT(fake->Calls(), IsEmpty());
    // An ASSERT, because the next line reads element 0. If it fails, the whole test ends and the
    // remaining cases are not run.
    ASSERT_EQ(1u, fake->Rejections().size());
    // Position 0 means that the text starts with the expected part. The explanation that follows
    // it is checked in the next test.
    EXPECT_EQ(0u, fake->Rejections()[0].find(c.rejection)) << fake->Rejections()[0];
    EXPECT_EQ(7, in_out.data);
    EXPECT_EQ(text_before, in_out.text.get());
    EXPECT_EQ(L"in", in_out.text.text());
    EXPECT_EQ(VARIANT_TRUE, in_out.flag);
  }
  // No refused put was stored.
  EXPECT_EQ(VARIANT_FALSE, V_BOOL(&*GetProperty(fake.Get(), L"DeviceEnabled").result));
  EXPECT_EQ(VARIANT_FALSE, V_BOOL(&*GetProperty(fake.Get(), L"DataEventEnabled").result));
  EXPECT_EQ(0, V_I4(&*GetProperty(fake.Get(), L"CurrentExit").result));
}

TEST(FakeControlInvoke, ARejectionSaysWhy) {
  Ref<FakeCashChanger> fake = NewFake();
  // Short passes a VT_I2, whose type number is 2, which is the "vt 2" in the expected text.
  InvokeRaw(fake.Get(), 32, kMethod, DispArgs().Short(5));
  // Here the type is right and the value is wrong, so the message names the value and not the
  // type.
  InvokeRaw(fake.Get(), 16, kPut, DispArgs().Bool(1).PropertyPut());
  EXPECT_THAT(fake->Rejections(),
              ElementsAre("ClaimDevice: DISP_E_TYPEMISMATCH (rgvarg[0] is vt 2, not VT_I4)",
                          "DataEventEnabled: DISP_E_TYPEMISMATCH (rgvarg[0] holds VARIANT_BOOL 1, "
                          "not -1 or 0)"));
}

TEST(FakeControlInvoke, AcceptsEachMemberInItsOwnFormWithDefaultResults) {
  struct Case {
    const wchar_t* name;
    // Automation clients that cannot tell a method call from a property read send both flags
    // together. The rows with kMethod | kGet show that this is accepted for properties and for
    // methods, whereas kGet alone on a method is refused.
    WORD flags;
    BuildArgs build;
    // The log tells the forms apart: a read is the bare name, a put adds the value as in
    // "DeviceEnabled=-1", and a method has parentheses. Arguments appear in declared order, not in
    // the reversed order of rgvarg, and in/out ones with the value they held on entry.
    const char* logged;
    VARTYPE result;  // VT_EMPTY for a put
  };
  const Case cases[] = {
      {L"OpenResult", kGet, [](DispArgs&, InOut&) {}, "OpenResult", VT_I4},
      {L"Claimed", kGet, [](DispArgs&, InOut&) {}, "Claimed", VT_BOOL},
      {L"DeviceEnabled", kGet, [](DispArgs&, InOut&) {}, "DeviceEnabled", VT_BOOL},
      {L"DeviceEnabled", kPut, [](DispArgs& a, InOut&) { a.Bool(VARIANT_TRUE).PropertyPut(); },
       "DeviceEnabled=-1", VT_EMPTY},
      {L"FreezeEvents", kMethod | kGet, [](DispArgs&, InOut&) {}, "FreezeEvents", VT_BOOL},
      {L"FreezeEvents", kPut, [](DispArgs& a, InOut&) { a.Bool(VARIANT_FALSE).PropertyPut(); },
       "FreezeEvents=0", VT_EMPTY},
      {L"DataEventEnabled", kGet, [](DispArgs&, InOut&) {}, "DataEventEnabled", VT_BOOL},
      {L"DataEventEnabled", kPut, [](DispArgs& a, InOut&) { a.Bool(VARIANT_TRUE).PropertyPut(); },
       "DataEventEnabled=-1", VT_EMPTY},
      {L"ResultCode", kMethod | kGet, [](DispArgs&, InOut&) {}, "ResultCode", VT_I4},
      {L"ResultCodeExtended", kGet, [](DispArgs&, InOut&) {}, "ResultCodeExtended", VT_I4},
      {L"CurrentExit", kGet, [](DispArgs&, InOut&) {}, "CurrentExit", VT_I4},
      {L"CurrentExit", kPut, [](DispArgs& a, InOut&) { a.Long(2).PropertyPut(); }, "CurrentExit=2",
       VT_EMPTY},
      {L"DepositAmount", kGet, [](DispArgs&, InOut&) {}, "DepositAmount", VT_I4},
      {L"Open", kMethod, [](DispArgs& a, InOut&) { a.Bstr(L"CashChanger"); },
       "Open(\"CashChanger\")", VT_I4},
      {L"ClaimDevice", kMethod, [](DispArgs& a, InOut&) { a.Long(1000); }, "ClaimDevice(1000)",
       VT_I4},
      {L"ReleaseDevice", kMethod, [](DispArgs&, InOut&) {}, "ReleaseDevice()", VT_I4},
      {L"Close", kMethod | kGet, [](DispArgs&, InOut&) {}, "Close()", VT_I4},
      {L"CheckHealth", kMethod, [](DispArgs& a, InOut&) { a.Long(1); }, "CheckHealth(1)", VT_I4},
      {L"DirectIO", kMethod,
       [](DispArgs& a, InOut& io) { a.Long(5).LongRef(&io.data).BstrRef(io.text.address()); },
       "DirectIO(5, 7, \"in\")", VT_I4},
      {L"ReadCashCounts", kMethod,
       [](DispArgs& a, InOut& io) { a.BstrRef(io.text.address()).BoolRef(&io.flag); },
       "ReadCashCounts(\"in\", -1)", VT_I4},
      {L"DispenseCash", kMethod, [](DispArgs& a, InOut&) { a.Bstr(L"10:2;1000:1"); },
       "DispenseCash(\"10:2;1000:1\")", VT_I4},
      {L"DispenseChange", kMethod, [](DispArgs& a, InOut&) { a.Long(130); }, "DispenseChange(130)",
       VT_I4},
      {L"BeginDeposit", kMethod, [](DispArgs&, InOut&) {}, "BeginDeposit()", VT_I4},
      {L"FixDeposit", kMethod, [](DispArgs&, InOut&) {}, "FixDeposit()", VT_I4},
      {L"ClearInput", kMethod, [](DispArgs&, InOut&) {}, "ClearInput()", VT_I4},
      {L"EndDeposit", kMethod, [](DispArgs& a, InOut&) { a.Long(1); }, "EndDeposit(1)", VT_I4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // A new fake per case gives unscripted defaults and an empty log. With a shared one, the log
    // would also hold the earlier calls and the match on a single entry would fail.
    Ref<FakeCashChanger> fake = NewFake();
    InOut in_out;
    DispArgs args;
    c.build(args, in_out);
    // The name lookup that comes first is recorded apart from the calls, so the log still holds
    // one entry.
    Outcome call = InvokeRaw(fake.Get(), IdOfName(fake.Get(), c.name), c.flags, args);

    EXPECT_EQ(Hex(S_OK), Hex(call.hr));
    EXPECT_THAT(fake->Calls(), ElementsAre(c.logged));
    EXPECT_THAT(fake->Rejections(), IsEmpty());
    EXPECT_EQ(c.result, call.result.vt());
    // A put has no value to look at: its result stays VT_EMPTY, so neither branch applies.
    if (c.result == VT_I4) {
      EXPECT_EQ(0, V_I4(&*call.result));
    } else if (c.result == VT_BOOL) {
      EXPECT_EQ(VARIANT_FALSE, V_BOOL(&*call.result));
    }
    // Unscripted out-values leave the in/out arguments as passed.
    EXPECT_EQ(7, in_out.data);
    EXPECT_EQ(L"in", in_out.text.text());
    EXPECT_EQ(VARIANT_TRUE, in_out.flag);
  }
}

TEST(FakeControlInvoke, ACallerMayAskForNoResult) {
  Ref<FakeCashChanger> fake = NewFake();
  // Successive reads take successive values: the first read below uses up 106 although nobody
  // receives it, and the next one gets 114.
  fake->SetResults("ResultCode", {106, 114});
  DispArgs none;
  // Calls Invoke directly, because an Outcome would bring its own result, exception and argument
  // error. All three pointers are null here, and the call must succeed without writing through
  // them.
  EXPECT_EQ(Hex(S_OK), Hex(fake->Invoke(22, IID_NULL, LOCALE_USER_DEFAULT, kGet, none.Params(),
                                        nullptr, nullptr, nullptr)));
  EXPECT_EQ(Hex(S_OK), Hex(fake->Invoke(35, IID_NULL, LOCALE_USER_DEFAULT, kMethod, none.Params(),
                                        nullptr, nullptr, nullptr)));
  // The read without a result still took the first value.
  EXPECT_EQ(114, V_I4(&*GetProperty(fake.Get(), L"ResultCode").result));
  // Calls made without a result are logged in the same form and order as the others.
  EXPECT_THAT(fake->Calls(), ElementsAre("ResultCode", "Close()", "ResultCode"));
}

}  // namespace
}  // namespace fake
