// The simulated control as a COM server, called by name as the plugin calls it: its identity,
// a till session, the strictness of its dispatch, injected failures and delays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "sim_com_support.h"

#include <oleauto.h>
#include <olectl.h>

namespace sim_test {
namespace {

using fake::DispArgs;
using fake::Outcome;
using ::testing::HasSubstr;

// Adds up to 112250, the total that the money checks below start from: 17250 in coins (50 + 200 +
// 500 + 1500 + 5000 + 10000) and 95000 in bills (30000 + 10000 + 25000 + 30000).
const wchar_t kFloat[] = L"1:50,5:40,10:50,50:30,100:50,500:20;1000:30,2000:5,5000:5,10000:3";

// COM compares objects by the pointer that QueryInterface gives for IID_IUnknown, so each
// interface asked for here must lead back to the same one. A successful QueryInterface adds a
// reference, hence a Release for each.
TEST(SimControl, AnswersTheControlsInterfacesWithOneIdentity) {
  ScopedActivation activation;
  ASSERT_EQ(activation.result(), S_OK);
  Control control;
  ASSERT_TRUE(control);
  IUnknown* identity = nullptr;
  ASSERT_EQ(control.get()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  for (const IID& iid : {kControlIid, kControl15Iid, IID_IDispatch, IID_IConnectionPointContainer,
                         IID_ISupportErrorInfo}) {
    IUnknown* part = nullptr;
    ASSERT_EQ(control.get()->QueryInterface(iid, reinterpret_cast<void**>(&part)), S_OK);
    IUnknown* part_identity = nullptr;
    ASSERT_EQ(part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&part_identity)), S_OK);
    EXPECT_EQ(part_identity, identity);
    part_identity->Release();
    part->Release();
  }
  identity->Release();
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(control.get()->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&none)),
            E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // No aggregation.
  IClassFactory* factory = nullptr;
  ASSERT_EQ(::CoGetClassObject(kControlClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
            S_OK);
  IUnknown* aggregated = nullptr;
  // With an outer object, COM allows only IID_IUnknown to be asked for, so the request is valid in
  // itself and the refusal is about aggregation alone.
  EXPECT_EQ(factory->CreateInstance(identity, IID_IUnknown, reinterpret_cast<void**>(&aggregated)),
            CLASS_E_NOAGGREGATION);
  factory->Release();
  // Activating twice fails; options it does not know are refused.
  EXPECT_HRESULT_FAILED(CashChangerSimActivate(0));
  EXPECT_EQ(CashChangerSimActivate(0x100), E_INVALIDARG);
}

TEST(SimControl, RunsATillSessionCalledByName) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  EXPECT_TRUE(control.Bool(L"Claimed"));
  std::wstring counts;
  ASSERT_EQ(control.ReadCashCounts(&counts), 0);
  EXPECT_EQ(counts, kFloat);
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  ASSERT_EQ(Sim("insert 1000:2,500:1")["status"], 0);
  ASSERT_EQ(control.Call(L"FixDeposit"), 0);
  EXPECT_EQ(control.Long(L"DepositAmount"), 2500);
  EXPECT_EQ(control.Text(L"DepositCounts"),
            L"1:0,5:0,10:0,50:0,100:0,500:1;1000:2,2000:0,5000:0,10000:0");
  ASSERT_EQ(control.Call(L"EndDeposit", std::move(DispArgs().Long(1))), 0);
  control.Put(L"CurrentExit", 1);
  ASSERT_EQ(control.Call(L"DispenseChange", std::move(DispArgs().Long(1266))), 0);
  EXPECT_EQ(ValueOf(Sim("state")["exit"]), 1266);
  // The deposit added no 10000s and the change of 1266 could use none, so the float's three are
  // still there and nine cannot be paid.
  EXPECT_EQ(control.Call(L"DispenseCash", std::move(DispArgs().Bstr(L";10000:9"))), 114);
  EXPECT_EQ(control.Long(L"ResultCodeExtended"), 201);
  EXPECT_EQ(control.Call(L"CheckHealth", std::move(DispArgs().Long(1))), 0);
  EXPECT_EQ(control.Text(L"CheckHealthText"), L"Internal HCheck: Successful");
  EXPECT_EQ(Sim("take")["status"], 0);
  // MoneyHeld still counts what lies in the exit, as the injected-result test shows, so the 1266
  // comes off only because take was run first: 112250 + 2500 - 1266 = 113484.
  EXPECT_EQ(MoneyHeld(), 112250 + 2500 - 1266);
  control.PutBool(L"DeviceEnabled", false);
  EXPECT_EQ(control.Call(L"ReleaseDevice"), 0);
  EXPECT_EQ(control.Call(L"Close"), 0);
  EXPECT_EQ(control.Call(L"Close"), 101);
}

TEST(SimControl, DirectIOHandsBackItsTextsThroughTheCallersArguments) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  ASSERT_EQ(Sim("status-text 釣銭機 正常 / Wechselgeld ok")["status"], 0);
  long data = 7;
  std::wstring text = L"replaced";
  ASSERT_EQ(control.DirectIO(10, &data, &text), 0);
  EXPECT_EQ(text, L"釣銭機 正常 / Wechselgeld ok");
  EXPECT_EQ(data, 0) << "DeviceStatus";
  data = 0;
  text.clear();
  ASSERT_EQ(control.DirectIO(11, &data, &text), 0);
  EXPECT_EQ(text, L"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0");
  // A command that gives no text back leaves the caller's string alone.
  text = L"mine";
  // This command answers only through data: one number goes in and 112250, the whole float, comes
  // back in its place.
  data = 0x00070003;
  ASSERT_EQ(control.DirectIO(9, &data, &text), 0);
  EXPECT_EQ(text, L"mine");
  EXPECT_EQ(data, 112250) << "the amount collected";
  EXPECT_EQ(control.DirectIO(77, &data, &text), 106);
}

// One Invoke call and the outcome it must have. args is a function because each case fills a fresh
// DispArgs, and some fill it with references to variables of the test.
struct Strictness {
  const char* name;
  const wchar_t* member;
  WORD flags;
  std::function<void(DispArgs&)> args;
  HRESULT expected;
  // The index counts in rgvarg, where arguments stand in reverse order and the last one is 0. So
  // DirectIO's third argument, pString, reports 0 and its second, pData, reports 1.
  UINT arg_error;  // Outcome::kUntouched when not written
};

TEST(SimControl, IsAsStrictAsATypeLibrarysDispatch) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  long data = 0;
  BSTR string = nullptr;
  const UINT untouched = Outcome::kUntouched;
  // Only the type mismatches name an argument; a wrong count, a missing member or misused named
  // arguments leave the index unwritten.
  const Strictness cases[] = {
      {"a method without its argument", L"ClaimDevice", DISPATCH_METHOD, [](DispArgs&) {},
       DISP_E_BADPARAMCOUNT, untouched},
      {"a method with one too many", L"Close", DISPATCH_METHOD, [](DispArgs& a) { a.Long(1); },
       DISP_E_BADPARAMCOUNT, untouched},
      {"text that is no number", L"ClaimDevice", DISPATCH_METHOD,
       [](DispArgs& a) { a.Bstr(L"soon"); }, DISP_E_TYPEMISMATCH, 0},
      {"pData by value", L"DirectIO", DISPATCH_METHOD,
       [&](DispArgs& a) { a.Long(10).Long(0).BstrRef(&string); }, DISP_E_TYPEMISMATCH, 1},
      {"pString of the wrong type", L"DirectIO", DISPATCH_METHOD,
       [&](DispArgs& a) { a.Long(10).LongRef(&data).LongRef(&data); }, DISP_E_TYPEMISMATCH, 0},
      {"a discrepancy that is a long", L"ReadCashCounts", DISPATCH_METHOD,
       [&](DispArgs& a) { a.BstrRef(&string).LongRef(&data); }, DISP_E_TYPEMISMATCH, 0},
      {"a method read as a property", L"Close", DISPATCH_PROPERTYGET, [](DispArgs&) {},
       DISP_E_MEMBERNOTFOUND, untouched},
      {"a read-only property written", L"DepositAmount", DISPATCH_PROPERTYPUT,
       [](DispArgs& a) { a.Long(5).PropertyPut(); }, DISP_E_MEMBERNOTFOUND, untouched},
      {"a put without its named argument", L"DeviceEnabled", DISPATCH_PROPERTYPUT,
       [](DispArgs& a) { a.Bool(VARIANT_TRUE); }, DISP_E_PARAMNOTFOUND, untouched},
      {"a put of two values", L"DeviceEnabled", DISPATCH_PROPERTYPUT,
       [](DispArgs& a) { a.Bool(VARIANT_TRUE).Bool(VARIANT_TRUE).PropertyPut(); },
       DISP_E_BADPARAMCOUNT, untouched},
      {"a put of text into a bool", L"DeviceEnabled", DISPATCH_PROPERTYPUT,
       [](DispArgs& a) { a.Bstr(L"maybe").PropertyPut(); }, DISP_E_TYPEMISMATCH, 0},
      {"a read with an argument", L"DepositAmount", DISPATCH_PROPERTYGET,
       [](DispArgs& a) { a.Long(1); }, DISP_E_BADPARAMCOUNT, untouched},
      {"named arguments to a method", L"ClaimDevice", DISPATCH_METHOD,
       [](DispArgs& a) { a.Long(1).Named(1); }, DISP_E_NONAMEDARGS, untouched},
      // What a type library coerces, the control accepts.
      {"a short for a long", L"CheckHealth", DISPATCH_METHOD, [](DispArgs& a) { a.Short(1); }, S_OK,
       untouched},
      {"a long by reference for a long", L"CheckHealth", DISPATCH_METHOD,
       [&](DispArgs& a) {
         data = 2;
         a.LongRef(&data);
       },
       S_OK, untouched},
      {"digits for a long", L"CheckHealth", DISPATCH_METHOD, [](DispArgs& a) { a.Bstr(L"3"); },
       S_OK, untouched},
      {"a bool of 1", L"FreezeEvents", DISPATCH_PROPERTYPUT,
       [](DispArgs& a) { a.Bool(1).PropertyPut(); }, S_OK, untouched},
      {"a property read with the method flag too", L"DepositStatus",
       DISPATCH_METHOD | DISPATCH_PROPERTYGET, [](DispArgs&) {}, S_OK, untouched},
  };
  for (const Strictness& c : cases) {
    SCOPED_TRACE(c.name);
    DispArgs args;
    c.args(args);
    const Outcome outcome =
        fake::InvokeRaw(control.get(), fake::IdOfName(control.get(), c.member), c.flags, args);
    EXPECT_EQ(outcome.hr, c.expected);
    EXPECT_EQ(outcome.arg_error, c.arg_error);
  }
  // VARIANT_TRUE is -1, so the case above passed a value that is neither of the two standard ones.
  // Reading the property back shows that it was set and not just accepted.
  EXPECT_TRUE(control.Bool(L"FreezeEvents")) << "the bool of 1 was taken as true";
  ::SysFreeString(string);

  // Names: any case, unknown ones refused; DISPIDs and interface ids checked.
  EXPECT_EQ(fake::IdOfName(control.get(), L"dispensechange"), 71);
  EXPECT_EQ(fake::IdOfName(control.get(), L"DEPOSITAMOUNT"), 84);
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"Dispense")};
  DISPID id = 0;
  // id starts at 0 and must become DISPID_UNKNOWN, since GetIDsOfNames has to mark a name it
  // cannot resolve as well as fail.
  EXPECT_EQ(control.get()->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  // Parameter names are not resolved. The call fails as a whole, yet the method's own id, 32, is
  // still filled in, so a caller can see which name was the unknown one.
  LPOLESTR with_parameter[] = {const_cast<LPOLESTR>(L"ClaimDevice"),
                               const_cast<LPOLESTR>(L"Timeout")};
  DISPID ids[2] = {};
  EXPECT_EQ(control.get()->GetIDsOfNames(IID_NULL, with_parameter, 2, LOCALE_USER_DEFAULT, ids),
            DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 32);
  EXPECT_EQ(fake::InvokeRaw(control.get(), 9999, DISPATCH_METHOD, DispArgs()).hr,
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(fake::InvokeRaw(control.get(), 35, DISPATCH_METHOD, DispArgs(), IID_IDispatch).hr,
            DISP_E_UNKNOWNINTERFACE);
  // Starts at 9 to show that 0 is really written. With no type information to read, a caller has
  // to find members through GetIDsOfNames.
  UINT count = 9;
  EXPECT_EQ(control.get()->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

// Invoke answers S_OK even when the control refuses the call; what went wrong stands in a method's
// return value or, for a put, in ResultCode. The codes follow the state: 101 before Open, 103 when
// opened but not claimed.
TEST(SimControl, AStateErrorIsAResultCodeNeverAComFailure) {
  ScopedActivation activation;
  Control control;
  EXPECT_EQ(control.Call(L"DispenseChange", std::move(DispArgs().Long(100))), 101);
  ASSERT_EQ(control.Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
  Outcome put = fake::PutBool(control.get(), L"DeviceEnabled", VARIANT_TRUE);
  EXPECT_EQ(put.hr, S_OK);
  EXPECT_EQ(control.Long(L"ResultCode"), 103);
  EXPECT_FALSE(control.Bool(L"DeviceEnabled"));
  EXPECT_EQ(control.Call(L"BeginDeposit"), 103);
  // OpenResult tells the failed opens apart: 301 when this control is already open, 302 for a
  // device name it does not know.
  EXPECT_EQ(control.Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 106);
  EXPECT_EQ(control.Long(L"OpenResult"), 301);
  Control other;
  EXPECT_EQ(other.Call(L"Open", std::move(DispArgs().Bstr(L"Drawer"))), 109);
  EXPECT_EQ(other.Long(L"OpenResult"), 302);
}

// The injected failure is used up by the first matching call, which must end before any money
// moves. The same call then pays as usual and sets ResultCodeExtended back to 0.
TEST(SimControl, AnInjectedResultAnswersTheNextCallOnlyAndChangesNothing) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  ASSERT_EQ(Sim("fail DispenseChange 114 201")["status"], 0);
  const long long before = MoneyHeld();
  const std::string stock = Sim("state")["stock"];
  EXPECT_EQ(control.Call(L"DispenseChange", std::move(DispArgs().Long(100))), 114);
  EXPECT_EQ(control.Long(L"ResultCode"), 114);
  EXPECT_EQ(control.Long(L"ResultCodeExtended"), 201);
  EXPECT_EQ(Sim("state")["stock"], stock);
  EXPECT_EQ(control.Call(L"DispenseChange", std::move(DispArgs().Long(100))), 0);
  EXPECT_EQ(control.Long(L"ResultCodeExtended"), 0);
  // The paid 100 has left the stock for the exit, which MoneyHeld counts too, so the sum stays the
  // same.
  EXPECT_EQ(MoneyHeld(), before);

  // A property put answers through ResultCode and does not take effect.
  ASSERT_EQ(Sim("fail DataEventEnabled 106")["status"], 0);
  EXPECT_TRUE(control.Bool(L"DataEventEnabled")) << "a read does not take the failure";
  // Puts the opposite of the present value, since writing true again could not show whether the
  // failed put took effect.
  control.PutBool(L"DataEventEnabled", false);
  EXPECT_EQ(control.Long(L"ResultCode"), 106);
  EXPECT_TRUE(control.Bool(L"DataEventEnabled"));
}

// One kind of failure in two forms: by default Invoke returns DISP_E_EXCEPTION and the real code
// travels in the exception record; with direct, Invoke returns the code itself and the text is
// left in the thread's error object.
TEST(SimControl, AnInjectedComFailureComesAsAnExceptionOrDirectly) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  ASSERT_EQ(Sim("fail ReadCashCounts com 0x80004005")["status"], 0);
  BSTR counts = nullptr;
  VARIANT_BOOL discrepancy = VARIANT_FALSE;
  Outcome exception = fake::CallMethod(control.get(), L"ReadCashCounts",
                                       std::move(DispArgs().BstrRef(&counts).BoolRef(&discrepancy)));
  EXPECT_EQ(exception.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(exception.exception->scode, E_FAIL);
  EXPECT_EQ(exception.exception.description(), L"Simulated failure of ReadCashCounts");
  EXPECT_EQ(exception.exception.source(), L"OPOS.CashChanger");
  EXPECT_EQ(counts, nullptr);

  ASSERT_EQ(Sim("fail DepositAmount com 0x8000FFFF direct")["status"], 0);
  Outcome direct = fake::GetProperty(control.get(), L"DepositAmount");
  EXPECT_EQ(direct.hr, E_UNEXPECTED);
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(control.get()->QueryInterface(IID_ISupportErrorInfo,
                                          reinterpret_cast<void**>(&support)),
            S_OK);
  // A client has to ask this before it believes GetErrorInfo, which might otherwise hand it the
  // leftover of some earlier call.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(kControl15Iid), S_OK);
  support->Release();
  IErrorInfo* info = nullptr;
  // GetErrorInfo hands over the thread's error object and clears it, so it works once per failure
  // and the caller has to release what it got.
  ASSERT_EQ(::GetErrorInfo(0, &info), S_OK);
  BSTR description = nullptr;
  info->GetDescription(&description);
  EXPECT_EQ(std::wstring(description), L"Simulated failure of DepositAmount");
  ::SysFreeString(description);
  info->Release();
  EXPECT_EQ(control.Long(L"DepositAmount"), 0) << "the next read works again";
}

TEST(SimControl, ADelayBlocksTheCallerWithoutPumpingItsMessages) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  ASSERT_EQ(Sim("delay CheckHealth 40")["status"], 0);
  const UINT marker = WM_APP + 77;
  // The marker is posted to this thread before the delayed call. If the wait ran a message loop,
  // that loop would take the marker out, and the filtered PeekMessageW afterwards would find
  // nothing.
  ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), marker, 0, 0));
  EXPECT_EQ(control.Call(L"CheckHealth", std::move(DispArgs().Long(2))), 0);
  MSG message;
  EXPECT_TRUE(::PeekMessageW(&message, nullptr, marker, marker, PM_REMOVE))
      << "a message was taken from the queue during the delay";
}

}  // namespace
}  // namespace sim_test

namespace sim_test {
namespace {

TEST(SimEntryPoints, CreateNothingWithoutActivationAndAnswerNullPointers) {
  IUnknown* unknown = nullptr;
  EXPECT_EQ(::CoCreateInstance(kControlClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
            REGDB_E_CLASSNOTREG)
      << "the shared prefix must not have the simulator registered";
  {
    // Leaving the block destroys control first and activation after it, so the control is let go
    // before its class is withdrawn.
    ScopedActivation activation;
    Control control;
    EXPECT_TRUE(control);
  }
  EXPECT_EQ(::CoCreateInstance(kControlClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
            REGDB_E_CLASSNOTREG)
      << "deactivated";
  char* answer = reinterpret_cast<char*>(1);
  // Even a null request gets a JSON answer, with ok false beside the returned 1. The answer
  // belongs to the caller and has to go back through CashChangerSimFree.
  EXPECT_EQ(CashChangerSimRequest(nullptr, &answer), 1);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(nlohmann::json::parse(answer)["ok"], false);
  CashChangerSimFree(answer);
  EXPECT_EQ(CashChangerSimRequest("state", nullptr), 1);
  CashChangerSimFree(nullptr);
  CashChangerSimDeactivate();  // not activated: nothing happens
}

TEST(SimEntryPoints, TheConnectionPointIsFoundAndEnumerated) {
  ScopedActivation activation;
  Control control;
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(control.get()->QueryInterface(IID_IConnectionPointContainer,
                                          reinterpret_cast<void**>(&container)),
            S_OK);
  IConnectionPoint* other = reinterpret_cast<IConnectionPoint*>(1);
  // IID_IDispatch finds no connection point, since the container offers only the one for the
  // control's events interface, and the preset pointer must be cleared.
  EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &other), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(other, nullptr);
  IEnumConnectionPoints* points = nullptr;
  ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
  IConnectionPoint* point[2] = {};
  ULONG fetched = 0;
  // Two are asked for and one exists, so Next answers S_FALSE with fetched 1. That is the normal
  // sign of a short batch, and point[0] still carries a reference to release.
  EXPECT_EQ(points->Next(2, point, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  IID iid = {};
  EXPECT_EQ(point[0]->GetConnectionInterface(&iid), S_OK);
  EXPECT_TRUE(IsEqualIID(iid, kEventsIid));
  IConnectionPointContainer* back = nullptr;
  ASSERT_EQ(point[0]->GetConnectionPointContainer(&back), S_OK);
  EXPECT_EQ(back, container);
  back->Release();
  point[0]->Release();
  points->Release();
  container->Release();
}

}  // namespace
}  // namespace sim_test
