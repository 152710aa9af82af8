// DirectPlugin: the plugin object made directly from the plugin's sources on the calling thread,
// with no engine of its own, for the unit tests that link those sources. Its events go nowhere or
// to a given messenger, and its calls are answered to a result that records each answer.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_DIRECT_PLUGIN_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_DIRECT_PLUGIN_H_

#include <flutter/binary_messenger.h>
#include <flutter/encodable_value.h>
#include <flutter/method_result_functions.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_engine.h"
#include "plugin/torvane_plugin.h"

namespace torvane_test {

class DirectPlugin {
 public:
  DirectPlugin() : plugin_(std::make_unique<torvane::TorvanePlugin>()) {}
  // The plugin sends its events to `messenger`.
  explicit DirectPlugin(flutter::BinaryMessenger* messenger) : DirectPlugin() {
    plugin_->SendEventsTo(messenger);
  }

  DirectPlugin(const DirectPlugin&) = delete;
  DirectPlugin& operator=(const DirectPlugin&) = delete;

  torvane::TorvanePlugin& plugin() { return *plugin_; }

  // A result object that records its answers.
  std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> Result() {
    return std::make_unique<flutter::MethodResultFunctions<flutter::EncodableValue>>(
        [this](const flutter::EncodableValue* value) {
          replies_.push_back(engine_driver::MethodReply::Success(
              value ? *value : flutter::EncodableValue()));
        },
        [this](const std::string& code, const std::string& message,
               const flutter::EncodableValue* details) {
          replies_.push_back(engine_driver::MethodReply::Error(
              code, message, details ? *details : flutter::EncodableValue()));
        },
        [this]() { replies_.push_back(engine_driver::MethodReply::NotImplemented()); });
  }

  // The answers recorded since the last time, which are then forgotten.
  std::vector<engine_driver::MethodReply> TakeReplies() { return std::exchange(replies_, {}); }

  // `method` with a null arguments pointer, as the codec never delivers it, answered to Result().
  void CallWithoutArguments(const std::string& method) {
    plugin_->HandleMethodCall(torvane::MethodCall(method, nullptr), Result());
  }

 private:
  std::vector<engine_driver::MethodReply> replies_;
  // Destroyed before the replies it may still record.
  std::unique_ptr<torvane::TorvanePlugin> plugin_;
};

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_DIRECT_PLUGIN_H_
