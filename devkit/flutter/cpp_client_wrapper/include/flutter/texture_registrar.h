// External textures that a plugin draws into for the app to show.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_TEXTURE_REGISTRAR_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_TEXTURE_REGISTRAR_H_

#include <flutter_texture_registrar.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

namespace flutter {

// A texture whose frames are pixel buffers copied on request.
class PixelBufferTexture {
 public:
  // Returns the frame to show at (about) the given size.
  typedef std::function<const FlutterDesktopPixelBuffer*(size_t width, size_t height)>
      CopyBufferCallback;

  explicit PixelBufferTexture(CopyBufferCallback copy_buffer_callback)
      : copy_buffer_callback_(std::move(copy_buffer_callback)) {}

  const FlutterDesktopPixelBuffer* CopyPixelBuffer(size_t width, size_t height) const {
    return copy_buffer_callback_(width, height);
  }

 private:
  const CopyBufferCallback copy_buffer_callback_;
};

// A texture whose frames are GPU surfaces.
class GpuSurfaceTexture {
 public:
  // Returns the surface to show at (about) the given size.
  typedef std::function<const FlutterDesktopGpuSurfaceDescriptor*(size_t width, size_t height)>
      ObtainDescriptorCallback;

  GpuSurfaceTexture(FlutterDesktopGpuSurfaceType surface_type,
                    ObtainDescriptorCallback obtain_descriptor_callback)
      : surface_type_(surface_type),
        obtain_descriptor_callback_(std::move(obtain_descriptor_callback)) {}

  // The surface to show at (about) the given size, from the callback.
  const FlutterDesktopGpuSurfaceDescriptor* ObtainDescriptor(size_t width, size_t height) const {
    return obtain_descriptor_callback_(width, height);
  }

  FlutterDesktopGpuSurfaceType surface_type() const { return surface_type_; }

 private:
  const FlutterDesktopGpuSurfaceType surface_type_;
  const ObtainDescriptorCallback obtain_descriptor_callback_;
};

// One of the texture kinds.
typedef std::variant<PixelBufferTexture, GpuSurfaceTexture> TextureVariant;

// Registers external textures with the engine.
class TextureRegistrar {
 public:
  virtual ~TextureRegistrar() = default;

  // Registers `texture`, which must outlive its registration. Returns its id, or -1.
  virtual int64_t RegisterTexture(TextureVariant* texture) = 0;

  // Tells the engine that the texture has a new frame. Returns false for an unknown texture.
  virtual bool MarkTextureFrameAvailable(int64_t texture_id) = 0;

  // Unregisters a texture; `callback` runs once it is gone.
  virtual void UnregisterTexture(int64_t texture_id, std::function<void()> callback) = 0;

  // Unregisters a texture and waits until it is gone. Deprecated: use the form with a callback.
  virtual bool UnregisterTexture(int64_t texture_id) = 0;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_TEXTURE_REGISTRAR_H_
