#pragma once

namespace plumaris::engine {
class PluginRegistry;
}

// Registers the eight platform plug-ins, each under its own registrar name,
// in a fixed order: deep links, audio player, folder picker, application
// information, screen geometry, preference store, URL opener, window
// management.
void RegisterGeneratedPlugins(plumaris::engine::PluginRegistry* registry);
