/*
 * Creates every platform plug-in once at start-up. For each one it asks the registry for a
 * registrar under that plug-in's registrar name and passes it to the host's registerWith.
 * WindowManagerHost::registerWith builds its host over the registrar's messenger and view and
 * hands it to the registrar.
 */
#include "generated_plugin_registrant.h"

#include "engine/host_view.h" // completes the registrar's QPointer<HostView>
#include "engine/plugin_registry.h"
#include "plugins/application_info/application_info_channel.h"
#include "plugins/application_info/application_info_host.h"
#include "plugins/audio_player/audio_player_channel.h"
#include "plugins/audio_player/audio_player_host.h"
#include "plugins/deep_links/deep_links_channel.h"
#include "plugins/deep_links/deep_links_host.h"
#include "plugins/folder_picker/folder_picker_channel.h"
#include "plugins/folder_picker/folder_picker_host.h"
#include "plugins/preference_store/preference_store_channel.h"
#include "plugins/preference_store/preference_store_host.h"
#include "plugins/screen_geometry/screen_geometry_channel.h"
#include "plugins/screen_geometry/screen_geometry_host.h"
#include "plugins/url_opener/url_opener_channel.h"
#include "plugins/url_opener/url_opener_host.h"
#include "plugins/window_manager/window_manager_channel.h"
#include "plugins/window_manager/window_manager_host.h"

void RegisterGeneratedPlugins(plumaris::engine::PluginRegistry* registry) {
    using namespace plumaris::plugins;
    // Each registrar name comes from the plug-in's channel header, so no two plug-ins share one.
    DeepLinksHost::registerWith(registry->registrarForPlugin(deep_links::kRegistrarName));
    AudioPlayerHost::registerWith(registry->registrarForPlugin(audio_player::kRegistrarName));
    FolderPickerHost::registerWith(registry->registrarForPlugin(folder_picker::kRegistrarName));
    ApplicationInfoHost::registerWith(registry->registrarForPlugin(application_info::kRegistrarName));
    ScreenGeometryHost::registerWith(registry->registrarForPlugin(screen_geometry::kRegistrarName));
    PreferenceStoreHost::registerWith(registry->registrarForPlugin(preference_store::kRegistrarName));
    UrlOpenerHost::registerWith(registry->registrarForPlugin(url_opener::kRegistrarName));
    // The host gets the view only as an anchor and looks up its top-level window at each call, so
    // registering before the view sits in a window works.
    WindowManagerHost::registerWith(registry->registrarForPlugin(window_manager::kRegistrarName));
}
