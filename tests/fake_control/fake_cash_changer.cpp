// The fake control's identity, its strict IDispatch, and its scripting and observation calls. The
// connection point and the events are in connection_point.cpp.
#include "fake_cash_changer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "devkit_support/utf8_text.h"
#include "fake_state.h"
#include "members.h"

namespace fake {
namespace {

// Deferred fill-ins waiting for their caller, keyed by the EXCEPINFO's bstrSource: that BSTR is
// allocated for each failure and travels with the structure when the caller copies it.
std::mutex& DeferredMutex() {
  // A function-local static is built on first use, under the language's own guard against
  // concurrent initialization. The mutex is process-wide, not per fake, because FillInDeferred
  // gets nothing but an EXCEPINFO and cannot tell which fake raised it.
  static std::mutex mutex;
  return mutex;
}

// Hold DeferredMutex for every access. The key compares as a pointer, not as text: the source text
// is the same for every injected failure, so only the address tells two of them apart.
std::map<BSTR, Failure>& DeferredFailures() {
  static std::map<BSTR, Failure> failures;
  return failures;
}

// The explicit length keeps embedded NULs, where SysAllocString would stop at the first one. An
// empty string gives an allocated BSTR of length 0, not a null one.
BSTR AllocText(const std::wstring& text) {
  return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR AllocDescription(const std::wstring& description) {
  return description.empty() ? nullptr : AllocText(description);
}

// Called by the client, possibly long after Invoke returned, so it takes only DeferredMutex and
// never a fake's lock. It works only while bstrSource is still the BSTR that FillException stored.
// The entry is consumed on use, so a second call for the same failure answers E_UNEXPECTED.
HRESULT STDAPICALLTYPE FillInDeferred(EXCEPINFO* info) {
  if (info == nullptr) return E_POINTER;
  Failure failure;
  {
    std::lock_guard<std::mutex> lock(DeferredMutex());
    auto found = DeferredFailures().find(info->bstrSource);
    if (found == DeferredFailures().end()) return E_UNEXPECTED;
    // Copied before the erase, which destroys the map's own Failure; the strings can then be
    // allocated outside the lock.
    failure = found->second;
    DeferredFailures().erase(found);
  }
  info->scode = failure.scode;
  ::SysFreeString(info->bstrDescription);
  info->bstrDescription = AllocDescription(failure.description);
  // With the pointer cleared, a client that tests it again takes the structure as complete.
  info->pfnDeferredFillIn = nullptr;
  return S_OK;
}

// RunMember calls this with the fake's mutex held, so the lock order is the fake's mutex, then
// DeferredMutex. The BSTRs stored here belong to the caller. With a null `info` nothing is
// recorded, and the caller learns of the failure from DISP_E_EXCEPTION alone.
void FillException(EXCEPINFO* info, const Failure& failure) {
  if (info == nullptr) return;
  *info = EXCEPINFO{};
  info->bstrSource = ::SysAllocString(kExceptionSource);
  if (failure.deferred) {
    std::lock_guard<std::mutex> lock(DeferredMutex());
    // Assignment, not insert: if an earlier exception was never filled in and its BSTR's address
    // is used again, the new failure has to replace the old entry.
    DeferredFailures()[info->bstrSource] = failure;
    info->pfnDeferredFillIn = &FillInDeferred;
  } else {
    info->scode = failure.scode;
    info->bstrDescription = AllocDescription(failure.description);
  }
}

// Replaces the caller's BSTR the way a control may: a new string is stored and the one passed in
// freed. The new one is allocated first, so that its address differs from the old one's.
void ReplaceBstr(BSTR* target, const std::optional<std::wstring>& text) {
  // std::nullopt stores a null BSTR, while an empty string stores an allocated one of length 0, so
  // a test can script either.
  BSTR fresh = text ? AllocText(*text) : nullptr;
  ::SysFreeString(*target);
  *target = fresh;
}

// ADD_FAILURE marks the test as failed but does not stop it, so every caller must check for
// nullptr and return.
const Member* ScriptedMember(const std::string& name) {
  const Member* member = FindMemberByScriptName(name);
  if (member == nullptr) ADD_FAILURE() << "the fake control has no member named \"" << name << "\"";
  return member;
}

// Builds the entry for Calls(). Invoke calls it only after CheckInvoke accepted the arguments,
// which is what makes the rgvarg accesses valid, and before RunMember, so that in/out arguments
// show what was passed in.
std::string CallText(const Member& member, bool is_put, const DISPPARAMS& params) {
  std::string text = member.name;
  if (is_put) return text + "=" + ArgText(params.rgvarg[0]);
  if (member.kind != MemberKind::kMethod) return text;
  text += "(";
  for (size_t param = 0; param < member.params.size(); ++param) {
    if (param > 0) text += ", ";
    // Parameters are walked in declaration order, but rgvarg holds them last first; ArgIndex gives
    // the slot.
    text += ArgText(params.rgvarg[ArgIndex(member, param)]);
  }
  return text + ")";
}

// The member's BSTR argument (there is at most one), or nullptr.
const VARIANT* StringArg(const Member& member, const DISPPARAMS& params) {
  // The result points into the caller's rgvarg and may be VT_BSTR or a reference to one, so the
  // user has to look at its type before reading it.
  for (size_t param = 0; param < member.params.size(); ++param) {
    ArgType type = member.params[param];
    if (type == ArgType::kBstr || type == ArgType::kBstrRef) {
      return &params.rgvarg[ArgIndex(member, param)];
    }
  }
  return nullptr;
}

// A script set by SetResults wins over a value stored by a put, and a member with neither gives 0.
// A scripted property therefore keeps giving its script whatever is written to it. The caller
// holds the lock.
long NextValue(FakeState& state, DISPID id) {
  auto scripted = state.results.find(id);
  if (scripted != state.results.end()) {
    Sequence& sequence = scripted->second;
    // With {112, 0}, `next` 0 gives 112, 1 gives 0, and from 2 on the index is held at 1, so 0
    // repeats. The list must not be empty, or size() - 1 would wrap around; SetResults erases the
    // script in that case.
    long value = sequence.values[std::min(sequence.next, sequence.values.size() - 1)];
    ++sequence.next;
    return value;
  }
  auto stored = state.stored.find(id);
  return stored == state.stored.end() ? 0 : stored->second;
}

// Writes through the caller's pointers, with the lock held. The slots are in reverse order:
// DirectIO has its command in rgvarg[2], the data in [1] and the string in [0].
void WriteOutValues(FakeState& state, const Member& member, const DISPPARAMS& params) {
  if (member.name == std::string("DirectIO")) {
    auto out = state.direct_io_out.find(V_I4(&params.rgvarg[2]));
    if (out == state.direct_io_out.end()) return;
    if (out->second.data) *V_I4REF(&params.rgvarg[1]) = *out->second.data;
    // A missing text alone means "leave the argument", so null_text is needed to ask for a null
    // BSTR; ReplaceBstr then gets std::nullopt and stores one.
    if (out->second.text || out->second.null_text) {
      ReplaceBstr(V_BSTRREF(&params.rgvarg[0]), out->second.text);
    }
  } else if (member.name == std::string("ReadCashCounts")) {
    if (!state.cash_counts_out) return;
    ReplaceBstr(V_BSTRREF(&params.rgvarg[1]), state.cash_counts_out->counts);
    *V_BOOLREF(&params.rgvarg[0]) = state.cash_counts_out->discrepancy;
  }
}

// A member call that Invoke accepted: logged, then failed as scripted, or run. Takes the lock.
// `held_may_go` tells whether held DataEvents may go now (the input model).
HRESULT RunMember(FakeState& state, const Member& member, bool is_put, const DISPPARAMS& params,
                  VARIANT* result, EXCEPINFO* exception, std::string text, bool* held_may_go) {
  std::lock_guard<std::mutex> lock(state.mutex);
  const size_t index = state.calls.size();
  state.calls.push_back(std::move(text));
  state.call_threads.push_back(::GetCurrentThreadId());
  if (const VARIANT* arg = StringArg(member, params)) {
    BSTR passed = V_VT(arg) == VT_BSTR ? V_BSTR(arg) : *V_BSTRREF(arg);
    state.received_strings[member.id].push_back(BstrText(passed));
  }

  std::optional<Failure> failure;
  if (auto at = state.call_failures.find(index); at != state.call_failures.end()) {
    failure = at->second;
    state.call_failures.erase(at);
  } else if (auto all = state.member_failures.find(member.id); all != state.member_failures.end()) {
    failure = all->second;
  }
  if (failure) {
    FillException(exception, *failure);
    return DISP_E_EXCEPTION;
  }

  if (is_put) {
    const VARIANT& value = params.rgvarg[0];
    state.stored[member.id] = V_VT(&value) == VT_BOOL ? V_BOOL(&value) : V_I4(&value);
    *held_may_go = ApplyInputModel(state, member.id, true);
    return S_OK;
  }
  ApplyInputModel(state, member.id, false);
  if (member.kind == MemberKind::kMethod) WriteOutValues(state, member, params);
  long value = NextValue(state, member.id);
  if (result != nullptr) {
    ::VariantInit(result);
    if (member.type == ArgType::kBool) {
      V_VT(result) = VT_BOOL;
      V_BOOL(result) = static_cast<VARIANT_BOOL>(value);
    } else {
      V_VT(result) = VT_I4;
      V_I4(result) = value;
    }
  }
  return S_OK;
}

}  // namespace

// The caller holds the mutex. A linear search serves because an IID compares for equality but has
// no ordering.
bool FakeState::IsRefused(REFIID iid) const {
  return std::find(refused_interfaces.begin(), refused_interfaces.end(), iid) !=
         refused_interfaces.end();
}

FakeCashChanger::FakeCashChanger() : state_(std::make_unique<FakeState>()) {
  // A control starts closed (State 1); a script gives other states.
  state_->stored[24] = 1;
}

// Reached from Release or ReleaseInternal when the last reference goes, so no lock is taken. Sinks
// that were never unadvised still hold a reference from their Advise, which is given back here.
FakeCashChanger::~FakeCashChanger() {
  if (state_->input.window != nullptr) ::DestroyWindow(state_->input.window);
  for (AdvisedSink& advised : state_->sinks) advised.sink->Release();
}

// IUnknown

HRESULT FakeCashChanger::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Tested before any interface is considered, so that even IUnknown can be refused.
    if (state_->IsRefused(iid)) return E_NOINTERFACE;
  }
  // The control's own interface IDs get the plain IDispatch pointer: a client can use them through
  // Invoke only, not through a vtable of their own.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kControlIid ||
      iid == kControl15Iid) {
    AddRef();
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  if (iid == IID_IConnectionPointContainer) {
    *object = NewContainer(this, state_.get());
    return S_OK;
  }
  if (iid == IID_IRunnableObject) {
    {
      // The lock ends with this block, before the tear-off is created.
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (!state_->run_result) return E_NOINTERFACE;
    }
    *object = NewRunnableObject(this, state_.get());
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG FakeCashChanger::AddRef() { return ++state_->refs; }

// The entry is logged before the count drops, because afterwards another thread's release could
// already have destroyed the state. The lock must also end before `delete this`, since the mutex
// is part of that state.
ULONG FakeCashChanger::Release() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->release_log.push_back("control");
  }
  ULONG refs = --state_->refs;
  if (refs == 0) delete this;
  return refs;
}

void FakeCashChanger::AddRefInternal() {
  ++state_->tear_off_holds;
  ++state_->refs;
}

// The hold is taken off first: once `refs` reaches 0 the state is gone with the object.
void FakeCashChanger::ReleaseInternal() {
  --state_->tear_off_holds;
  if (--state_->refs == 0) delete this;
}

// IDispatch

HRESULT FakeCashChanger::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT FakeCashChanger::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT FakeCashChanger::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (names == nullptr || ids == nullptr) return E_POINTER;
  if (count == 0) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const Member* member = FindMemberByName(names[0]);
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const wchar_t* name = names[0] == nullptr ? L"" : names[0];
    state_->name_lookups.push_back(devkit_support::Utf8FromWide(name));
    if (member != nullptr && state_->refused_names.count(member->id) > 0) member = nullptr;
  }
  if (member == nullptr) return DISP_E_UNKNOWNNAME;
  ids[0] = member->id;
  // The members have no named parameters.
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

// The checks run from the outside in: interface ID, DISPID, refusal, then flags and arguments.
// Only a call that passes all of them reaches RunMember and appears in Calls().
HRESULT FakeCashChanger::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* exception, UINT* arg_error) {
  const Member* member = FindMember(id);
  InvokeCheck check;
  if (iid != IID_NULL) {
    check.hr = DISP_E_UNKNOWNINTERFACE;
    check.why = "riid is not IID_NULL";
  } else if (member == nullptr) {
    check.hr = DISP_E_MEMBERNOTFOUND;
    check.why = "no such DISPID";
  } else {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->refused_names.count(id) > 0) {
      check.hr = DISP_E_MEMBERNOTFOUND;
      check.why = "the member is refused";
    }
  }
  if (SUCCEEDED(check.hr)) check = CheckInvoke(*member, flags, params);
  if (FAILED(check.hr)) {
    if (check.has_arg_error && arg_error != nullptr) *arg_error = check.arg_error;
    std::string who = member != nullptr ? member->name : "DISPID " + std::to_string(id);
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Kept apart from the call log, so a rejected call does not shift the indexes that FailCallAt
    // uses. An unknown DISPID 999 reads "DISPID 999: DISP_E_MEMBERNOTFOUND (no such DISPID)".
    state_->rejections.push_back(who + ": " + HresultName(check.hr) + " (" + check.why + ")");
    return check.hr;
  }

  bool held_may_go = false;
  const HRESULT hr = RunMember(*state_, *member, check.is_put, *params, result, exception,
                               CallText(*member, check.is_put, *params), &held_may_go);
  // Outside the lock: what the control does before the call returns, and a held DataEvent that
  // may be delivered from inside this put.
  if (SUCCEEDED(hr)) {
    std::function<void(FakeCashChanger&)> action;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      auto found = state_->call_actions.find(id);
      // Copied so that the action can call the fake, and even replace or remove itself with
      // OnCall, without destroying the function that is running.
      if (found != state_->call_actions.end()) action = found->second;
    }
    if (action) action(*this);
  }
  // Still false after a failed call, because RunMember returns before setting it. The OnCall
  // action has run by now, so its events come before the held one.
  if (held_may_go) DeliverHeld();
  return hr;
}

// Scripting

void FakeCashChanger::SetResult(const std::string& member, long value) {
  SetResults(member, {value});
}

void FakeCashChanger::SetResults(const std::string& member, std::vector<long> values) {
  const Member* found = ScriptedMember(member);
  if (found == nullptr) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (values.empty()) {
    state_->results.erase(found->id);
  } else {
    // A new script starts at its first value, however far the previous one had got.
    state_->results[found->id] = Sequence{std::move(values), 0};
  }
}

void FakeCashChanger::SetDirectIOOut(long command, std::optional<long> data_out,
                                     std::optional<std::wstring> string_out) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Replaces the whole entry for the command, so out-values set earlier for it do not linger.
  state_->direct_io_out[command] = DirectIOOut{data_out, std::move(string_out)};
}

void FakeCashChanger::SetDirectIONullStringOut(long command) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  DirectIOOut out;
  out.null_text = true;
  state_->direct_io_out[command] = out;
}

void FakeCashChanger::SetReadCashCounts(std::optional<std::wstring> counts,
                                        VARIANT_BOOL discrepancy) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->cash_counts_out = CashCountsOut{std::move(counts), discrepancy};
}

void FakeCashChanger::OnCall(const std::string& member,
                             std::function<void(FakeCashChanger&)> action) {
  const Member* found = ScriptedMember(member);
  if (found == nullptr) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (action) {
    state_->call_actions[found->id] = std::move(action);
  } else {
    state_->call_actions.erase(found->id);
  }
}

void FakeCashChanger::FailMember(const std::string& member, HRESULT scode,
                                 const std::wstring& description, bool deferred) {
  const Member* found = ScriptedMember(member);
  if (found == nullptr) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (scode == S_OK) {
    state_->member_failures.erase(found->id);
  } else {
    state_->member_failures[found->id] = Failure{scode, description, deferred};
  }
}

void FakeCashChanger::FailCallAt(size_t call_index, HRESULT scode, const std::wstring& description,
                                 bool deferred) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->call_failures[call_index] = Failure{scode, description, deferred};
}

// Stored by DISPID, so a client that looked the name up earlier is refused by Invoke as well.
void FakeCashChanger::RefuseName(const std::string& member) {
  const Member* found = ScriptedMember(member);
  if (found == nullptr) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->refused_names.insert(found->id);
}

void FakeCashChanger::RefuseInterface(REFIID iid) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->IsRefused(iid)) state_->refused_interfaces.push_back(iid);
}

void FakeCashChanger::AnswerRunnable(HRESULT run_result) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->run_result = run_result;
}

size_t FakeCashChanger::RunCalls() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->run_calls;
}

// Observation

std::vector<std::string> FakeCashChanger::Calls() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->calls;
}

std::vector<DWORD> FakeCashChanger::CallThreads() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->call_threads;
}

void FakeCashChanger::ClearCalls() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->calls.clear();
  state_->call_threads.clear();
  state_->received_strings.clear();
  state_->name_lookups.clear();
  state_->rejections.clear();
}

std::vector<std::wstring> FakeCashChanger::ReceivedStrings(const std::string& member) const {
  const Member* found = ScriptedMember(member);
  if (found == nullptr) return {};
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto strings = state_->received_strings.find(found->id);
  if (strings == state_->received_strings.end()) return {};
  return strings->second;
}

std::vector<std::string> FakeCashChanger::NameLookups() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->name_lookups;
}

std::vector<std::string> FakeCashChanger::Rejections() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->rejections;
}

// A tear-off's hold on the control is inside `refs` and is subtracted; the references others have
// on the tear-off are added. With two references on the control and one each on a container and a
// connection point, that is 4 - 2 + 2 = 4.
ULONG FakeCashChanger::ExternalRefCount() const {
  return state_->refs - state_->tear_off_holds + state_->tear_off_refs;
}

std::vector<std::string> FakeCashChanger::ReleaseLog() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->release_log;
}

void FakeCashChanger::ClearReleaseLog() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->release_log.clear();
}

}  // namespace fake
