/*
 * Reads a folder's map files into a list and carries unsaved edits over when the list is replaced
 * by another folder's. A failure stays with its map as `load_error`, so one broken file does not
 * stop the others from loading. load_maps and merge_unsaved both return the list sorted by name.
 */
#include <mqtt_ui/topic_maps/loaded.hpp>

#include <hvx_core/file_write.hpp>

#include <algorithm>
#include <system_error>

namespace mqtt_ui::topic_maps {
namespace fs = std::filesystem;
namespace {

void sort_by_name(std::vector<TopicMap>& maps) {
    std::stable_sort(maps.begin(), maps.end(), [](const TopicMap& a, const TopicMap& b) { return a.name < b.name; });
}

}  // namespace

std::vector<TopicMap> read_maps(const fs::path& folder) {
    std::vector<TopicMap> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return out;
    // The error_code forms report a failed listing through `ec` instead of throwing; the maps read
    // up to then are returned.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string file = it->path().filename().string();
        std::error_code type_error;
        if (!file.ends_with(map_extension) || !it->is_regular_file(type_error)) continue;
        TopicMap map;
        map.id = file.substr(0, file.size() - map_extension.size());
        map.name = map.id;
        // Different ids can share a name: "line-a" and "line a" both show as "line a".
        std::replace(map.name.begin(), map.name.end(), '-', ' ');
        map.path = it->path();
        map.location = home_relative(it->path().string());
        if (const auto text = hvx_core::read_file(it->path()); !text) {
            map.load_error = "the file could not be read";
        } else if (auto doc = parse_map(*text); !doc) {
            map.load_error = std::move(doc.error());
        } else {
            map.saved = std::move(*doc);
            map.doc = map.saved;
        }
        out.push_back(std::move(map));
    }
    return out;
}

void mark_saved(TopicMap& map) {
    map.saved = map.doc;
    map.dirty = false;
}

std::vector<TopicMap> load_maps(const fs::path& folder) {
    auto maps = read_maps(folder);
    sort_by_name(maps);
    return maps;
}

std::vector<TopicMap> merge_unsaved(std::vector<TopicMap> loaded, std::vector<TopicMap> old) {
    for (TopicMap& map : old) {
        if (!map.dirty) continue;
        // Searched again for each map, since a push_back may move the list's elements. An edited
        // map that meets neither condition below is dropped in favour of the loaded one.
        const auto taken = std::find_if(loaded.begin(), loaded.end(), [&](const TopicMap& m) { return m.name == map.name; });
        if (taken == loaded.end()) {
            loaded.push_back(std::move(map));
        } else if (map.path && !taken->load_error && taken->id == map.id && taken->saved == map.saved) {
            // The file the edits started from, moved into the new folder: the edits go on, on the moved file.
            map.path = std::move(taken->path);
            // Path and location are taken over first, because the next line overwrites the element
            // they come from.
            map.location = std::move(taken->location);
            *taken = std::move(map);
        }
    }
    sort_by_name(loaded);
    return loaded;
}

}  // namespace mqtt_ui::topic_maps
