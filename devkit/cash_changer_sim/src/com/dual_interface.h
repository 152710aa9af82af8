// DualInterface: what the control hands out for its dual interfaces (and IDispatch and IUnknown):
// an interface table of kSlotCount slots. Slots 0 to 6 are IUnknown and IDispatch, forwarded to
// the control; every later slot answers E_NOTIMPL, whatever it is given.
//
// The control's own members are reached through IDispatch only, by name. The order of the members
// in the vtable belongs to the control's type library, which is not ours to copy; but registered in
// place of the real control the simulator serves every app on the machine, and a client compiled
// against that type library calls the members through later slots. With a table long enough for
// every member of the current control, such a client gets E_NOTIMPL, a clean failure, instead of
// calling past the end of a seven-slot table.
//
// One function serves every later slot: on x64 the caller passes the arguments in registers and
// its own stack and cleans up after the call, so a function that ignores them and returns
// E_NOTIMPL fits any argument list. (Not so on 32-bit x86, where a stdcall callee pops its
// arguments: this DLL is built for x64 only.)
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_DUAL_INTERFACE_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_DUAL_INTERFACE_H_

#include <windows.h>
#include <oaidl.h>

#include <cstddef>

namespace cash_changer_sim {

class DualInterface {
 public:
  static constexpr size_t kSlotCount = 160;

  // `owner` is the control that embeds this object; calls of slots 0 to 6 go to it.
  explicit DualInterface(IDispatch* owner);
  DualInterface(const DualInterface&) = delete;
  DualInterface& operator=(const DualInterface&) = delete;

  // This object as the interface pointer a client receives.
  IDispatch* get() { return reinterpret_cast<IDispatch*>(this); }

 private:
  using Slot = void (*)();
  static const Slot* Table();

  static HRESULT STDMETHODCALLTYPE QueryInterface(DualInterface* self, REFIID iid, void** object);
  static ULONG STDMETHODCALLTYPE AddRef(DualInterface* self);
  static ULONG STDMETHODCALLTYPE Release(DualInterface* self);
  static HRESULT STDMETHODCALLTYPE GetTypeInfoCount(DualInterface* self, UINT* count);
  static HRESULT STDMETHODCALLTYPE GetTypeInfo(DualInterface* self, UINT index, LCID lcid,
                                               ITypeInfo** info);
  static HRESULT STDMETHODCALLTYPE GetIDsOfNames(DualInterface* self, REFIID iid, LPOLESTR* names,
                                                 UINT count, LCID lcid, DISPID* ids);
  static HRESULT STDMETHODCALLTYPE Invoke(DualInterface* self, DISPID id, REFIID iid, LCID lcid,
                                          WORD flags, DISPPARAMS* params, VARIANT* result,
                                          EXCEPINFO* exception, UINT* arg_error);
  static HRESULT STDMETHODCALLTYPE NotImplemented();

  // The interface pointer's first word: the table. Must stay the first member.
  const Slot* table_;
  IDispatch* owner_;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_DUAL_INTERFACE_H_
