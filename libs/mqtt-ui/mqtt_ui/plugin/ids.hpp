// Connection ids and the names of a connection's workspace tabs (their keys: proto/tab_key.hpp). An id ends up in secret-store names
// ("mqtt/<id>/password"), command texts ("connect:<id>") and file names, so only ids of small
// letters, digits and "-" are accepted from a file.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <halvex/tab_key.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mqtt_ui::plugin {

// True for a non-empty id of ASCII small letters, digits and "-" only.
bool valid_profile_id(std::string_view id);

// A new id from a display name: small ASCII letters and digits kept (capitals lowered), every other
// character "-", runs of "-" collapsed and trimmed, "broker" when nothing is left; then "-2", "-3",
// ... while a saved profile or a taken id has it.
std::string unique_profile_id(std::string_view name, std::span<const store::Profile> saved,
                              std::span<const std::string> taken = {});

enum class WorkspaceTab : std::uint8_t { Session, Topics, Sparkplug, Packets, Subs, Sim, Map };

std::string_view tab_name(WorkspaceTab tab);
// The tab whose name equals `name` exactly, or none ("Sim" is none).
std::optional<WorkspaceTab> tab_from_name(std::string_view name);

// "<config>/mqtt": the plug-in's folder; the topic maps are in its "maps" folder.
std::filesystem::path mqtt_dir(const std::filesystem::path& config_dir);
std::filesystem::path maps_dir(const std::filesystem::path& config_dir);

}  // namespace mqtt_ui::plugin
