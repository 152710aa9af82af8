// PluginRegistrar and PluginRegistrarManager.

#include "include/flutter/plugin_registrar.h"

#include <flutter_plugin_registrar.h>

#include <map>
#include <memory>

#include "binary_messenger_impl.h"
#include "texture_registrar_impl.h"

namespace flutter {

PluginRegistrar::PluginRegistrar(FlutterDesktopPluginRegistrarRef registrar)
    : registrar_(registrar) {
  FlutterDesktopMessengerRef core_messenger = FlutterDesktopPluginRegistrarGetMessenger(registrar);
  messenger_ = std::make_unique<BinaryMessengerImpl>(core_messenger);

  FlutterDesktopTextureRegistrarRef texture_registrar =
      FlutterDesktopRegistrarGetTextureRegistrar(registrar);
  texture_registrar_ = std::make_unique<TextureRegistrarImpl>(texture_registrar);
}

PluginRegistrar::~PluginRegistrar() {
  // Plugins go first, while the messenger they may use is still there.
  ClearPlugins();
  messenger_.reset();
}

void PluginRegistrar::AddPlugin(std::unique_ptr<Plugin> plugin) {
  plugins_.insert(std::move(plugin));
}

void PluginRegistrar::ClearPlugins() {
  plugins_.clear();
}

PluginRegistrarManager::PluginRegistrarManager() = default;

PluginRegistrarManager* PluginRegistrarManager::GetInstance() {
  // Never destroyed: the engine may call OnRegistrarDestroyed at any point of shutdown.
  static PluginRegistrarManager* instance = new PluginRegistrarManager();
  return instance;
}

void PluginRegistrarManager::OnRegistrarDestroyed(FlutterDesktopPluginRegistrarRef registrar) {
  GetInstance()->registrars()->erase(registrar);
}

}  // namespace flutter
