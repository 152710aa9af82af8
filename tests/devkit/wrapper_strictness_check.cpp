// The wrapper rejects what the Flutter SDK's wrapper rejects, so that plugin code which builds here
// also builds against the real SDK. As it is, this file uses the forms that both accept and must
// compile. Each REJECT_ macro swaps one of them for a form that the SDK's wrapper rejects, and the
// file must then fail to compile with that form's error (tests/devkit/CMakeLists.txt runs every
// case).
#include <flutter/binary_messenger.h>
#include <flutter/encodable_value.h>
#include <flutter/engine_method_result.h>
#include <flutter/method_result.h>
#include <flutter/standard_method_codec.h>
#include <flutter/texture_registrar.h>

#include <memory>
#include <utility>

namespace wrapper_strictness {

// EncodableValue has operator== but no operator!=.
bool Differ(const flutter::EncodableValue& a, const flutter::EncodableValue& b) {
#if defined(REJECT_NOT_EQUAL)
  return a != b;
#else
  return !(a == b);
#endif
}

// EngineMethodResult has no default value type.
std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> ReplyTo(flutter::BinaryReply reply) {
  const flutter::StandardMethodCodec* codec = &flutter::StandardMethodCodec::GetInstance();
#if defined(REJECT_DEFAULT_ENGINE_RESULT_TYPE)
  return std::make_unique<flutter::EngineMethodResult<>>(std::move(reply), codec);
#else
  return std::make_unique<flutter::EngineMethodResult<flutter::EncodableValue>>(std::move(reply),
                                                                                codec);
#endif
}

// GpuSurfaceTexture hands out the descriptor, not the callback that makes it.
const FlutterDesktopGpuSurfaceDescriptor* SurfaceOf(const flutter::GpuSurfaceTexture& texture) {
#if defined(REJECT_DESCRIPTOR_CALLBACK_ACCESSOR)
  return texture.obtain_descriptor_callback()(640, 480);
#else
  return texture.ObtainDescriptor(640, 480);
#endif
}

}  // namespace wrapper_strictness
