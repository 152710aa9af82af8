// The control's connection point for _IOPOSCashChangerEvents, part of the control: its
// reference count is the control's, so it lives as long as anyone holds either. Also the
// enumerator of the control's one connection point.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_CONNECTION_POINT_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_CONNECTION_POINT_H_

#include <windows.h>
#include <ocidl.h>

#include <atomic>
#include <memory>

#include "com/event_sinks.h"

namespace cash_changer_sim {

class ConnectionPoint final : public IConnectionPoint {
 public:
  // `container` is the control that embeds this object.
  ConnectionPoint(IConnectionPointContainer* container, std::shared_ptr<EventSinks> sinks);

  // IUnknown. AddRef and Release are the control's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IConnectionPoint
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
  HRESULT STDMETHODCALLTYPE
  GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

 private:
  IConnectionPointContainer* container_;
  std::shared_ptr<EventSinks> sinks_;
};

// An enumerator over one connection point, holding a reference on it.
class SingleConnectionPointEnum final : public IEnumConnectionPoints {
 public:
  explicit SingleConnectionPointEnum(IConnectionPoint* point, ULONG position = 0);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IEnumConnectionPoints
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** clone) override;

 private:
  ~SingleConnectionPointEnum();

  IConnectionPoint* point_;
  ULONG position_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_CONNECTION_POINT_H_
