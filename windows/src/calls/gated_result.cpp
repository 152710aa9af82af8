/*
 * Passes on one reply at most: every kind of reply goes through Open, which moves the engine's
 * result out, so a second reply finds null and does nothing. The closed flag is read when the
 * reply comes, not at construction.
 */
#include "calls/gated_result.h"

#include <utility>

namespace torvane {

GatedResult::GatedResult(MethodResultPtr engine_result,
                         std::shared_ptr<const std::atomic<bool>> closed)
    : engine_result_(std::move(engine_result)), closed_(std::move(closed)) {}

MethodResultPtr GatedResult::Open() {
  MethodResultPtr result = std::move(engine_result_);
  // A null closed_ counts as still open; otherwise the reset destroys the engine's result here.
  if (closed_ && closed_->load()) result.reset();
  return result;
}

void GatedResult::SuccessInternal(const flutter::EncodableValue* result) {
  MethodResultPtr open = Open();
  if (!open) return;
  if (result != nullptr) {
    open->Success(*result);
  } else {
    open->Success();
  }
}

void GatedResult::ErrorInternal(const std::string& error_code, const std::string& error_message,
                                const flutter::EncodableValue* error_details) {
  MethodResultPtr open = Open();
  if (!open) return;
  // Null details select the overload without them, as there is nothing to dereference.
  if (error_details != nullptr) {
    open->Error(error_code, error_message, *error_details);
  } else {
    open->Error(error_code, error_message);
  }
}

void GatedResult::NotImplementedInternal() {
  MethodResultPtr open = Open();
  if (open) open->NotImplemented();
}

}  // namespace torvane
