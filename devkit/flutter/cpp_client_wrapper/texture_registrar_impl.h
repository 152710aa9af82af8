// The TextureRegistrar over the engine's C texture registrar.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_TEXTURE_REGISTRAR_IMPL_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_TEXTURE_REGISTRAR_IMPL_H_

#include "include/flutter/texture_registrar.h"

namespace flutter {

// Implements TextureRegistrar over one C texture registrar handle, given at construction.
// PluginRegistrar's constructor builds it from the handle it gets through the plugin registrar,
// then owns it and exposes it only as the abstract type through texture_registrar().
class TextureRegistrarImpl : public TextureRegistrar {
 public:
  explicit TextureRegistrarImpl(FlutterDesktopTextureRegistrarRef texture_registrar_ref);
  virtual ~TextureRegistrarImpl();

  TextureRegistrarImpl(TextureRegistrarImpl const&) = delete;
  TextureRegistrarImpl& operator=(TextureRegistrarImpl const&) = delete;

  int64_t RegisterTexture(TextureVariant* texture) override;

  bool MarkTextureFrameAvailable(int64_t texture_id) override;

  void UnregisterTexture(int64_t texture_id, std::function<void()> callback) override;

  bool UnregisterTexture(int64_t texture_id) override;

 private:
  // The engine-side handle, not a smart pointer, so destroying this member frees nothing.
  FlutterDesktopTextureRegistrarRef texture_registrar_ref_;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_TEXTURE_REGISTRAR_IMPL_H_
