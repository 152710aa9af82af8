// The C++ registrar of a plugin: the messenger, the texture registrar and the plugins it owns.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_H_

#include <flutter_plugin_registrar.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "binary_messenger.h"
#include "texture_registrar.h"

namespace flutter {

class Plugin;

// Wraps the engine's registrar. The plugins added to it live as long as it does.
class PluginRegistrar {
 public:
  // Wraps `core_registrar`, which must outlive this object.
  explicit PluginRegistrar(FlutterDesktopPluginRegistrarRef core_registrar);

  // Destroys the plugins first, while the messenger is still there, then the messenger.
  virtual ~PluginRegistrar();

  PluginRegistrar(PluginRegistrar const&) = delete;
  PluginRegistrar& operator=(PluginRegistrar const&) = delete;

  // The messenger, valid for the lifetime of this object.
  BinaryMessenger* messenger() { return messenger_.get(); }

  // The texture registrar, valid for the lifetime of this object.
  TextureRegistrar* texture_registrar() { return texture_registrar_.get(); }

  // Takes ownership of `plugin`.
  void AddPlugin(std::unique_ptr<Plugin> plugin);

 protected:
  FlutterDesktopPluginRegistrarRef registrar() const { return registrar_; }

  // Destroys every plugin. Subclasses call it first in their destructors, so that plugins go
  // before anything the subclass owns.
  void ClearPlugins();

 private:
  FlutterDesktopPluginRegistrarRef registrar_;

  std::unique_ptr<BinaryMessenger> messenger_;

  std::unique_ptr<TextureRegistrar> texture_registrar_;

  std::set<std::unique_ptr<Plugin>> plugins_;
};

// A plugin object, owned by its registrar.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

// Keeps one C++ registrar wrapper per engine registrar, for each module that links the wrapper.
class PluginRegistrarManager {
 public:
  static PluginRegistrarManager* GetInstance();

  ~PluginRegistrarManager() = default;

  PluginRegistrarManager(PluginRegistrarManager const&) = delete;
  PluginRegistrarManager& operator=(PluginRegistrarManager const&) = delete;

  // The wrapper of `registrar_ref`, made on first use and destroyed when the engine destroys the
  // registrar. Every call must use the same T for the same registrar.
  template <class T>
  T* GetRegistrar(FlutterDesktopPluginRegistrarRef registrar_ref) {
    auto insert_result = registrars_.emplace(registrar_ref, std::make_unique<T>(registrar_ref));
    auto& registrar_pair = *(insert_result.first);
    FlutterDesktopPluginRegistrarSetDestructionHandler(registrar_pair.first,
                                                       OnRegistrarDestroyed);
    return static_cast<T*>(registrar_pair.second.get());
  }

  // Destroys every wrapper. For tests.
  void Reset() { registrars()->clear(); }

 private:
  PluginRegistrarManager();

  using WrapperMap = std::map<FlutterDesktopPluginRegistrarRef, std::unique_ptr<PluginRegistrar>>;

  static void OnRegistrarDestroyed(FlutterDesktopPluginRegistrarRef registrar);

  WrapperMap* registrars() { return &registrars_; }

  WrapperMap registrars_;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_H_
