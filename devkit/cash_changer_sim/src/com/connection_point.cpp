// The connection point and its enumerator.
#include "com/connection_point.h"

#include <new>
#include <utility>

#include "com/module.h"
#include "com/one_interface.h"
#include "devkit_support/control_identities.h"

namespace cash_changer_sim {

// Passes a client's sink registrations on to the shared EventSinks and wraps the one point in an
// enumerator. The container pointer is stored without AddRef: the point is embedded in the
// control, and a counted pointer back would keep the control's count from reaching zero. The
// enumerator is a heap object with a count of its own; its reference on the point lands on the
// control, which therefore outlives it.
ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container,
                                 std::shared_ptr<EventSinks> sinks)
    : container_(container), sinks_(std::move(sinks)) {}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  return QueryOneInterface<IConnectionPoint>(this, IID_IConnectionPoint, iid, object);
}

ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }

ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = devkit_support::kEventsIid;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  container_->AddRef();
  *container = container_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  return sinks_->Advise(sink, cookie);
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) { return sinks_->Unadvise(cookie); }

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  // The out pointer is cleared although nothing is enumerated, so a caller that overlooks the
  // result does not use a stray pointer.
  if (connections != nullptr) *connections = nullptr;
  return E_NOTIMPL;
}

// SingleConnectionPointEnum

SingleConnectionPointEnum::SingleConnectionPointEnum(IConnectionPoint* point, ULONG position)
    : point_(point), position_(position) {
  point_->AddRef();
  ObjectCreated();
}

SingleConnectionPointEnum::~SingleConnectionPointEnum() {
  point_->Release();
  ObjectDestroyed();
}

HRESULT SingleConnectionPointEnum::QueryInterface(REFIID iid, void** object) {
  return QueryOneInterface<IEnumConnectionPoints>(this, IID_IEnumConnectionPoints, iid, object);
}

ULONG SingleConnectionPointEnum::AddRef() { return ++refs_; }

ULONG SingleConnectionPointEnum::Release() {
  const ULONG refs = --refs_;
  if (refs == 0) delete this;
  return refs;
}

HRESULT SingleConnectionPointEnum::Next(ULONG count, IConnectionPoint** points, ULONG* fetched) {
  if (points == nullptr) return E_POINTER;
  // Without `fetched` a caller asking for several points could not learn how many it got.
  if (count > 1 && fetched == nullptr) return E_INVALIDARG;
  ULONG given = 0;
  if (count > 0 && position_ == 0) {
    point_->AddRef();
    points[0] = point_;
    position_ = 1;
    given = 1;
  }
  if (fetched != nullptr) *fetched = given;
  // From position 0, Next(3) gives one point, sets *fetched to 1 and answers S_FALSE; Next(1)
  // answers S_OK, and a further Next(1) gives none and S_FALSE.
  return given == count ? S_OK : S_FALSE;
}

HRESULT SingleConnectionPointEnum::Skip(ULONG count) {
  if (count == 0) return S_OK;
  // Skip(2) from position 0 moves to the end but answers S_FALSE, since only one point was there
  // to pass.
  const bool skipped = position_ == 0 && count == 1;
  position_ = 1;
  return skipped ? S_OK : S_FALSE;
}

HRESULT SingleConnectionPointEnum::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT SingleConnectionPointEnum::Clone(IEnumConnectionPoints** clone) {
  if (clone == nullptr) return E_POINTER;
  *clone = new (std::nothrow) SingleConnectionPointEnum(point_, position_);
  return *clone == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace cash_changer_sim
