// The control object's COM identity and its late-bound dispatch: creation, QueryInterface and
// reference counting, name lookup, and Invoke's path from the argument checks through an
// injected delay (pumping or not) or failure to the member.
#include "com/sim_control.h"

#include <olectl.h>
#include <oleauto.h>

#include <new>
#include <string>

#include "com/bstr_text.h"
#include "com/module.h"
#include "com/pipe_service.h"
#include "com/pumping_waiter.h"
#include "devkit_support/control_identities.h"
#include "devkit_support/utf8_text.h"

namespace cash_changer_sim {
namespace {

using devkit_support::IsControlInterface;
using devkit_support::kControl15Iid;
using devkit_support::kEventsIid;

// The source of the simulator's COM error reports.
constexpr wchar_t kErrorSource[] = L"OPOS.CashChanger";

}  // namespace

HRESULT SimControl::Create(bool worker_events, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  try {
    Device& device = TheDevice();
    auto sinks = std::make_shared<EventSinks>();
    SimControl* control = new SimControl(device, sinks);
    control->delivery_ = EventDelivery::Start(
        device, sinks,
        worker_events ? EventDelivery::Thread::kWorker : EventDelivery::Thread::kMessageQueue);
    if (control->delivery_ == nullptr) {
      control->Release();
      return E_FAIL;
    }
    control->id_ = device.Attach(control->delivery_.get());
    control->delivery_->SetInstance(control->id_);
    // Without its window the control works as well; only the pipe's requests do not come here.
    control->requests_ = RequestWindow::Make(control->id_);
    if (control->requests_ != nullptr) ServeControl(control->requests_);
    const HRESULT hr = control->QueryInterface(iid, object);
    control->Release();
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

SimControl::SimControl(Device& device, std::shared_ptr<EventSinks> sinks)
    : device_(device), sinks_(sinks), point_(this, sinks), dual_(this) {
  ObjectCreated();
}

SimControl::~SimControl() {
  // The pipe's requests stop coming here first (after the last control, the pipe thread is
  // joined); then the control is detached, so that the device wakes this delivery no more; then
  // the delivery stops (the worker joined, the window destroyed); then the sinks are let go.
  if (requests_ != nullptr) {
    StopServingControl(requests_.get());
    requests_->Close();
  }
  if (id_ != 0) device_.Detach(id_);
  if (delivery_ != nullptr) delivery_->Stop();
  sinks_->Clear();
  ObjectDestroyed();
}

// IUnknown

HRESULT SimControl::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      IsControlInterface(iid)) {
    *object = dual_.get();
  } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else if (IsEqualIID(iid, IID_ISupportErrorInfo)) {
    *object = static_cast<ISupportErrorInfo*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG SimControl::AddRef() { return ++refs_; }

ULONG SimControl::Release() {
  // Kept in a local because refs_ is gone once the object is deleted.
  const ULONG refs = --refs_;
  if (refs == 0) delete this;
  return refs;
}

// IDispatch

HRESULT SimControl::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT SimControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT SimControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (names == nullptr || ids == nullptr) return E_POINTER;
  if (count == 0) return E_INVALIDARG;
  const MemberInfo* member = nullptr;
  if (names[0] != nullptr) {
    member = FindByName(devkit_support::Utf8FromWide(names[0]));
  }
  ids[0] = member != nullptr ? member->dispid : DISPID_UNKNOWN;
  // No member has named parameters.
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return member != nullptr && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT SimControl::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* arg_error) {
  // Held for the call: a message dispatched while it waits may release the caller's reference.
  AddRef();
  const HRESULT hr = InvokeMember(id, iid, flags, params, result, exception, arg_error);
  Release();
  return hr;
}

HRESULT SimControl::InvokeMember(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* exception, UINT* arg_error) {
  try {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    const MemberInfo* member = FindByDispid(id);
    if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
    CallArguments args;
    const HRESULT checked = args.Check(*member, flags, params, arg_error);
    if (FAILED(checked)) {
      ::SetErrorInfo(0, nullptr);
      return checked;
    }
    // A delay blocks this thread and pumps nothing, so that no other call can come in meanwhile;
    // with `pump on` it pumps the thread's messages, as COM's modal loop does.
    DelayCall(device_.Delay(member->member), device_.Pumping());
    const bool has_result_code = member->kind == MemberKind::kMethod || args.is_put();
    if (const std::optional<Fault> fault = device_.TakeFault(member->member, has_result_code)) {
      if (fault->kind == Fault::Kind::kCom) return Fail(*member, *fault, exception);
      const long code = device_.AnswerInjected(id_, fault->code, fault->extended);
      if (member->kind == MemberKind::kMethod && result != nullptr) {
        ::VariantInit(result);
        V_VT(result) = VT_I4;
        V_I4(result) = code;
      }
      return S_OK;
    }
    return RunMember(*member, args, result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT SimControl::Fail(const MemberInfo& member, const Fault& fault, EXCEPINFO* exception) {
  const std::wstring description =
      L"Simulated failure of " + devkit_support::WideFromUtf8(member.name);
  if (fault.direct || exception == nullptr) {
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(::CreateErrorInfo(&create))) {
      create->SetGUID(kControl15Iid);
      create->SetSource(const_cast<LPOLESTR>(kErrorSource));
      create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
      IErrorInfo* info = nullptr;
      if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        ::SetErrorInfo(0, info);
        info->Release();
      }
      create->Release();
    }
    return fault.hresult;
  }
  *exception = EXCEPINFO{};
  exception->scode = fault.hresult;
  exception->bstrSource = ::SysAllocString(kErrorSource);
  exception->bstrDescription = ::SysAllocString(description.c_str());
  ::SetErrorInfo(0, nullptr);
  return DISP_E_EXCEPTION;
}

// IConnectionPointContainer

HRESULT SimControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points == nullptr) return E_POINTER;
  *points = new (std::nothrow) SingleConnectionPointEnum(&point_);
  return *points == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT SimControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  if (!IsEqualIID(iid, kEventsIid)) return CONNECT_E_NOCONNECTION;
  // The point is a member of the control, not a separate allocation; this reference is the
  // caller's to release.
  point_.AddRef();
  *point = &point_;
  return S_OK;
}

// ISupportErrorInfo

HRESULT SimControl::InterfaceSupportsErrorInfo(REFIID iid) {
  const bool supported = IsControlInterface(iid) || IsEqualIID(iid, IID_IDispatch);
  return supported ? S_OK : S_FALSE;
}

}  // namespace cash_changer_sim
