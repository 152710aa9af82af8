// The live request targets, and starting and stopping the pipe with the first and last control.
#include "com/pipe_service.h"

#include <mutex>

#include "com/module.h"
#include "com/request_carrier.h"
#include "pipe/pipe_server.h"

namespace cash_changer_sim {
namespace {

struct PipeService {
  // Held while the server starts or stops; the pipe thread never takes it, so joining the thread
  // under it is safe.
  std::mutex lifecycle;
  RequestRouter router;
  std::unique_ptr<PipeServer> server;
};

// Never destroyed: at process exit the pipe thread may already be gone without a join, and
// nothing of it is touched inside DllMain.
PipeService& Service() {
  static PipeService* service = new PipeService();
  return *service;
}

}  // namespace

void ServeControl(const std::shared_ptr<RequestTarget>& target) {
  PipeService& service = Service();
  std::lock_guard<std::mutex> lock(service.lifecycle);
  if (service.router.Add(target) != 1) return;
  // The DLL stays in use from before the thread starts until after it is joined.
  LockModule();
  service.server = PipeServer::Start([](const std::string& line, HANDLE stop) {
    return CarryRequest(line, stop, false).json;
  });
  if (service.server == nullptr) UnlockModule();
}

void StopServingControl(const RequestTarget* target) {
  PipeService& service = Service();
  std::lock_guard<std::mutex> lock(service.lifecycle);
  if (service.router.Remove(target) != 0 || service.server == nullptr) return;
  service.server->Stop();
  service.server.reset();
  UnlockModule();
}

std::shared_ptr<RequestTarget> RouteRequest() {
  return Service().router.Route(TheDevice().ClaimHolder());
}

}  // namespace cash_changer_sim
