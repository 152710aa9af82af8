// The control's dual interfaces as an early-bound client meets them: every interface of the chain
// answers with a table at least 160 slots long, whose first seven slots are IUnknown and IDispatch
// and whose later slots answer E_NOTIMPL whatever they are passed, called through the table as
// a client compiled against the control's type library calls them.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_com_support.h"

namespace sim_test {
namespace {

using fake::DispArgs;

constexpr size_t kSlots = 160;

using Table = void* const*;

Table TableOf(IUnknown* object) { return *reinterpret_cast<Table*>(object); }

// Calls slot `slot` of `object`'s table with the argument lists an early-bound client passes to
// members of each shape.
struct SlotCall {
  const char* shape;
  HRESULT (*call)(void* function, IUnknown* object);
};

template <typename Function, typename... Args>
HRESULT CallAs(void* function, IUnknown* object, Args... args) {
  return reinterpret_cast<Function>(function)(object, args...);
}

long g_long = 7;
BSTR g_bstr = nullptr;
VARIANT_BOOL g_bool = VARIANT_TRUE;

const SlotCall kCalls[] = {
    {"a property get: (long*)",
     [](void* f, IUnknown* o) {
       return CallAs<HRESULT(STDMETHODCALLTYPE*)(IUnknown*, long*)>(f, o, &g_long);
     }},
    {"a property put: (VARIANT_BOOL)",
     [](void* f, IUnknown* o) {
       return CallAs<HRESULT(STDMETHODCALLTYPE*)(IUnknown*, VARIANT_BOOL)>(f, o, g_bool);
     }},
    {"DispenseCash's shape: (BSTR, long* result)",
     [](void* f, IUnknown* o) {
       return CallAs<HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR, long*)>(f, o, g_bstr, &g_long);
     }},
    {"DirectIO's shape: (long, long*, BSTR*, long* result)",
     [](void* f, IUnknown* o) {
       return CallAs<HRESULT(STDMETHODCALLTYPE*)(IUnknown*, long, long*, BSTR*, long*)>(
           f, o, 10L, &g_long, &g_bstr, &g_long);
     }},
    {"six arguments, on the stack as well",
     [](void* f, IUnknown* o) {
       return CallAs<HRESULT(STDMETHODCALLTYPE*)(IUnknown*, long, BSTR, long*, BSTR*, double,
                                                 VARIANT_BOOL*, long*)>(
           f, o, 1L, g_bstr, &g_long, &g_bstr, 2.5, &g_bool, &g_long);
     }},
};

TEST(SimVtable, EveryDualInterfaceHasALongTableWhoseLaterSlotsAnswerNotImplemented) {
  ScopedActivation activation;
  Control control;
  ASSERT_TRUE(control);
  control.OpenAsThePluginDoes();
  const std::wstring counts_before = control.Text(L"DepositCounts");
  const IID* iids[] = {&kControlIid, &kControl15Iid, &kControl18Iid, &kControl19Iid,
                       &kControl111Iid, &IID_IDispatch, &IID_IUnknown};
  for (const IID* iid : iids) {
    IUnknown* dual = nullptr;
    ASSERT_EQ(control.get()->QueryInterface(*iid, reinterpret_cast<void**>(&dual)), S_OK);
    const Table table = TableOf(dual);
    for (size_t slot = 7; slot < kSlots; ++slot) {
      for (const SlotCall& call : kCalls) {
        ASSERT_EQ(call.call(table[slot], dual), E_NOTIMPL)
            << "slot " << slot << ", called as " << call.shape;
      }
    }
    EXPECT_EQ(g_long, 7) << "no slot wrote the caller's variables";
    EXPECT_EQ(g_bstr, nullptr);
    dual->Release();
  }
  // The object is unharmed by all of it.
  EXPECT_EQ(control.Long(L"ResultCode"), 0);
  EXPECT_EQ(control.Text(L"DepositCounts"), counts_before);
  EXPECT_EQ(control.Call(L"CheckHealth", std::move(DispArgs().Long(1))), 0);
}

TEST(SimVtable, TheFirstSevenSlotsAreIUnknownAndIDispatch) {
  ScopedActivation activation;
  Control control;
  ASSERT_TRUE(control);
  IUnknown* dual = nullptr;
  ASSERT_EQ(control.get()->QueryInterface(kControl111Iid, reinterpret_cast<void**>(&dual)), S_OK);
  const Table table = TableOf(dual);
  using QueryInterface = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, REFIID, void**);
  using AddRefOrRelease = ULONG(STDMETHODCALLTYPE*)(IUnknown*);
  using GetTypeInfoCount = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, UINT*);
  using GetIDsOfNames =
      HRESULT(STDMETHODCALLTYPE*)(IUnknown*, REFIID, LPOLESTR*, UINT, LCID, DISPID*);
  using Invoke = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, DISPID, REFIID, LCID, WORD, DISPPARAMS*,
                                             VARIANT*, EXCEPINFO*, UINT*);
  IUnknown* identity = nullptr;
  ASSERT_EQ(reinterpret_cast<QueryInterface>(table[0])(dual, IID_IUnknown,
                                                       reinterpret_cast<void**>(&identity)),
            S_OK);
  IUnknown* expected_identity = nullptr;
  ASSERT_EQ(control.get()->QueryInterface(IID_IUnknown,
                                          reinterpret_cast<void**>(&expected_identity)),
            S_OK);
  EXPECT_EQ(identity, expected_identity);
  identity->Release();
  expected_identity->Release();
  const ULONG after_add = reinterpret_cast<AddRefOrRelease>(table[1])(dual);
  EXPECT_EQ(reinterpret_cast<AddRefOrRelease>(table[2])(dual), after_add - 1);
  UINT count = 9;
  EXPECT_EQ(reinterpret_cast<GetTypeInfoCount>(table[3])(dual, &count), S_OK);
  EXPECT_EQ(count, 0u);
  LPOLESTR name[] = {const_cast<LPOLESTR>(L"CapRealTimeData")};
  DISPID id = 0;
  ASSERT_EQ(reinterpret_cast<GetIDsOfNames>(table[5])(dual, IID_NULL, name, 1,
                                                      LOCALE_USER_DEFAULT, &id),
            S_OK);
  EXPECT_EQ(id, 90);
  DispArgs args;
  VARIANT result;
  ::VariantInit(&result);
  EXPECT_EQ(reinterpret_cast<Invoke>(table[6])(dual, 24, IID_NULL, LOCALE_USER_DEFAULT,
                                               DISPATCH_PROPERTYGET, args.Params(), &result,
                                               nullptr, nullptr),
            S_OK);
  EXPECT_EQ(V_VT(&result), VT_I4);
  EXPECT_EQ(V_I4(&result), 1) << "State of a closed control";
  dual->Release();
}

}  // namespace
}  // namespace sim_test
