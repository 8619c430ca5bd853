// The topic maps the MQTT plug-in has loaded: one ".mqmap.yaml" file each, from the default maps
// folder or, while a project is open, from the project's "maps" folder. This is the list and its
// folder handling; what a map file holds is in file.hpp.
#pragma once

#include <mqtt_ui/topic_maps/file.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mqtt_ui::topic_maps {

inline constexpr std::string_view map_extension = ".mqmap.yaml";

struct TopicMap {
    std::string id{};    // the file name without ".mqmap.yaml"
    std::string name{};  // `id` with every "-" shown as a blank
    std::optional<std::filesystem::path> path{};  // absent for a map not saved yet
    bool dirty = false;  // edited in the map page and not saved
    std::string location{};  // the file's path as shown: below the home folder as "~/..."
    MapDoc saved{};        // as last read from or written to the file
    MapDoc doc{};          // as being edited
    std::uint64_t revision = 1;  // counts imports and reverts
    // Why the file could not be read as a map; such a map is listed with this text and nothing else,
    // so that a broken file is seen, and it is never saved over.
    std::optional<std::string> load_error{};
};

// `saved` becomes a copy of `doc`; `dirty` is cleared.
void mark_saved(TopicMap& map);

// The maps of `folder`'s regular files named "*.mqmap.yaml"; none when it cannot be listed. A file
// that cannot be read or parsed is listed with its `load_error`.
std::vector<TopicMap> read_maps(const std::filesystem::path& folder);
// `read_maps`, sorted by name byte by byte; equal names keep the folder's order.
std::vector<TopicMap> load_maps(const std::filesystem::path& folder);
// The list after a change of folder: the loaded maps, plus every edited, unsaved map of `old` whose
// name the new folder does not have, sorted by name. An edited map whose file the new folder holds
// unchanged (the file moved there) keeps its edits and takes the new file's path.
std::vector<TopicMap> merge_unsaved(std::vector<TopicMap> loaded, std::vector<TopicMap> old);

}  // namespace mqtt_ui::topic_maps
