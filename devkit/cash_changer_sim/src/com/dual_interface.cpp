// The long interface table and its slots.
#include "com/dual_interface.h"

#include <array>
#include <type_traits>

namespace cash_changer_sim {

// Imitates a COM object by hand: one static table of function pointers, shared by all instances,
// and an object whose first word points to it. A client's call through slots 0 to 6 arrives at a
// static function with the object as `self` and goes on to `owner_`, which does the reference
// counting and the dispatching. No count is kept here, so the object is valid only as long as its
// owner.
static_assert(sizeof(void*) == 8,
              "the E_NOTIMPL slots ignore their arguments, which only the x64 convention allows");

DualInterface::DualInterface(IDispatch* owner) : table_(Table()), owner_(owner) {
  // A virtual function added to this class would put the compiler's own table pointer where
  // clients expect `table_`; this check stops such a build.
  static_assert(std::is_standard_layout<DualInterface>::value,
                "the table must be the interface pointer's first word");
}

const DualInterface::Slot* DualInterface::Table() {
  static const std::array<Slot, kSlotCount> table = [] {
    std::array<Slot, kSlotCount> slots{};
    // Filling comes first, so slots 7 to 159 keep NotImplemented after the seven below are
    // overwritten. Their order is the one IUnknown and IDispatch fix.
    slots.fill(reinterpret_cast<Slot>(&DualInterface::NotImplemented));
    slots[0] = reinterpret_cast<Slot>(&DualInterface::QueryInterface);
    slots[1] = reinterpret_cast<Slot>(&DualInterface::AddRef);
    slots[2] = reinterpret_cast<Slot>(&DualInterface::Release);
    slots[3] = reinterpret_cast<Slot>(&DualInterface::GetTypeInfoCount);
    slots[4] = reinterpret_cast<Slot>(&DualInterface::GetTypeInfo);
    slots[5] = reinterpret_cast<Slot>(&DualInterface::GetIDsOfNames);
    slots[6] = reinterpret_cast<Slot>(&DualInterface::Invoke);
    return slots;
  }();
  return table.data();
}

HRESULT DualInterface::QueryInterface(DualInterface* self, REFIID iid, void** object) {
  return self->owner_->QueryInterface(iid, object);
}

ULONG DualInterface::AddRef(DualInterface* self) { return self->owner_->AddRef(); }

ULONG DualInterface::Release(DualInterface* self) { return self->owner_->Release(); }

HRESULT DualInterface::GetTypeInfoCount(DualInterface* self, UINT* count) {
  return self->owner_->GetTypeInfoCount(count);
}

HRESULT DualInterface::GetTypeInfo(DualInterface* self, UINT index, LCID lcid, ITypeInfo** info) {
  return self->owner_->GetTypeInfo(index, lcid, info);
}

HRESULT DualInterface::GetIDsOfNames(DualInterface* self, REFIID iid, LPOLESTR* names, UINT count,
                                     LCID lcid, DISPID* ids) {
  return self->owner_->GetIDsOfNames(iid, names, count, lcid, ids);
}

HRESULT DualInterface::Invoke(DualInterface* self, DISPID id, REFIID iid, LCID lcid, WORD flags,
                              DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                              UINT* arg_error) {
  return self->owner_->Invoke(id, iid, lcid, flags, params, result, exception, arg_error);
}

HRESULT DualInterface::NotImplemented() { return E_NOTIMPL; }

}  // namespace cash_changer_sim
